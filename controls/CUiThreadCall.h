// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <functional>

class wxEvtHandler;

/// Runs a callable on the UI thread on behalf of a worker thread and waits until it has run,
/// so that no widget is ever touched off the UI thread.
class CUiThreadCall {
public:
    /// On the UI thread the callable runs at once. On any other thread it is queued to target
    /// (CallAfter) and the caller blocks until it has run; an exception it throws is rethrown
    /// here. Returns false, without running it, when target is destroyed while the call is
    /// still queued: the destroyed handler drops its pending calls, which releases the waiter.
    /// The caller must keep target alive until the call is queued, and the UI thread must
    /// never wait for this thread while the call is pending.
    static bool Run(wxEvtHandler& target, std::function<void()> fn);
};
