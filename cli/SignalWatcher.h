// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

/// Turns SIGINT, SIGTERM and SIGHUP into a stop of the run: the signals are blocked in every
/// thread (BlockSignals before any thread starts) and one thread waits for them, then asks the jobs
/// to stop, again and again until the run ends, so that a conversion about to start is caught too.
class SignalWatcher {
public:
    /// Blocks the stop signals in the calling thread and the threads it starts later.
    static void BlockSignals();

    SignalWatcher() = default;
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    /// Starts watching; `stopAll` is called from the watching thread after a signal, every 50 ms
    /// until Finish.
    void Start(std::function<void()> stopAll);
    /// Ends the watching thread.
    void Finish();
    /// The signal that arrived (SIGINT, SIGTERM or SIGHUP), 0 for none.
    int Signal() const { return m_signal; }

    /// Whether a stop signal has arrived, for a job whose encoder just ended badly: a Ctrl+C
    /// reaches the encoder too, which may end before the watching thread has taken the signal.
    /// A signal still pending counts; when none is seen, waits for the watcher's current round
    /// (at most about 50 ms), which takes any signal it had in hand. Any thread.
    bool StopArrived();

private:
    void Watch();

    std::function<void()> m_stopAll;
    std::atomic<bool> m_watching{false};
    std::atomic<bool> m_finish{false};
    std::atomic<int> m_signal{0};
    std::mutex m_mutex;
    std::condition_variable m_roundEnded;
    unsigned long m_rounds = 0;
    std::thread m_thread;
};
