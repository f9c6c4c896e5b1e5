// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "ChildProcess.h"
#include "EngineOutlets.h"
#include "ProcessLauncher.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class ProcessEvents;

/// Runs one encoder command line as a child process, reads its joined standard output and error
/// on the calling thread, cuts it into lines and hands each to the owner of the run. Stop, called
/// from another thread, types the encoder's quit key. One runner serves one run at a time; each
/// engine has its own.
class CEncoderProcess {
public:
    /// How long a child may take to end after the quit key before it is terminated, unless the
    /// runner is given another grace.
    static constexpr std::chrono::milliseconds kStopGrace{5000};

    explicit CEncoderProcess(EngineOutlets outlets);
    ~CEncoderProcess();
    CEncoderProcess(const CEncoderProcess&) = delete;
    CEncoderProcess& operator=(const CEncoderProcess&) = delete;

    /// Takes the command line and the owner of the run's events; clears the stopped mark.
    void Init(const std::string& commandLine, ProcessEvents* owner);

    /// Starts the child and reads its output to the end; the owner hears of the start, every
    /// line and the end. Returns 1 when the child was created (whatever happened afterwards), 0
    /// when it could not be; errno then holds the cause.
    int bStart();

    /// Writes the quit key to the running child and marks the run stopped. Returns 1 when there
    /// is a run to stop (also one that has just ended), 0 when there never was one.
    int Stop();

    /// Forgets the owner of the last run, before that owner goes away.
    void ForgetOwner();

    /// How an unexpected failure while reading is shown to the user (by default on stderr).
    void SetAlertHandler(std::function<void(const char* text)> handler);

    /// Sets how long a stopped child may take to end before it is terminated; called between
    /// runs.
    void SetStopGrace(std::chrono::milliseconds grace) { m_stopGrace = grace; }

private:
    int ReadOutput(ProcessEvents* owner);
    void EndStoppedChildIfDue();
    void WaitForChild();
    void CloseInput();
    /// Writes the quit key to the child's input; the caller holds m_inputMutex.
    void WriteQuitKey();
    /// Gives up a run after an unexpected failure: alerts, closes the pipes, ends the child.
    void AbandonChild();

    EngineOutlets m_outlets;
    std::string m_commandLine;
    std::atomic<ProcessEvents*> m_owner{nullptr};
    std::atomic<int> m_bStopped{0};
    std::atomic<int64_t> m_stopAskedAt{0}; // steady-clock ticks of the last Stop while running
    std::chrono::milliseconds m_stopGrace = kStopGrace;

    // Stop writes to the child's input while the reading thread may be closing it.
    std::mutex m_inputMutex;
    int m_inputFd = -1;
    int m_outputFd = -1;
    ChildProcess m_child;
    // Children are created on the launcher's thread, so that they keep normal scheduling even
    // when the run is started from a worker of lowered priority. The encoder's parent-death
    // signal follows the thread that created it: the launcher's thread lives as long as this
    // runner, and ends (before m_child ends the child anyway) only when the runner goes.
    ProcessLauncher m_launcher;
    std::function<void(const char*)> m_alert;
};
