// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

/// A worker thread of a window, one run at a time, and the UI thread's wait for its end. The
/// worker reaches the window by calls the UI thread carries out (CUiThreadCall), so the UI
/// thread keeps processing its events while it waits, or both would wait for ever.
class CPumpedThread {
public:
    /// How the UI thread waits.
    enum class WaitStyle {
        /// Queued calls only; nothing else of the window runs meanwhile.
        QueuedCalls,
        /// Queued calls and the toolkit's own events (painting, boxes the worker shows), with a
        /// busy cursor and every window's input disabled.
        Busy,
    };

    CPumpedThread() = default;
    /// The owner waits for the thread (Wait) before it goes; a thread still running is joined.
    ~CPumpedThread();
    CPumpedThread(const CPumpedThread&) = delete;
    CPumpedThread& operator=(const CPumpedThread&) = delete;

    /// Runs `body` on a new thread; an earlier run must have been waited for.
    void Start(std::function<void()> body);

    /// True from Start until the body has returned.
    bool Running() const { return m_running; }

    /// Asks the body to end at its next look (QuitAsked, Pause); any thread.
    void AskToQuit();
    bool QuitAsked() const { return m_quit; }
    /// For the body: waits for `period`, or less when asked to quit; true when asked to quit.
    bool Pause(std::chrono::milliseconds period);

    /// UI thread: waits until the body has returned, then joins the thread; at once when there
    /// is no thread. `eachTurn` runs between turns of the wait.
    void Wait(WaitStyle style, const std::function<void()>& eachTurn = nullptr);

private:
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_quit{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
};
