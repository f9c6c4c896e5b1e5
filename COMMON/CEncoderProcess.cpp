#include "CEncoderProcess.h"

#include "CEncoderBase.h"
#include "EncoderEvents.h"
#include "EventLog.h"
#include "OutputLineCutter.h"
#include "TraceLog.h"
#include "WindowsCommandLine.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

// The encoder's quit key: the letter q followed by nine zero bytes.
constexpr char kQuitKey[10] = {'q', 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The reading loop wakes this often to see whether a stopped child overstays its grace.
constexpr int kPollMs = 100;

int64_t NowTicks() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

void IgnoreBrokenPipes() {
    // Writing the quit key to a child that has just exited must not end the program.
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

} // namespace

CEncoderProcess::CEncoderProcess() {
    IgnoreBrokenPipes();
    m_alert = [](const char* text) { std::fprintf(stderr, "%s\n", text); };
}

CEncoderProcess::~CEncoderProcess() {
    CloseInput();
    CloseDescriptor(m_outputFd);
}

void CEncoderProcess::Init(const std::string& commandLine, CEncoderBase* owner, int user) {
    m_commandLine = commandLine;
    m_owner = owner;
    m_user = user;
    m_bStopped = 0;
    m_stopAskedAt = 0;
}

void CEncoderProcess::SetAlertHandler(std::function<void(const char*)> handler) {
    m_alert = std::move(handler);
}

int CEncoderProcess::bStart() {
    CEncoderBase* owner = m_owner;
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

    // Standard output and standard error share one pipe, so both arrive in the order written.
    int err = m_child.Start(SplitCommandLine(m_commandLine), input[0], output[1], output[1]);
    if (err != 0) {
        CloseDescriptor(output[0]);
        CloseDescriptor(output[1]);
        CloseDescriptor(input[0]);
        CloseDescriptor(input[1]);
        if (owner) {
            owner->OnProcessEvent(ENCODER_EVENT_END, err, m_user);
        }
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
            owner->OnProcessEvent(ENCODER_EVENT_START, m_child.Pid(), m_user);
        }
    } catch (...) {
        AbandonChild();
        return 1;
    }
    ReadOutput();
    return 1;
}

void CEncoderProcess::WriteQuitKey() {
    // A child that has already exited makes this fail with EPIPE; nothing to do then.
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

void CEncoderProcess::DeliverLine(std::string&& line) {
    TraceWrite(line.c_str());
    if (CEncoderBase* owner = m_owner) {
        auto* text = new std::string(std::move(line));
        owner->OnProcessEvent(ENCODER_EVENT_LINE, reinterpret_cast<intptr_t>(text), m_user);
    }
}

void CEncoderProcess::EndStoppedChildIfDue() {
    int64_t askedAt = m_stopAskedAt;
    if (askedAt == 0) {
        return;
    }
    auto waited = std::chrono::steady_clock::duration(NowTicks() - askedAt);
    if (waited >= kStopGrace && m_child.Running()) {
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

int CEncoderProcess::ReadOutput() {
    // The trace gets the command line without the executable path and the access token.
    size_t token = m_commandLine.find(kEncoderAccessToken);
    std::string shown = (token == std::string::npos)
                            ? m_commandLine
                            : m_commandLine.substr(token + std::strlen(kEncoderAccessToken));
    TraceWrite((shown + "\r\n").c_str());

    OutputLineCutter cutter;
    int endValue = 0;
    try {
        bool readFailed = false;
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
                endValue = errno;
                readFailed = true;
                break;
            }
            ssize_t n = read(m_outputFd, buffer, 1024);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (n < 0) {
                endValue = errno;
                readFailed = true;
                break;
            }
            if (n == 0) {
                break;
            }
            buffer[n] = '\0';
            cutter.Feed(buffer, static_cast<size_t>(n),
                        [this](std::string&& line) { DeliverLine(std::move(line)); });
        }

        std::string pending = cutter.TakePending();
        std::string copy = pending;
        if (!pending.empty()) {
            DeliverLine(std::move(pending));
        }
        if (readFailed && !copy.empty()) {
            std::string text = "Module:CFFMPEGENCODER,Line:PostMessage,Error Info :" + copy;
            ReportEventLog(EVENTLOG_ERROR_TYPE, 1, text.c_str());
        }
    } catch (...) {
        AbandonChild();
        return 0;
    }

    WaitForChild();
    CloseInput();
    CloseDescriptor(m_outputFd);
    if (m_bStopped != 1) {
        if (CEncoderBase* owner = m_owner) {
            try {
                owner->OnProcessEvent(ENCODER_EVENT_END, endValue, m_user);
            } catch (...) {
                m_alert("ERROR");
            }
        }
    }
    m_bStopped = 0;
    m_stopAskedAt = 0;
    return 1;
}

int CEncoderProcess::Stop() {
    CEncoderBase* owner = m_owner;
    if (!owner) {
        return 0;
    }
    m_bStopped = 1;
    {
        std::lock_guard<std::mutex> lock(m_inputMutex);
        if (m_inputFd >= 0) {
            WriteQuitKey();
        }
    }
    return owner->OnProcessEvent(ENCODER_EVENT_STOP, 0, m_user);
}
