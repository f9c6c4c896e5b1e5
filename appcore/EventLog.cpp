// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "EventLog.h"

#include "SystemEventLog.h"

#include <mutex>

namespace {

// Routes each event to a replaceable sink, or to the system event log when no sink is set.
std::mutex s_sinkMutex;
EventLogSink s_sink;

} // namespace

int ReportEventLog(int type, int id, const char* text) {
    EventLogSink sink;
    {
        std::lock_guard<std::mutex> lock(s_sinkMutex);
        // Copied under the lock so the sink runs unlocked and may itself call SetEventLogSink
        // without blocking on the non-recursive mutex.
        sink = s_sink;
    }
    if (!sink) {
        return WriteSystemEvent(type, id, text);
    }
    return sink(type, id, text);
}

EventLogSink SetEventLogSink(EventLogSink sink) {
    std::lock_guard<std::mutex> lock(s_sinkMutex);
    EventLogSink previous = std::move(s_sink);
    s_sink = std::move(sink);
    return previous;
}
