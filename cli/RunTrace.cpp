// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "RunTrace.h"

#include "TraceLog.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char kPrefix[] = "qelconv-";
constexpr const char kSuffix[] = ".dbg";

// The name needs at least one character between "qelconv-" and ".dbg", so "qelconv-.dbg" itself is
// refused.
bool IsRunTraceName(const std::string& name) {
    const size_t prefix = sizeof kPrefix - 1;
    const size_t suffix = sizeof kSuffix - 1;
    return name.size() > prefix + suffix && name.compare(0, prefix, kPrefix) == 0 &&
           name.compare(name.size() - suffix, suffix, kSuffix) == 0;
}

// The process id a trace's name ends in ("...-4242.dbg"), or 0.
long PidOf(const std::string& name) {
    // end is where ".dbg" starts; searching back from it finds the dash before the process id, so
    // "qelconv-20261213-034455-4242.dbg" gives 4242.
    const size_t end = name.size() - (sizeof kSuffix - 1);
    const size_t dash = name.rfind('-', end);
    if (dash == std::string::npos || dash + 1 >= end) {
        return 0;
    }
    long pid = 0;
    for (size_t i = dash + 1; i < end; ++i) {
        // Any non-digit gives 0, and so does a value above 100000000 before the next digit, which
        // keeps pid * 10 within a long.
        if (name[i] < '0' || name[i] > '9' || pid > 100000000) {
            return 0;
        }
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

bool Alive(long pid) {
    // Signal 0 only tests whether the process exists; EPERM means another user's process has that
    // id, so it counts as alive, while an id of 0 counts as dead.
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace

std::string RunTrace::FileName(long when, long pid) {
    const time_t time = static_cast<time_t>(when);
    tm local{};
    localtime_r(&time, &local);
    char stamp[32];
    // A fixed-width local time stamp makes the names sort in time order.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string(kPrefix) + stamp + "-" + std::to_string(pid) + kSuffix;
}

RunTrace::RunTrace(const std::string& folder, int keep, std::FILE* errors) : m_errors(errors) {
    const std::string path = folder + FileName(static_cast<long>(std::time(nullptr)), getpid());
    // Made new, never through a link planted under the name; only the user may read it.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Complain(path, errno);
        return;
    }
    // The descriptor only served to make the file new; the trace is then opened by its path.
    close(fd);
    OpenTraceAt(path);
    // An empty TracePath means the opening failed: the empty file just made is removed, and m_path
    // stays empty, so TraceWrite writes nothing to a file.
    if (TracePath().empty()) {
        Complain(path, errno);
        unlink(path.c_str());
        return;
    }
    m_path = path;
    // Pruning runs only once this run's file exists, so it counts among the kept traces.
    Prune(folder, keep, path);
}

RunTrace::~RunTrace() {
    if (!m_path.empty()) {
        CloseTrace();
    }
}

int RunTrace::TraceWrite(const char* text) {
    // The echo receives the text even when no trace file exists.
    if (text && m_echo) {
        m_echo(text);
    }
    if (m_path.empty() || !text) {
        return 0;
    }
    const int result = ::TraceWrite(text);
    if (result != 0) {
        Complain(m_path, errno);
    }
    return result;
}

void RunTrace::Complain(const std::string& path, int error) {
    // exchange lets only the first caller print, even when several jobs fail at once.
    if (m_complained.exchange(true)) {
        return;
    }
    std::fprintf(m_errors, "qelconv: cannot write the trace file %s: %s; going on without it\n",
                 path.c_str(), std::strerror(error));
    std::fflush(m_errors);
}

void RunTrace::Prune(const std::string& folder, int keep, const std::string& current) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (IsRunTraceName(entry->d_name)) {
            names.push_back(entry->d_name);
        }
    }
    closedir(dir);
    // The names begin with the time, in a fixed width: their order is the runs' order.
    std::sort(names.begin(), names.end());
    // Candidates run from the oldest up and leave the newest max(keep, 1): with keep 20 and 25
    // traces, indexes 0 to 4 are candidates, and the trace of a live run survives however old it
    // is.
    for (size_t i = 0; i + static_cast<size_t>(std::max(keep, 1)) < names.size(); ++i) {
        const std::string path = folder + names[i];
        if (path != current && !Alive(PidOf(names[i]))) {
            unlink(path.c_str());
        }
    }
}
