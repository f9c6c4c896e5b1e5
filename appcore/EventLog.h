// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "EventLogOutlet.h"

#include <functional>

// The engine's short diagnostic messages go to the system event log under the source "test".
// The outlet is a replaceable sink so that tests (or another front end) can capture them.

/// Receives one event: type, event id and the text (may be null). Returns 1 when reported.
using EventLogSink = std::function<int(int type, int id, const char* text)>;

/// Reports one event through the current sink. Returns 0 when it could not be reported.
int ReportEventLog(int type, int id, const char* text);

/// Replaces the sink (an empty one restores the system log) and returns the previous sink.
EventLogSink SetEventLogSink(EventLogSink sink);
