// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CUiThreadCall.h"

#include <wx/event.h>
#include <wx/thread.h>

#include <future>
#include <memory>

bool CUiThreadCall::Run(wxEvtHandler& target, std::function<void()> fn) {
    if (wxIsMainThread()) {
        fn();
        return true;
    }
    std::future<void> finished;
    {
        // Only the queued call owns the promise: if the target drops the call unrun, the
        // promise dies with it and the waiter below sees a broken promise instead of hanging.
        auto done = std::make_shared<std::promise<void>>();
        finished = done->get_future();
        auto call = [done, fn = std::move(fn)]() {
            try {
                fn();
                done->set_value();
            } catch (...) {
                done->set_exception(std::current_exception());
            }
        };
        done.reset();
        target.CallAfter(call);
    }
    try {
        finished.get();
    } catch (const std::future_error& e) {
        if (e.code() == std::future_errc::broken_promise) {
            return false;
        }
        throw;
    }
    return true;
}
