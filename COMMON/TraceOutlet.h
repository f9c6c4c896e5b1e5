// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

/// Where one engine writes the trace of its encoder runs: each run's command line and every line
/// the encoder printed, each handed over whole, line end included, in one call. An outlet shared
/// by engines that run at the same time must write each call whole.
class TraceOutlet {
public:
    virtual ~TraceOutlet() = default;
    /// Appends `text` unchanged (it is never a format). Returns 0 on success.
    virtual int TraceWrite(const char* text) = 0;
};
