// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

/// Starts child processes from a thread of its own. A child inherits the scheduling of the
/// thread that creates it; a worker that lowered its own priority would pass that on to every
/// encoder it starts. The launcher's thread is made when the launcher is, so children get the
/// scheduling of the thread that made the launcher (and normal scheduling where the system lets
/// the launcher reset its own). A child that asks for a signal when its parent dies gets it when
/// the launcher's thread ends, that is when the launcher is destroyed.
class ProcessLauncher {
public:
    ProcessLauncher();
    ~ProcessLauncher();
    ProcessLauncher(const ProcessLauncher&) = delete;
    ProcessLauncher& operator=(const ProcessLauncher&) = delete;

    /// Runs `job` on the launcher's thread and returns when it has run. Jobs from several
    /// callers run one after another.
    void Run(const std::function<void()>& job);

private:
    void Serve();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    const std::function<void()>* m_job = nullptr;
    bool m_done = false;
    bool m_quit = false;
    std::mutex m_callers; // one job at a time
    std::thread m_thread;
};
