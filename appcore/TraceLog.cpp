// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "TraceLog.h"

#include "AppFolder.h"
#include "ExecutablePath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The one process-wide trace stream. Engines running side by side write to it; the mutex keeps
// each write whole and makes opening and closing safe against a write from a worker.
std::mutex s_traceMutex;
int s_trace = -1;
std::string s_tracePath;

// Opens the trace for writing and empties it. A symbolic link standing at the path is refused
// (a link planted in a shared folder would otherwise have its target emptied and written), and
// so is anything but a regular file: opening does not wait for the reader of a named pipe.
// Close-on-exec: the encoder children must not hold the trace open.
int OpenTraceFile(const std::string& path) {
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ftruncate(fd, 0) != 0) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void OpenLocked(const std::string& path) {
    s_trace = OpenTraceFile(path);
    s_tracePath = s_trace >= 0 ? path : std::string();
}

void CloseLocked() {
    if (s_trace >= 0) {
        close(s_trace);
        s_trace = -1;
    }
    s_tracePath.clear();
}

std::string DefaultTracePath() {
    // The folder already ends with a separator; the doubled one is accepted by the file system.
    return GetAppFolder() + kPathSeparator + kTraceFileName;
}

} // namespace

void OpenTrace() {
    std::lock_guard<std::mutex> lock(s_traceMutex);
    if (s_trace < 0) {
        OpenLocked(DefaultTracePath());
    }
}

void OpenTraceAt(const std::string& path) {
    std::lock_guard<std::mutex> lock(s_traceMutex);
    CloseLocked();
    OpenLocked(path);
}

int TraceWrite(const char* text) {
    if (!text) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(s_traceMutex);
    if (s_trace < 0) {
        OpenLocked(DefaultTracePath());
        if (s_trace < 0) {
            return 0;
        }
    }
    // One write for the whole text, so that a line is never split, not even for a reader of the
    // file while it grows.
    const size_t size = std::strlen(text);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(s_trace, text + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return EOF;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

void CloseTrace() {
    std::lock_guard<std::mutex> lock(s_traceMutex);
    CloseLocked();
}

std::string TracePath() {
    std::lock_guard<std::mutex> lock(s_traceMutex);
    return s_tracePath;
}
