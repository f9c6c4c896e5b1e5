// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CPumpedThread.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <memory>

CPumpedThread::~CPumpedThread() {
    // Blocks the destructor until the body returns when the owner never called Wait.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CPumpedThread::Start(std::function<void()> body) {
    // Both flags are set before the thread starts, so Running() is true as soon as Start returns.
    // Assigning over a still-joinable m_thread would terminate the program, hence the rule that
    // the earlier run must have been waited for.
    m_quit = false;
    m_running = true;
    m_thread = std::thread([this, body = std::move(body)] {
        body();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Cleared under the mutex, so a waiter between its predicate check and its sleep
            // cannot miss the notification.
            m_running = false;
        }
        m_changed.notify_all();
    });
}

void CPumpedThread::AskToQuit() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
}

bool CPumpedThread::Pause(std::chrono::milliseconds period) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns the predicate's value: true when quitting was asked, false when the period ran out.
    return m_changed.wait_for(lock, period, [this] { return m_quit.load(); });
}

void CPumpedThread::Wait(WaitStyle style, const std::function<void()>& eachTurn) {
    if (!m_thread.joinable()) {
        return;
    }
    if (m_running) {
        std::unique_ptr<wxBusyCursor> busy;
        std::unique_ptr<wxWindowDisabler> noInput;
        if (style == WaitStyle::Busy) {
            busy = std::make_unique<wxBusyCursor>();
            noInput = std::make_unique<wxWindowDisabler>();
        }
        while (m_running) {
            if (eachTurn) {
                eachTurn();
            }
            if (wxTheApp) {
                wxTheApp->ProcessPendingEvents();
                if (style == WaitStyle::Busy) {
                    wxTheApp->Yield(true);
                }
            }
            std::unique_lock<std::mutex> lock(m_mutex);
            // The short 2 ms slices let the loop process queued calls promptly even when no
            // notification comes.
            m_changed.wait_for(lock, std::chrono::milliseconds(2),
                               [this] { return !m_running.load(); });
        }
    }
    // Joins even when the body had already finished before the wait began.
    m_thread.join();
}
