// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "TraceOutlet.h"

/// The program's trace outlet: the trace file "qel.dbg", shared by every engine of the process.
class TraceFileOutlet : public TraceOutlet {
public:
    int TraceWrite(const char* text) override;
};
