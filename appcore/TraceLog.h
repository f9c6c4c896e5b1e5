// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

// The trace file "qel.dbg" in the application folder records what the encoder was told and what
// it printed during this run of the program. It is emptied when it is opened and every write is
// flushed at once, so it is complete even when the program ends abnormally.

/// The name of the trace file in the application folder.
constexpr const char* kTraceFileName = "qel.dbg";

/// Opens the trace file (truncating it) unless it is open already; a failure leaves it closed.
void OpenTrace();

/// Opens the trace at an explicit path instead of the application folder, closing an open one.
/// Used by programs and tests that keep their trace elsewhere.
void OpenTraceAt(const std::string& path);

/// Appends `text` unchanged (it is never a format) and flushes, opening the trace first when it is
/// closed. Returns the flush result, 0 on success; a null text, or a trace that cannot be opened,
/// gives 0 and writes nothing.
int TraceWrite(const char* text);

/// Closes the trace file when it is open.
void CloseTrace();

/// The path the trace is written to (empty while closed).
std::string TracePath();
