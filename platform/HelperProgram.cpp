// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "HelperProgram.h"

#include "ChildProcess.h"
#include "PlainText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// More than any helper's answer needs; the rest is never looked at.
constexpr size_t kMaxHelperOutput = 64 * 1024;

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string HelperProgram::Find(const std::string& name) {
    if (name.empty()) {
        return std::string();
    }
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* path = std::getenv("PATH");
    for (const std::string& folder : SplitAt(path != nullptr ? path : "/bin:/usr/bin", ':')) {
        // An empty or relative entry would run programs from wherever the program happens to be.
        if (folder.empty() || folder[0] != '/') {
            continue;
        }
        const std::string candidate = folder + "/" + name;
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::string();
}

bool HelperProgram::StartDetached(const std::vector<std::string>& argv, pid_t* pid) {
    if (argv.empty()) {
        return false;
    }
    std::vector<std::string> args = argv;
    args[0] = Find(argv[0]);
    if (args[0].empty()) {
        return false;
    }
    auto child = std::make_unique<ChildProcess>();
    if (child->Start(args, -1, STDOUT_FILENO, STDERR_FILENO) != 0) {
        return false;
    }
    if (pid != nullptr) {
        *pid = child->Pid();
    }
    // Nobody waits for the handler; a small thread of its own reaps it whenever it ends.
    ChildProcess* started = child.release();
    try {
        std::thread([started] {
            std::unique_ptr<ChildProcess> owned(started);
            owned->Wait(-1);
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the handler is still running and must not be ended: it stays unreaped.
    }
    return true;
}

std::string HelperProgram::FirstOutputLine(const std::vector<std::string>& argv, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (argv.empty()) {
        return std::string();
    }
    std::vector<std::string> args = argv;
    args[0] = Find(argv[0]);
    if (args[0].empty()) {
        return std::string();
    }
    int fds[2] = {-1, -1};
    if (MakePipe(fds) != 0) {
        return std::string();
    }
    int discard = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (discard < 0) {
        CloseDescriptor(fds[0]);
        CloseDescriptor(fds[1]);
        return std::string();
    }
    ChildProcess child;
    // Its own group, so that a helper that hangs is ended with whatever it started.
    child.SetOwnProcessGroup(true);
    const int err = child.Start(args, -1, fds[1], discard);
    CloseDescriptor(fds[1]);
    CloseDescriptor(discard);
    if (err != 0) {
        CloseDescriptor(fds[0]);
        return std::string();
    }

    std::string output;
    bool complete = false;
    for (;;) {
        const int left = MillisecondsLeft(deadline);
        if (left <= 0) {
            break;
        }
        pollfd ready{fds[0], POLLIN, 0};
        const int polled = poll(&ready, 1, left);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            break;
        }
        char buffer[4096];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got <= 0) {
            complete = got == 0;
            break;
        }
        const size_t room = kMaxHelperOutput - std::min(kMaxHelperOutput, output.size());
        output.append(buffer, std::min(room, static_cast<size_t>(got)));
    }
    CloseDescriptor(fds[0]);

    if (!child.Wait(MillisecondsLeft(deadline))) {
        kill(-child.Pid(), SIGKILL);
        child.Terminate(0);
        return std::string();
    }
    const int status = child.Status();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::string();
    }
    const size_t newline = output.find('\n');
    if (newline == std::string::npos && !complete) {
        // Cut off before its first line ended: not an answer.
        return std::string();
    }
    return TrimBlanks(output.substr(0, newline));
}
