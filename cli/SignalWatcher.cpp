// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "SignalWatcher.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>

namespace {

// The stop signals, blocked by BlockSignals and then taken synchronously by Watch through
// sigtimedwait.
sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // A closed terminal or a lost login ends the run as a SIGTERM does, cleanly.
    sigaddset(&set, SIGHUP);
    return set;
}

// A stop signal that arrived but has not yet been taken by Watch stays pending, because it is
// blocked; a failing sigpending counts as none.
bool StopSignalPending() {
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0) {
        return false;
    }
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
           sigismember(&pending, SIGHUP) == 1;
}

} // namespace

void SignalWatcher::BlockSignals() {
    const sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalWatcher::~SignalWatcher() {
    Finish();
}

void SignalWatcher::Start(std::function<void()> stopAll) {
    m_stopAll = std::move(stopAll);
    m_watching = true;
    m_thread = std::thread([this] { Watch(); });
}

// The extra round wakes any StopArrived waiter at once, instead of after its one-second limit.
void SignalWatcher::Finish() {
    m_finish = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_rounds;
    m_roundEnded.notify_all();
}

bool SignalWatcher::StopArrived() {
    if (m_signal != 0 || StopSignalPending()) {
        return true;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_watching || m_finish) {
        return m_signal != 0;
    }
    // Each round ends after sigtimedwait has returned, so a signal pending now is in m_signal once
    // the count changes.
    const unsigned long round = m_rounds;
    m_roundEnded.wait_for(lock, std::chrono::seconds(1), [&] { return m_rounds != round; });
    return m_signal != 0;
}

void SignalWatcher::Watch() {
    const sigset_t set = StopSignals();
    const timespec wait{0, 50 * 1000 * 1000};
    while (!m_finish) {
        if (m_signal == 0) {
            // The 50 ms limit lets the loop see Finish; a timeout returns -1 and records nothing.
            const int signal = sigtimedwait(&set, nullptr, &wait);
            if (signal == SIGINT || signal == SIGTERM || signal == SIGHUP) {
                m_signal = signal;
            }
        } else {
            nanosleep(&wait, nullptr);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_rounds;
        }
        m_roundEnded.notify_all();
        // Called every round once a signal is held, so a job started after the signal is stopped
        // too.
        if (m_signal != 0) {
            m_stopAll();
        }
    }
}
