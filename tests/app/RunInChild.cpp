// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "RunInChild.h"

#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The traditional ids of the user and group "nobody".
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr int kCannotRun = 125;

} // namespace

int RunInChild(const std::function<bool()>& body, bool unprivileged) {
    const pid_t pid = fork();
    if (pid < 0) {
        return kCannotRun;
    }
    if (pid == 0) {
        if (unprivileged && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0) {
                _exit(kCannotRun);
            }
        }
        // _exit: the child leaves without the parent's exit handlers (test framework, leak check).
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return kCannotRun;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
