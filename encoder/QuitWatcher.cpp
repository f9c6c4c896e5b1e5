// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "QuitWatcher.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// The write end of the running watcher's wake pipe, for the signal handler; -1 while no watcher
// runs, and OnSignal then gives the signal its default action.
std::atomic<int> CQuitWatcher::s_signalWakeFd{-1};
std::atomic<bool> CQuitWatcher::s_signalArrived{false};

namespace {
// Each event is one byte on the wake pipe; Run reads them in order and returns at the first
// shutdown byte, ignoring any bytes after it.
constexpr char kWakeShutdown = 's';
constexpr char kWakeSignal = 't';
constexpr char kWakeQuit = 'q';
} // namespace

CQuitWatcher::~CQuitWatcher() {
    Stop();
}

bool CQuitWatcher::Start(std::function<void()> tick, int tickMs, std::string& error) {
    int fds[2];
    // Non-blocking ends: when the pipe is full, a write from the signal handler fails at once
    // instead of blocking inside the handler.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot create the stop pipe: ") + std::strerror(errno);
        return false;
    }
    m_wakeRead = fds[0];
    m_wakeWrite = fds[1];
    m_tick = std::move(tick);
    m_tickMs = tickMs;
    // Published before the thread starts, so a signal from here on wakes Run instead of taking its
    // default action.
    s_signalWakeFd.store(m_wakeWrite);
    m_thread = std::thread(&CQuitWatcher::Run, this);
    return true;
}

void CQuitWatcher::Stop() {
    if (m_thread.joinable()) {
        const char wake = kWakeShutdown;
        // Retried only on EINTR; the join waits until Run has read the shutdown byte and returned.
        while (write(m_wakeWrite, &wake, 1) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    if (m_wakeWrite >= 0) {
        // Cleared before the close, so the handler stops writing before the descriptor number can
        // be reused.
        s_signalWakeFd.store(-1);
        close(m_wakeWrite);
        close(m_wakeRead);
        m_wakeWrite = m_wakeRead = -1;
    }
}

void CQuitWatcher::RequestQuit() {
    // Before Start or after Stop there is no pipe, and the quit is dropped.
    if (m_wakeWrite < 0) {
        return;
    }
    const char wake = kWakeQuit;
    while (write(m_wakeWrite, &wake, 1) < 0 && errno == EINTR) {
    }
}

int CQuitWatcher::InterruptCallback(void* watcher) {
    // Called from the FFmpeg libraries' I/O; a non-zero result makes their blocking call give up.
    return static_cast<CQuitWatcher*>(watcher)->StopRequested() ? 1 : 0;
}

void CQuitWatcher::SetUnfinishedFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_finishMutex);
    m_unfinishedFile = path;
}

bool CQuitWatcher::FinishUnlessStopped(const std::function<void()>& finish) {
    // The same mutex as ForceExitIfUnfinished: either finish runs and the output counts as
    // finished, or the forced end removes the unfinished file, never both.
    std::lock_guard<std::mutex> lock(m_finishMutex);
    if (StopRequested()) {
        return false;
    }
    finish();
    m_finished = true;
    m_unfinishedFile.clear();
    return true;
}

void CQuitWatcher::InstallSignalHandlers() {
    // A reader that closes a pipe then makes writes fail with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = &CQuitWatcher::OnSignal;
    sigemptyset(&action.sa_mask);
    // sa_flags stays zero (no SA_RESTART), so interrupted blocking calls return EINTR, which the
    // loops here retry.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signalNumber, &action, nullptr);
    }
}

void CQuitWatcher::OnSignal(int signalNumber) {
    const int fd = s_signalWakeFd.load();
    if (fd < 0) {
        // Nothing is being converted yet: end the way the signal would have.
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return;
    }
    // write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    s_signalArrived.store(true);
    const char wake = kWakeSignal;
    [[maybe_unused]] const ssize_t written = write(fd, &wake, 1);
    errno = savedErrno;
}

void CQuitWatcher::RequestStop(int exitCode) {
    // Only Run calls this, so the check needs no exchange; the first stop fixes the exit code,
    // e.g. a signal after "q" still exits with 0.
    if (!m_stopRequested.load()) {
        m_stopExitCode.store(exitCode);
        m_stopRequested.store(true);
    }
}

void CQuitWatcher::ForceExitIfUnfinished() {
    std::lock_guard<std::mutex> lock(m_finishMutex);
    if (m_finished) {
        return;
    }
    if (!m_unfinishedFile.empty()) {
        unlink(m_unfinishedFile.c_str());
    }
    // The converting thread is stuck in a blocking read or write; the stop must not wait for
    // it, nor for a reader of the error output that no longer reads.
    pollfd output{STDERR_FILENO, POLLOUT, 0};
    // A zero timeout: the message is written only when the error output has room now.
    if (poll(&output, 1, 0) == 1 && (output.revents & POLLOUT)) {
        const char line[] = "Conversion stopped.\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, sizeof(line) - 1);
    }
    // _exit skips destructors and atexit handlers, so nothing joins or waits for the stuck thread.
    _exit(m_stopExitCode.load());
}

void CQuitWatcher::Run() {
    using Clock = std::chrono::steady_clock;
    // A local copy, so end of input can turn watching off without changing m_watchInput.
    bool watchInput = m_watchInput;
    auto nextTick = Clock::now() + std::chrono::milliseconds(m_tickMs);
    // The zero time point means no deadline yet; max means the forced end is past.
    Clock::time_point forcedExitAt{};
    for (;;) {
        const auto now = Clock::now();
        if (StopRequested()) {
            if (forcedExitAt == Clock::time_point{}) {
                // The first pass that sees the stop sets the deadline kForcedExitDelayMs (80 ms)
                // ahead; ticks stop from here on.
                forcedExitAt = now + std::chrono::milliseconds(kForcedExitDelayMs);
            }
            if (now >= forcedExitAt) {
                ForceExitIfUnfinished();
                forcedExitAt = Clock::time_point::max(); // finished: only wait for Stop
            }
        } else if (now >= nextTick) {
            if (m_tick) {
                m_tick();
            }
            nextTick = now + std::chrono::milliseconds(m_tickMs);
        }
        const auto until = StopRequested() ? forcedExitAt : nextTick;
        int timeoutMs = -1;
        if (until != Clock::time_point::max()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            // duration_cast truncates: 0.6 ms left becomes 0, and the added 1 ms keeps the next
            // pass from waking before the deadline.
            timeoutMs = static_cast<int>(std::max<long long>(0, left.count()) + 1);
        }

        pollfd fds[2] = {{m_wakeRead, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int count = poll(fds, watchInput ? 2 : 1, timeoutMs);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[0].revents & POLLIN) {
            char wake[16];
            const ssize_t n = read(m_wakeRead, wake, sizeof(wake));
            // Up to 16 queued events are handled per read.
            for (ssize_t i = 0; i < n; ++i) {
                if (wake[i] == kWakeShutdown) {
                    return;
                }
                if (wake[i] == kWakeSignal) {
                    RequestStop(1);
                }
                if (wake[i] == kWakeQuit) {
                    RequestStop(0);
                }
            }
        }
        // Non-zero revents also covers POLLHUP and POLLERR; the read then reports the end or the
        // error.
        if (watchInput && fds[1].revents != 0) {
            if (fds[1].revents & POLLNVAL) {
                watchInput = false; // no standard input at all
                continue;
            }
            char input[64];
            const ssize_t n = read(STDIN_FILENO, input, sizeof(input));
            if (n > 0) {
                // Any "q" in the chunk is a quit; other bytes are ignored.
                if (std::memchr(input, 'q', static_cast<size_t>(n)) != nullptr) {
                    RequestStop(0);
                }
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // From now on only signals or RequestQuit stop the conversion.
                watchInput = false; // end of input is not a quit
            }
        }
    }
}
