// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ProcessLauncher.h"

#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Gives the calling thread the process's own scheduling: the normal policy, and the nice value
// of the main thread (so a program started with "nice" keeps it). Raising a priority needs a
// privilege, so for an ordinary user this only succeeds when nothing was lowered.
void ResetOwnScheduling() {
    if (sched_getscheduler(0) != SCHED_OTHER) {
        sched_param normal{};
        sched_setscheduler(0, SCHED_OTHER, &normal);
    }
    errno = 0;
    int processNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (errno == 0) {
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), processNice);
    }
}

} // namespace

ProcessLauncher::ProcessLauncher() : m_thread([this] { Serve(); }) {}

ProcessLauncher::~ProcessLauncher() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ProcessLauncher::Run(const std::function<void()>& job) {
    std::lock_guard<std::mutex> caller(m_callers);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_job = &job;
    m_done = false;
    m_wake.notify_all();
    m_wake.wait(lock, [this] { return m_done; });
    m_job = nullptr;
}

void ProcessLauncher::Serve() {
    ResetOwnScheduling();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || (m_job && !m_done); });
        if (m_quit) {
            return;
        }
        const std::function<void()>* job = m_job;
        lock.unlock();
        try {
            (*job)();
        } catch (...) {
            // The job reports its own failures; the launcher must keep serving.
        }
        lock.lock();
        m_done = true;
        m_wake.notify_all();
    }
}
