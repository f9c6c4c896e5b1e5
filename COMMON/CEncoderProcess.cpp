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
#include <random>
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
    if (m_serving) {
        EndWorker();
    }
    CloseInput();
    CloseDescriptor(m_outputFd);
}

void CEncoderProcess::SetServing(bool serving) {
    if (m_serving && !serving) {
        EndWorker();
    }
    m_serving = serving;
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
    if (m_serving) {
        return StartServed(owner);
    }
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
    m_requestInFlight = false;
}

void CEncoderProcess::TraceCommandLine() {
    // The trace gets the command line without the executable path and the access token.
    size_t token = m_commandLine.find(kEncoderAccessToken);
    std::string shown = (token == std::string::npos)
                            ? m_commandLine
                            : m_commandLine.substr(token + std::strlen(kEncoderAccessToken));
    m_outlets.trace.TraceWrite((shown + "\r\n").c_str());
}

bool CEncoderProcess::ReadLines(ProcessEvents* owner,
                                const std::function<bool(const std::string&)>& isEnd,
                                ProcessResult& result) {
    // Each line reaches the trace whole and with its line end, in one write, so that the lines
    // of engines running side by side never mix.
    auto deliver = [this, owner](const std::string& line) {
        m_outlets.trace.TraceWrite((line + "\n").c_str());
        if (owner) {
            owner->OnProcessLine(line);
        }
    };

    OutputLineCutter cutter;
    bool ended = false;
    try {
        bool childGone = false;
        char buffer[1024 + 1];
        while (!ended) {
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
            cutter.Feed(buffer, static_cast<size_t>(n), [&](std::string&& line) {
                if (ended) {
                    return; // a served encoder prints nothing between requests
                }
                if (isEnd && isEnd(line)) {
                    ended = true;
                    return;
                }
                deliver(line);
            });
        }
        if (!ended) {
            std::string pending = cutter.TakePending();
            if (!pending.empty()) {
                deliver(pending);
            }
            if (result.nReadError != 0 && !pending.empty()) {
                std::string text = "Module:CFFMPEGENCODER,Line:PostMessage,Error Info :" + pending;
                m_outlets.eventLog.ReportEventLog(EVENTLOG_ERROR_TYPE, 1, text.c_str());
            }
        }
    } catch (...) {
        AbandonChild();
        return false;
    }
    return true;
}

void CEncoderProcess::EndRun(ProcessEvents* owner, ProcessResult& result) {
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
}

int CEncoderProcess::ReadOutput(ProcessEvents* owner) {
    TraceCommandLine();
    ProcessResult result;
    if (!ReadLines(owner, nullptr, result)) {
        return 0;
    }
    WaitForChild();
    CloseInput();
    CloseDescriptor(m_outputFd);
    result.nWaitStatus = m_child.Status();
    EndRun(owner, result);
    return 1;
}

int CEncoderProcess::Stop() {
    if (!m_owner) {
        return 0;
    }
    m_bStopped = 1;
    std::lock_guard<std::mutex> lock(m_inputMutex);
    // A serving encoder between requests has nothing to stop; a request sent later gets the key.
    if (m_inputFd >= 0 && (!m_serving || m_requestInFlight)) {
        WriteQuitKey();
    }
    return 1;
}

int CEncoderProcess::StartServed(ProcessEvents* owner) {
    const std::vector<std::string> argv = SplitCommandLine(m_commandLine);
    int err = argv.empty() ? ENOENT : EnsureWorker(argv[0]);
    if (err == 0 && SendRequest(argv) != 0) {
        // The encoder ended while it waited, or takes no input: another one takes the request.
        EndWorker();
        err = EnsureWorker(argv[0]);
        if (err == 0) {
            err = SendRequest(argv);
        }
    }
    if (err != 0) {
        EndWorker();
        if (owner) {
            ProcessResult result;
            result.nStartError = err;
            result.bStopped = m_bStopped == 1;
            owner->OnProcessEnd(result);
        }
        m_bStopped = 0;
        errno = err;
        return 0;
    }
    try {
        if (owner) {
            owner->OnProcessStart(m_child.Pid());
        }
    } catch (...) {
        AbandonChild();
        return 1;
    }
    ReadAnswer(owner);
    return 1;
}

int CEncoderProcess::EnsureWorker(const std::string& executable) {
    if (m_child.Running() && executable == m_workerExecutable) {
        return 0;
    }
    EndWorker();
    int output[2];
    int input[2];
    if (int err = MakePipe(output)) {
        return err;
    }
    if (int err = MakePipe(input)) {
        CloseDescriptor(output[0]);
        CloseDescriptor(output[1]);
        return err;
    }
    m_child.SetExtraEnvironment(
        {std::string(kEncoderParentPidVariable) + "=" + std::to_string(getpid())});
    const int err = m_child.Start({executable, kEncoderAccessToken, kEncoderServeOption}, input[0],
                                  output[1], output[1], &m_launcher);
    CloseDescriptor(output[1]);
    CloseDescriptor(input[0]);
    if (err != 0) {
        CloseDescriptor(output[0]);
        CloseDescriptor(input[1]);
        return err;
    }
    fcntl(input[1], F_SETFL, fcntl(input[1], F_GETFL) | O_NONBLOCK);
    {
        std::lock_guard<std::mutex> lock(m_inputMutex);
        m_inputFd = input[1];
    }
    m_outputFd = output[0];
    m_workerExecutable = executable;
    // Answers are told from the encoder's lines by an id no file name can be expected to hold.
    std::random_device random;
    char tag[32];
    std::snprintf(tag, sizeof tag, "%08x%08x", random(), random());
    m_workerTag = tag;
    return 0;
}

int CEncoderProcess::SendRequest(const std::vector<std::string>& argv) {
    std::string body;
    for (size_t i = 1; i < argv.size(); ++i) {
        body += argv[i];
        body += '\0';
    }
    m_requestId = m_workerTag + "-" + std::to_string(++m_requestCount);
    const std::string frame = std::string(kEncoderRequestWord) + " " + m_requestId + " " +
                              std::to_string(body.size()) + "\n" + body;

    // The encoder reads its input all the time; a pipe that stays full this long belongs to one
    // that no longer does. The lock keeps a quit key from landing inside the request.
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    std::lock_guard<std::mutex> lock(m_inputMutex);
    size_t done = 0;
    while (done < frame.size()) {
        if (m_inputFd < 0) {
            return EPIPE;
        }
        const ssize_t n = write(m_inputFd, frame.data() + done, frame.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            return errno;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return ETIMEDOUT;
        }
        pollfd room = {m_inputFd, POLLOUT, 0};
        poll(&room, 1, kPollMs);
    }
    m_requestInFlight = true;
    if (m_bStopped == 1) {
        // Stop came before the request was sent: it still gets the quit key.
        WriteQuitKey();
    }
    return 0;
}

int CEncoderProcess::ReadAnswer(ProcessEvents* owner) {
    TraceCommandLine();
    const std::string answerHead = std::string(kEncoderAnswerWord) + " " + m_requestId + " ";
    bool answered = false;
    int exitCode = 0;
    const auto isAnswer = [&](const std::string& line) {
        if (line.compare(0, answerHead.size(), answerHead) != 0) {
            return false;
        }
        exitCode = std::atoi(line.c_str() + answerHead.size());
        answered = true;
        return true;
    };
    ProcessResult result;
    if (!ReadLines(owner, isAnswer, result)) {
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_inputMutex);
        m_requestInFlight = false;
    }
    if (answered) {
        // As waitpid would report an encoder that exited with that code.
        result.nWaitStatus = (exitCode & 0xff) << 8;
    } else {
        // Without an answer the encoder is gone, or of no more use: its end is the reason.
        EndWorker();
        result.nWaitStatus = m_child.Status();
    }
    EndRun(owner, result);
    return 1;
}

void CEncoderProcess::EndWorker() {
    // An encoder between requests ends at the end of its input.
    CloseInput();
    if (!m_child.Wait(1000)) {
        m_child.Terminate(1000);
    }
    CloseDescriptor(m_outputFd);
}
