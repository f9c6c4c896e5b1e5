// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class ProcessLauncher;

/// A child process started from an argument vector with chosen standard streams; the object reaps
/// it, so no child it started is ever left as a zombie.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Starts argv[0] (a path; no search) with the given descriptors as its standard input,
    /// output and error; -1 for standard input means /dev/null. No other descriptor of the
    /// parent reaches the child, whether close-on-exec or not. Signals the parent ignores are
    /// restored to their defaults in the child. With a launcher the child is created on the
    /// launcher's thread and gets that thread's scheduling. Returns 0, or the errno of the failure.
    int Start(const std::vector<std::string>& argv, int stdinFd, int stdoutFd, int stderrFd,
              ProcessLauncher* launcher = nullptr);

    /// Makes the children started from now on lead a process group of their own, so that they
    /// can be ended together with whatever they start (kill with the negated Pid()).
    void SetOwnProcessGroup(bool own) { m_ownGroup = own; }

    /// Gives the children started from now on the parent's environment with these "NAME=value"
    /// entries added (replacing a variable of the same name).
    void SetExtraEnvironment(std::vector<std::string> entries) { m_extraEnvironment = entries; }

    pid_t Pid() const { return m_pid; }
    bool Started() const { return m_pid > 0; }

    /// Waits until the child has ended; true when it ended within timeoutMs (negative: forever).
    bool Wait(int timeoutMs = -1);
    /// True while the child has been started and not yet reaped.
    bool Running();
    /// Asks the child to end (SIGTERM); after graceMs it is killed. Returns once it is reaped.
    void Terminate(int graceMs);
    /// The wait status of the ended child (as from waitpid), or -1 while none.
    int Status() const { return m_status; }

private:
    bool Reap(bool block);

    pid_t m_pid = -1;
    int m_status = -1;
    bool m_ownGroup = false;
    std::vector<std::string> m_extraEnvironment;
};

/// Creates a pipe whose two ends are close-on-exec and numbered above the standard descriptors,
/// so that wiring them to 0, 1 and 2 in a child can never overwrite one another.
/// Returns 0 or the errno of the failure.
int MakePipe(int fds[2]);

/// Closes a descriptor if it is open and marks it closed.
void CloseDescriptor(int& fd);

/// Makes a write to a pipe whose reader has gone fail with EPIPE instead of ending the program.
/// A program that writes to its children (the encoder's quit key may reach one that has just
/// exited) calls it once at its start, before it makes any thread; children get the default back.
void IgnoreBrokenPipes();
