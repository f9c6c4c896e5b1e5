// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CEncoderProcess.h"

#include "EncoderExecutable.h"
#include "OutputLineCutter.h"
#include "ProcessEvents.h"
#include "WindowsCommandLine.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The encoder's quit key: the letter q followed by nine zero bytes.
constexpr char kQuitKey[10] = {'q', 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The reading loop wakes this often to see whether a stopped child overstays its grace.
constexpr int kPollMs = 100;

int64_t NowTicks() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

} // namespace

CEncoderProcess::CEncoderProcess(EngineOutlets outlets) : m_outlets(outlets) {
    m_alert = [](const char* text) { std::fprintf(stderr, "%s\n", text); };
}

CEncoderProcess::~CEncoderProcess() {
    CloseInput();
    CloseDescriptor(m_outputFd);
}

void CEncoderProcess::Init(const std::string& commandLine, ProcessEvents* owner) {
    m_commandLine = commandLine;
    m_owner = owner;
    m_bStopped = 0;
    m_stopAskedAt = 0;
}

void CEncoderProcess::ForgetOwner() {
    m_owner = nullptr;
}

void CEncoderProcess::SetAlertHandler(std::function<void(const char*)> handler) {
    m_alert = std::move(handler);
}

int CEncoderProcess::bStart() {
    ProcessEvents* owner = m_owner;
    ProcessResult result;
    int output[2];
    int input[2];
    if (int err = MakePipe(output)) {
        errno = err;
        return 0;
    }
    if (int err = MakePipe(input)) {
        CloseDescriptor(output[0]);
        CloseDescriptor(output[1]);
        errno = err;
        return 0;
    }

    // The encoder ends itself when this process goes, however it goes.
    m_child.SetExtraEnvironment(
        {std::string(kEncoderParentPidVariable) + "=" + std::to_string(getpid())});
    // Standard output and standard error share one pipe, so both arrive in the order written.
    int err =
        m_child.Start(SplitCommandLine(m_commandLine), input[0], output[1], output[1], &m_launcher);
    if (err != 0) {
        CloseDescriptor(output[0]);
        CloseDescriptor(output[1]);
        CloseDescriptor(input[0]);
        CloseDescriptor(input[1]);
        if (owner) {
            result.nStartError = err;
            result.bStopped = m_bStopped == 1;
            owner->OnProcessEnd(result);
        }
        m_bStopped = 0;
        errno = err;
        return 0;
    }

    // The quit key must never block the window's thread.
    fcntl(input[1], F_SETFL, fcntl(input[1], F_GETFL) | O_NONBLOCK);
    {
        std::lock_guard<std::mutex> lock(m_inputMutex);
        m_inputFd = input[1];
        if (m_bStopped == 1) {
            // Stop came while the child was being created: it still gets the quit key.
            WriteQuitKey();
        }
    }
    m_outputFd = output[0];
    // Without the parent's copies of the child's ends, the output pipe breaks when it exits.
    CloseDescriptor(output[1]);
    CloseDescriptor(input[0]);
    try {
        if (owner) {
            owner->OnProcessStart(m_child.Pid());
        }
    } catch (...) {
        AbandonChild();
        return 1;
    }
    ReadOutput(owner);
    return 1;
}

void CEncoderProcess::WriteQuitKey() {
    // A child that has already exited makes this fail with EPIPE (every program using the engine
    // ignores SIGPIPE from its start); nothing to do then.
    ssize_t written = write(m_inputFd, kQuitKey, sizeof kQuitKey);
    (void)written;
    m_stopAskedAt = NowTicks();
}

void CEncoderProcess::AbandonChild() {
    m_alert("ERROR");
    CloseInput();
    CloseDescriptor(m_outputFd);
    m_child.Terminate(1000);
    m_bStopped = 0;
    m_stopAskedAt = 0;
}

void CEncoderProcess::EndStoppedChildIfDue() {
    int64_t askedAt = m_stopAskedAt;
    if (askedAt == 0) {
        return;
    }
    auto waited = std::chrono::steady_clock::duration(NowTicks() - askedAt);
    if (waited >= m_stopGrace && m_child.Running()) {
        m_child.Terminate(1000);
    }
}

void CEncoderProcess::WaitForChild() {
    while (!m_child.Wait(kPollMs)) {
        EndStoppedChildIfDue();
    }
}

void CEncoderProcess::CloseInput() {
    std::lock_guard<std::mutex> lock(m_inputMutex);
    CloseDescriptor(m_inputFd);
}

int CEncoderProcess::ReadOutput(ProcessEvents* owner) {
    // The trace gets the command line without the executable path and the access token.
    size_t token = m_commandLine.find(kEncoderAccessToken);
    std::string shown = (token == std::string::npos)
                            ? m_commandLine
                            : m_commandLine.substr(token + std::strlen(kEncoderAccessToken));
    m_outlets.trace.TraceWrite((shown + "\r\n").c_str());

    // Each line reaches the trace whole and with its line end, in one write, so that the lines
    // of engines running side by side never mix.
    auto deliver = [this, owner](const std::string& line) {
        m_outlets.trace.TraceWrite((line + "\n").c_str());
        if (owner) {
            owner->OnProcessLine(line);
        }
    };

    OutputLineCutter cutter;
    ProcessResult result;
    try {
        bool childGone = false;
        char buffer[1024 + 1];
        for (;;) {
            // Checked on every pass: a stopped child that keeps printing never lets poll time out.
            EndStoppedChildIfDue();
            pollfd watch = {m_outputFd, POLLIN, 0};
            int ready = poll(&watch, 1, kPollMs);
            if (ready == 0 || (ready < 0 && errno == EINTR)) {
                if (m_stopAskedAt != 0 && !m_child.Running()) {
                    // The stopped child is gone; whatever still holds the pipe is not ours.
                    // One more wait first reads what the child wrote just before it exited.
                    if (childGone) {
                        break;
                    }
                    childGone = true;
                }
                continue;
            }
            if (ready < 0) {
                result.nReadError = errno;
                break;
            }
            ssize_t n = read(m_outputFd, buffer, 1024);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (n < 0) {
                result.nReadError = errno;
                break;
            }
            if (n == 0) {
                break;
            }
            buffer[n] = '\0';
            cutter.Feed(buffer, static_cast<size_t>(n),
                        [&deliver](std::string&& line) { deliver(line); });
        }

        std::string pending = cutter.TakePending();
        if (!pending.empty()) {
            deliver(pending);
        }
        if (result.nReadError != 0 && !pending.empty()) {
            std::string text = "Module:CFFMPEGENCODER,Line:PostMessage,Error Info :" + pending;
            m_outlets.eventLog.ReportEventLog(EVENTLOG_ERROR_TYPE, 1, text.c_str());
        }
    } catch (...) {
        AbandonChild();
        return 0;
    }

    WaitForChild();
    CloseInput();
    CloseDescriptor(m_outputFd);
    result.nWaitStatus = m_child.Status();
    result.bStopped = m_bStopped == 1;
    if (owner) {
        try {
            owner->OnProcessEnd(result);
        } catch (...) {
            m_alert("ERROR");
        }
    }
    m_bStopped = 0;
    m_stopAskedAt = 0;
    return 1;
}

int CEncoderProcess::Stop() {
    if (!m_owner) {
        return 0;
    }
    m_bStopped = 1;
    std::lock_guard<std::mutex> lock(m_inputMutex);
    if (m_inputFd >= 0) {
        WriteQuitKey();
    }
    return 1;
}
