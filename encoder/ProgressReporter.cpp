// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ProgressReporter.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {
// How often a write that waits for room looks whether a stop was requested.
constexpr int kRoomWaitSliceMs = 50;

// True when fd takes data now (a pipe then has room for a whole line: up to PIPE_BUF bytes are
// written at once), or after waiting up to timeoutMs.
bool HasRoom(int fd, int timeoutMs) {
    pollfd poller{fd, POLLOUT, 0};
    int ready;
    while ((ready = poll(&poller, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    // An error or hang-up shows in the write that follows.
    return ready > 0;
}
} // namespace

std::string CProgressReporter::FormatLine(int64_t bytes, double seconds) {
    const double kiloBytes = static_cast<double>(bytes) / 1024.0;
    const double kiloBits =
        seconds > 0.0 ? static_cast<double>(bytes) * 8.0 / seconds / 1000.0 : 0.0;
    char line[128];
    // The size is always a word of its own after "size=": readers skip two words before "time=",
    // also once the size has eight digits or more.
    std::snprintf(line, sizeof(line), "size= %7.0fkB time=%.2f bitrate=%6.1fkbits/s\n", kiloBytes,
                  seconds, kiloBits);
    return line;
}

std::string CProgressReporter::FormatConvertedLine(double converted, double inputLength) {
    char line[128];
    if (inputLength >= 0.0) {
        std::snprintf(line, sizeof(line), "Converted %.3f s; the input lasts %.3f s", converted,
                      inputLength);
    } else {
        std::snprintf(line, sizeof(line), "Converted %.3f s; the input's length is unknown",
                      converted);
    }
    return line;
}

bool CProgressReporter::Write(int fd, const std::string& text,
                              const std::function<bool()>& stopped) {
    size_t done = 0;
    while (done < text.size()) {
        const bool stopping = stopped && stopped();
        if (!HasRoom(fd, stopping ? 0 : kRoomWaitSliceMs)) {
            if (stopping) {
                return false;
            }
            continue;
        }
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false; // the reader is gone, or the output failed
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void CProgressReporter::SetStopCheck(std::function<bool()> stopRequested) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopRequested = std::move(stopRequested);
}

void CProgressReporter::Update(int64_t bytes, double seconds) {
    m_bytes.store(bytes, std::memory_order_relaxed);
    m_seconds.store(seconds, std::memory_order_relaxed);
}

void CProgressReporter::Begin() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_active = true;
    Write(m_out, FormatLine(m_bytes.load(), m_seconds.load()), m_stopRequested);
}

void CProgressReporter::Tick() {
    std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock() || !m_active || !HasRoom(m_out, 0)) {
        return; // the next tick shows the state then
    }
    // The watcher's thread calls this: it must never wait, or it would not see a stop.
    Write(m_out, FormatLine(m_bytes.load(), m_seconds.load()), []() { return true; });
}

void CProgressReporter::End(int64_t bytes, double seconds) {
    Update(bytes, seconds);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_active = false;
    Write(m_out, FormatLine(bytes, seconds), m_stopRequested);
}

void CProgressReporter::PrintLine(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Write(m_out, text + "\n", m_stopRequested);
}

void CProgressReporter::PrintError(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Write(m_err, text + "\n", m_stopRequested);
}
