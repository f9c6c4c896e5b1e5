#pragma once

#include "ChildProcess.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class CEncoderBase;

/// Runs one encoder command line as a child process, reads its joined standard output and error
/// on the calling thread, cuts it into lines and hands each to the owner as an event. Stop,
/// called from another thread, types the encoder's quit key. One runner serves one run at a time.
class CEncoderProcess {
public:
    /// How long a child may take to end after the quit key before it is terminated.
    static constexpr std::chrono::milliseconds kStopGrace{5000};

    CEncoderProcess();
    ~CEncoderProcess();
    CEncoderProcess(const CEncoderProcess&) = delete;
    CEncoderProcess& operator=(const CEncoderProcess&) = delete;

    /// Takes the command line, the owner of the events and the user value; clears the stopped
    /// mark.
    void Init(const std::string& commandLine, CEncoderBase* owner, int user);

    /// Starts the child and reads its output to the end. Returns 1 when the child was created
    /// (whatever happened afterwards), 0 when it could not be; errno then holds the cause.
    int bStart();

    /// Writes the quit key to the running child and reports ENCODER_EVENT_STOP to the owner of
    /// the last run; returns the owner's answer (0 when there never was an owner).
    int Stop();

    /// How an unexpected failure while reading is shown to the user (by default on stderr).
    void SetAlertHandler(std::function<void(const char* text)> handler);

private:
    int ReadOutput();
    void DeliverLine(std::string&& line);
    void EndStoppedChildIfDue();
    void WaitForChild();
    void CloseInput();
    /// Writes the quit key to the child's input; the caller holds m_inputMutex.
    void WriteQuitKey();
    /// Gives up a run after an unexpected failure: alerts, closes the pipes, ends the child.
    void AbandonChild();

    std::string m_commandLine;
    std::atomic<CEncoderBase*> m_owner{nullptr};
    std::atomic<int> m_user{0};
    std::atomic<int> m_bStopped{0};
    std::atomic<int64_t> m_stopAskedAt{0}; // steady-clock ticks of the last Stop while running

    // Stop writes to the child's input while the reading thread may be closing it.
    std::mutex m_inputMutex;
    int m_inputFd = -1;
    int m_outputFd = -1;
    ChildProcess m_child;
    std::function<void(const char*)> m_alert;
};
