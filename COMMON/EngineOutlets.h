// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "EventLogOutlet.h"
#include "TraceOutlet.h"

/// The two diagnostic outlets one engine writes to. The program plugs in its trace file and the
/// system log; the outlets must outlive the engine.
struct EngineOutlets {
    TraceOutlet& trace;
    EventLogOutlet& eventLog;
};
