// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>
#include <sys/types.h>
#include <sys/wait.h>

/// How one encoder run ended.
struct ProcessResult {
    int nStartError = 0;   // errno when the child could not be created
    int nReadError = 0;    // errno when reading its output failed
    int nWaitStatus = -1;  // as waitpid gives it; -1 when the child was never reaped
    bool bStopped = false; // Stop was asked while the run went on

    /// The child was created, its output read to the end, and it exited with status 0.
    bool ExitedCleanly() const {
        return nStartError == 0 && nReadError == 0 && nWaitStatus != -1 && WIFEXITED(nWaitStatus) &&
               WEXITSTATUS(nWaitStatus) == 0;
    }
};

/// What the process runner tells the owner of a run. All calls come on the thread that started
/// the run.
class ProcessEvents {
public:
    virtual ~ProcessEvents() = default;
    /// The child was created.
    virtual void OnProcessStart(pid_t pid) = 0;
    /// One line of the child's output (without its line end), or the unterminated rest at the end.
    virtual void OnProcessLine(const std::string& line) = 0;
    /// The run is over: the child could not be created, or it has ended and been reaped.
    virtual void OnProcessEnd(const ProcessResult& result) = 0;
};
