// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "TraceFileOutlet.h"

#include "TraceLog.h"

int TraceFileOutlet::TraceWrite(const char* text) {
    return ::TraceWrite(text);
}
