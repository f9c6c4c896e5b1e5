// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "TraceOutlet.h"

#include <mutex>
#include <string>

/// One job's trace outlet: passes every line to the program's trace and keeps the last line that
/// tells of an error, to name the reason when a conversion fails.
class ErrorTraceOutlet : public TraceOutlet {
public:
    explicit ErrorTraceOutlet(TraceOutlet& next) : m_next(next) {}
    int TraceWrite(const char* text) override;

    /// Forgets the error of the previous file.
    void Reset();
    /// The last line since Reset that names an error (line end removed); else the engine's last
    /// "Conversion failed" line; else empty.
    std::string LastError() const;

private:
    TraceOutlet& m_next;
    mutable std::mutex m_mutex;
    std::string m_lastError;
    std::string m_lastFailure;
};
