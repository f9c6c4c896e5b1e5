// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// The bounded wait of every window test: the UI thread's events are pumped while a test waits
// for what they bring. The bounds only catch hangs; nothing is timed.

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <functional>

/// Pumps the UI thread's events until done() holds or timeoutMs passes; true when it held.
inline bool WaitFor(const std::function<bool()>& done, long timeoutMs = 10000) {
    wxStopWatch watch;
    while (!done()) {
        if (watch.Time() > timeoutMs) {
            return false;
        }
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(1); // lets workers and the display server run between two rounds of events
    }
    return true;
}

/// Pumps the UI thread's events for a while, so that what the display server was sent (or a
/// worker posted) has been handled.
inline void Settle(long ms = 100) {
    WaitFor([] { return false; }, ms);
}
