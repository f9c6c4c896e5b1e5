// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "ChildProcess.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

/// A program started for a test, its standard input a pipe the test writes, its standard output
/// and error joined in one pipe the test reads, as the converter runs its encoder.
class CPipedChild {
public:
    CPipedChild() = default;
    ~CPipedChild();
    CPipedChild(const CPipedChild&) = delete;
    CPipedChild& operator=(const CPipedChild&) = delete;

    /// Starts argv[0] with the arguments; false when it cannot be started.
    bool Start(const std::vector<std::string>& argv);

    /// Writes bytes to the child's standard input.
    bool WriteInput(const std::string& bytes);

    /// Sends a signal to the child; false when it is not running.
    bool Signal(int signalNumber);

    /// Closes the child's standard input (end of input).
    void CloseInput();

    /// Reads output until until(output so far) holds, the output ends, or the time is up.
    /// Returns whether until held.
    bool ReadUntil(const std::function<bool(const std::string&)>& until,
                   std::chrono::milliseconds timeout);

    /// Reads the rest of the output and waits for the exit. Returns the exit code, or -1 when
    /// the child did not end in time (it is then killed) or ended by a signal.
    int Wait(std::chrono::milliseconds timeout);

    const std::string& Output() const { return m_output; }
    pid_t Pid() const { return m_child.Pid(); }

    /// Starts, closes the input at once, waits: the common case of a test run.
    static int Run(const std::vector<std::string>& argv, std::string& output,
                   std::chrono::milliseconds timeout = std::chrono::seconds(60));

private:
    bool ReadSome(int timeoutMs);

    ChildProcess m_child;
    int m_input = -1;
    int m_outputFd = -1;
    std::string m_output;
};
