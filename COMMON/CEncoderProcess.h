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
#include <vector>

class ProcessEvents;
struct ProcessResult;

/// Runs one encoder command line as a child process, reads its joined standard output and error
/// on the calling thread, cuts it into lines and hands each to the owner of the run. Stop, called
/// from another thread, types the encoder's quit key. One runner serves one run at a time; each
/// engine has its own.
///
/// Serving, the runner keeps one encoder started with "--serve" for all its runs and sends it each
/// command line as a request; the run ends with the encoder's answer, which carries the exit
/// code a one-shot encoder would have had. An encoder that ends without answering (it crashed,
/// or was ended after a stop) fails that run alone: the next run starts another one.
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

    /// Turns serving on or off (off by default), between runs; turning it off ends the serving
    /// encoder.
    void SetServing(bool serving);
    bool Serving() const { return m_serving; }

    /// Forgets the owner of the last run, before that owner goes away.
    void ForgetOwner();

    /// How an unexpected failure while reading is shown to the user (by default on stderr).
    void SetAlertHandler(std::function<void(const char* text)> handler);

    /// Sets how long a stopped child may take to end before it is terminated; called between
    /// runs.
    void SetStopGrace(std::chrono::milliseconds grace) { m_stopGrace = grace; }

private:
    int ReadOutput(ProcessEvents* owner);
    /// Reads the child's output and hands each whole line to the trace and the owner, until the
    /// output ends, reading fails, a stopped child is gone, or `isEnd` (when given) takes a line
    /// for the end of the run (that line and any after it are not handed on). False when an
    /// unexpected failure made it give the child up.
    bool ReadLines(ProcessEvents* owner, const std::function<bool(const std::string&)>& isEnd,
                   ProcessResult& result);
    /// Tells the owner how the run ended and clears the run's stop marks.
    void EndRun(ProcessEvents* owner, ProcessResult& result);
    void TraceCommandLine();
    /// Runs the command line as a request to the serving encoder.
    int StartServed(ProcessEvents* owner);
    /// Starts the serving encoder unless one of `executable` is running. 0 or an errno.
    int EnsureWorker(const std::string& executable);
    /// Writes the request frame for argv (the quit key after it when Stop came first). 0 or an
    /// errno.
    int SendRequest(const std::vector<std::string>& argv);
    int ReadAnswer(ProcessEvents* owner);
    /// Ends the serving encoder: the end of its input, then termination if it stays.
    void EndWorker();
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

    std::atomic<bool> m_serving{false};
    std::string m_workerExecutable; // what the serving encoder was started from
    std::string m_workerTag;        // names the serving encoder's requests
    uint64_t m_requestCount = 0;
    std::string m_requestId;
    bool m_requestInFlight = false; // a request was sent and not answered; under m_inputMutex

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
