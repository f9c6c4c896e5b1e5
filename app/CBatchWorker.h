// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

/// The thread a window runs its batch on, one batch at a time, and the UI thread's wait for it:
/// the worker reaches the window by calls the UI thread carries out, so the UI thread keeps
/// processing its events while it waits.
class CBatchWorker {
public:
    CBatchWorker() = default;
    /// The owner waits for the worker (Wait) before it goes.
    ~CBatchWorker();
    CBatchWorker(const CBatchWorker&) = delete;
    CBatchWorker& operator=(const CBatchWorker&) = delete;

    /// Runs `body` on a new thread; the last worker must have been waited for.
    void Start(std::function<void()> body);

    /// True while a worker exists that has not ended yet.
    bool Running() const { return m_thread.joinable() && !m_done; }

    /// UI thread: waits until the worker has ended, then joins it; nothing to do when there is
    /// none. Meanwhile the window shows a busy cursor, takes no input and processes its events;
    /// `eachTurn` runs between turns (a closing window stops the batch there).
    void Wait(const std::function<void()>& eachTurn = nullptr);

private:
    std::thread m_thread;
    std::atomic<bool> m_done{true};
    std::mutex m_mutex;
    std::condition_variable m_ended;
};
