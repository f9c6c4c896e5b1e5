// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "OtherConverter.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// The child reports through this pipe whether it got the lock; if the pipe cannot be made, no
// process starts and Holds stays false.
OtherConverter::OtherConverter(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) {
        return;
    }
    // The path is taken before fork, so the child only reads memory that already exists.
    const char* file = path.c_str();
    m_pid = fork();
    if (m_pid == 0) {
        // Only calls that are safe after fork in a process with threads.
        const int fd = open(file, O_RDONLY | O_CREAT | O_NOFOLLOW, 0666);
        // Non-blocking exclusive flock: 1 when the lock was taken, 0 when open or flock failed.
        const char held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        if (write(ready[1], &held, 1) != 1) {
            _exit(1);
        }
        // The child keeps its descriptor, and with it the lock, until Kill's SIGKILL ends it.
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char held = 0;
    // With both write ends closed, read gets the child's one byte, or 0 if the child exited
    // without writing; after a failed fork, read is not reached.
    m_holds = m_pid > 0 && read(ready[0], &held, 1) == 1 && held == 1;
    close(ready[0]);
}

OtherConverter::~OtherConverter() {
    Kill();
}

// The child is reaped after SIGKILL, and m_pid becomes -1 so a second call, such as the
// destructor's after an explicit Kill, does nothing.
void OtherConverter::Kill() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}
