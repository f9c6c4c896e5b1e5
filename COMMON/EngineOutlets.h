#pragma once

#include "EventLogOutlet.h"
#include "TraceOutlet.h"

/// The two diagnostic outlets one engine writes to. The program plugs in its trace file and the
/// system log; the outlets must outlive the engine.
struct EngineOutlets {
    TraceOutlet& trace;
    EventLogOutlet& eventLog;
};
