// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "PipedChild.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// Closing the input end gives the child end-of-file on its standard input.
CPipedChild::~CPipedChild() {
    CloseInput();
    CloseDescriptor(m_outputFd);
}

// The child gets the read end of the input pipe as its standard input, and the write end of the
// output pipe as both standard output and standard error. A nonzero return from MakePipe counts as
// failure.
bool CPipedChild::Start(const std::vector<std::string>& argv) {
    int inputPipe[2];
    int outputPipe[2];
    if (MakePipe(inputPipe) != 0) {
        return false;
    }
    if (MakePipe(outputPipe) != 0) {
        CloseDescriptor(inputPipe[0]);
        CloseDescriptor(inputPipe[1]);
        return false;
    }
    const int error = m_child.Start(argv, inputPipe[0], outputPipe[1], outputPipe[1]);
    // The parent's copies of the child's ends are closed. Without this, the parent's own write end
    // would keep the output pipe open, and reads would never see end-of-file after the child
    // exits.
    CloseDescriptor(inputPipe[0]);
    CloseDescriptor(outputPipe[1]);
    m_input = inputPipe[1];
    m_outputFd = outputPipe[0];
    return error == 0;
}

// Loops over partial writes and retries after EINTR; an error or a zero-byte write gives false. A
// full pipe blocks the call until the child reads.
bool CPipedChild::WriteInput(const std::string& bytes) {
    if (m_input < 0) {
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(m_input, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool CPipedChild::Signal(int signalNumber) {
    return m_child.Running() && kill(m_child.Pid(), signalNumber) == 0;
}

void CPipedChild::CloseInput() {
    CloseDescriptor(m_input);
}

// True means "keep going": the timeout passed, poll or read was interrupted, or data arrived.
// False means the output ended or poll failed. After end-of-file the descriptor is closed, so
// later calls return false at once.
bool CPipedChild::ReadSome(int timeoutMs) {
    if (m_outputFd < 0) {
        return false;
    }
    pollfd fd{m_outputFd, POLLIN, 0};
    const int ready = poll(&fd, 1, timeoutMs);
    if (ready < 0) {
        return errno == EINTR;
    }
    if (ready == 0) {
        return true;
    }
    char buffer[4096];
    const ssize_t n = read(m_outputFd, buffer, sizeof(buffer));
    if (n > 0) {
        m_output.append(buffer, static_cast<size_t>(n));
        return true;
    }
    if (n < 0 && errno == EINTR) {
        return true;
    }
    CloseDescriptor(m_outputFd);
    return false;
}

// The predicate is checked before any read. When time runs out or the output ends, it is checked
// once more on what has arrived.
bool CPipedChild::ReadUntil(const std::function<bool(const std::string&)>& until,
                            std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!until(m_output)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) {
            return until(m_output);
        }
    }
    return true;
}

// Reads in slices of at most 50 ms so the pipe keeps draining; a child blocked on a full output
// pipe could never exit. The loop ends only at the deadline or once the output is closed.
int CPipedChild::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        if (!ReadSome(static_cast<int>(std::min<long long>(left.count(), 50)))) {
            if (m_outputFd < 0) {
                break; // output ended: the child is exiting
            }
        }
    }
    if (!m_child.Started()) {
        return -1;
    }
    // The output pipe closed (or time is up); give the exit until the deadline before forcing it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Whatever time is left goes to waiting for the exit. A child still running after that is
    // terminated, and the result is -1.
    if (!m_child.Wait(static_cast<int>(std::max<long long>(left.count(), 0)))) {
        m_child.Terminate(0);
        return -1;
    }
    const int status = m_child.Status();
    // An exit by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int CPipedChild::Run(const std::vector<std::string>& argv, std::string& output,
                     std::chrono::milliseconds timeout) {
    // The input is closed at once, so a child that reads standard input sees end-of-file instead
    // of waiting for it.
    CPipedChild child;
    if (!child.Start(argv)) {
        output = "cannot start " + argv[0];
        return -1;
    }
    child.CloseInput();
    const int code = child.Wait(timeout);
    output = child.Output();
    return code;
}
