// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ChildProcess.h"

#include "ProcessLauncher.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts, watches and ends one child process through posix_spawn, and makes the pipes a parent
// hands to such a child. Start binds the child's standard streams to the given descriptors (stdin
// to /dev/null when none is given), closes every other descriptor in the child, restores SIGPIPE's
// default, clears its signal mask, and can put it in a process group of its own or add environment
// entries. Running, Wait and Terminate all go through Reap. Reap stores the exit status once and
// sets m_pid to -1, so later calls answer as for an ended child. Start refuses while a child is
// still running.
extern char** environ;

namespace {

// Moves a descriptor to a number of 3 or more, keeping close-on-exec.
int MoveAboveStandard(int fd) {
    // Only 0, 1 and 2 are moved: a pipe end on one of them would clash with the dup2 actions Start
    // sets up for the child's standard streams.
    if (fd > 2) {
        return fd;
    }
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    // close can change errno, so errno is saved first; when the dup failed (moved is -1), the
    // caller still sees the dup's error.
    int saved = errno;
    close(fd);
    errno = saved;
    return moved;
}

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attr);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attr;
};

} // namespace

int MakePipe(int fds[2]) {
    int raw[2];
    if (pipe2(raw, O_CLOEXEC) != 0) {
        return errno;
    }
    raw[0] = MoveAboveStandard(raw[0]);
    raw[1] = MoveAboveStandard(raw[1]);
    // Returns an errno value, or 0 on success; on failure both ends are closed, and
    // CloseDescriptor skips an end that is already -1.
    if (raw[0] < 0 || raw[1] < 0) {
        int err = errno;
        CloseDescriptor(raw[0]);
        CloseDescriptor(raw[1]);
        return err;
    }
    fds[0] = raw[0];
    fds[1] = raw[1];
    return 0;
}

void CloseDescriptor(int& fd) {
    // Setting fd to -1 makes a second call on the same variable do nothing.
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

ChildProcess::~ChildProcess() {
    // A child still running gets SIGTERM and one second to end, then SIGKILL.
    if (Running()) {
        Terminate(1000);
    }
}

int ChildProcess::Start(const std::vector<std::string>& argv, int stdinFd, int stdoutFd,
                        int stderrFd, ProcessLauncher* launcher) {
    if (argv.empty() || argv[0].empty()) {
        return ENOENT;
    }
    if (Running()) {
        return EBUSY;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
        // The pointers point into argv's strings, so argv must stay alive until the spawn is done.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    SpawnSetup setup;
    if (stdinFd >= 0) {
        posix_spawn_file_actions_adddup2(&setup.m_actions, stdinFd, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&setup.m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&setup.m_actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.m_actions, stderrFd, STDERR_FILENO);
    // Whatever the parent inherited without close-on-exec (a launching shell's descriptors, a
    // library's files) stays with the parent.
    posix_spawn_file_actions_addclosefrom_np(&setup.m_actions, 3);

    // The parent ignores SIGPIPE for its own writes; the child must get the default back, and it
    // must not inherit a signal mask of the thread that started it.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&setup.m_attr, &defaults);
    posix_spawnattr_setsigmask(&setup.m_attr, &empty);
    int flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (m_ownGroup) {
        posix_spawnattr_setpgroup(&setup.m_attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&setup.m_attr, static_cast<short>(flags));

    std::vector<char*> environment;
    // An inherited entry is dropped when some extra entry begins with the same "NAME="; for
    // example, an extra "LANG=C" replaces an inherited "LANG=en". An inherited entry without '='
    // gives an empty name and is kept.
    if (!m_extraEnvironment.empty()) {
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const size_t equals = text.find('=');
            const std::string name = text.substr(0, equals == std::string::npos ? 0 : equals + 1);
            bool replaced = false;
            for (const std::string& extra : m_extraEnvironment) {
                replaced = replaced || (!name.empty() && extra.compare(0, name.size(), name) == 0);
            }
            if (!replaced) {
                environment.push_back(*entry);
            }
        }
        for (const std::string& extra : m_extraEnvironment) {
            environment.push_back(const_cast<char*>(extra.c_str()));
        }
        environment.push_back(nullptr);
    }
    // With no extra entries, the parent's own environ is passed on unchanged.
    char** const childEnvironment = environment.empty() ? environ : environment.data();

    pid_t pid = -1;
    int err = 0;
    auto spawn = [&] {
        err = posix_spawn(&pid, args[0], &setup.m_actions, &setup.m_attr, args.data(),
                          childEnvironment);
    };
    // The lambda writes err and pid by reference; both are read after Run returns.
    if (launcher) {
        launcher->Run(spawn);
    } else {
        spawn();
    }
    if (err != 0) {
        return err;
    }
    m_pid = pid;
    // m_status stays -1 until Reap stores a wait status.
    m_status = -1;
    return 0;
}

bool ChildProcess::Reap(bool block) {
    if (m_pid <= 0) {
        return true;
    }
    for (;;) {
        int status = 0;
        pid_t r = waitpid(m_pid, &status, block ? 0 : WNOHANG);
        if (r == m_pid) {
            m_status = status;
            m_pid = -1;
            return true;
        }
        if (r == 0) {
            return false;
        }
        // waitpid returned -1; a call broken by a signal is simply retried.
        if (errno == EINTR) {
            continue;
        }
        // ECHILD: somebody else reaped it; it has ended all the same.
        m_pid = -1;
        return true;
    }
}

bool ChildProcess::Running() {
    // Running also reaps a child that has ended, which stores its status.
    return m_pid > 0 && !Reap(false);
}

bool ChildProcess::Wait(int timeoutMs) {
    if (timeoutMs < 0) {
        return Reap(true);
    }
    if (Reap(false)) {
        return true;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A process descriptor wakes the wait the moment the child ends; without one (an old
    // kernel), the child is looked at every few milliseconds.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    while (!Reap(false)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            CloseDescriptor(pidfd);
            return false;
        }
        if (pidfd >= 0) {
            pollfd watch = {pidfd, POLLIN, 0};
            // Each poll waits at most 5 ms. With 12 ms left it waits 5 ms, so Reap runs again soon
            // even if the wakeup is missed.
            poll(&watch, 1, static_cast<int>(std::min<int64_t>(left.count(), 5)));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    CloseDescriptor(pidfd);
    return true;
}

void ChildProcess::Terminate(int graceMs) {
    if (!Running()) {
        return;
    }
    // SIGTERM goes to the child's pid alone, not to its process group.
    kill(m_pid, SIGTERM);
    if (!Wait(graceMs)) {
        kill(m_pid, SIGKILL);
        // The blocking reap collects the killed child so that no zombie is left behind.
        Reap(true);
    }
}

void IgnoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}
