// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CEncoderProcess.h"
#include "EncoderExecutable.h"
#include "EngineTestSupport.h"
#include "OutputLineCutter.h"
#include "ProcessEvents.h"
#include "WindowsCommandLine.h"

#include "ChildProcess.h"
#include "ProcessWatch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

enum class Kind { Start, Line, End };

struct Event {
    Kind kind;
    pid_t pid = 0;
    std::string line;
    ProcessResult result;
};

/// Records the runner's events; notes when a line starting with "ready" has arrived.
class RecordingOwner : public ProcessEvents {
public:
    void OnProcessStart(pid_t pid) override { Add({Kind::Start, pid, {}, {}}); }
    void OnProcessLine(const std::string& line) override {
        if (line.rfind("ready", 0) == 0) {
            m_ready = true;
        }
        Add({Kind::Line, 0, line, {}});
    }
    void OnProcessEnd(const ProcessResult& result) override { Add({Kind::End, 0, {}, result}); }

    std::vector<Event> Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<Kind> Kinds() {
        std::vector<Kind> kinds;
        for (const Event& e : Events()) {
            kinds.push_back(e.kind);
        }
        return kinds;
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const Event& e : Events()) {
            if (e.kind == Kind::Line) {
                lines.push_back(e.line);
            }
        }
        return lines;
    }
    /// The end of the run; fails the test when there was none.
    ProcessResult End() {
        auto events = Events();
        EXPECT_FALSE(events.empty());
        EXPECT_EQ(Kind::End, events.empty() ? Kind::Start : events.back().kind);
        return events.empty() ? ProcessResult{} : events.back().result;
    }
    /// Waits (bounded) until a "ready" line has arrived.
    void WaitUntilReady() {
        for (int i = 0; i < 1000 && !m_ready; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::atomic<bool> m_ready{false};

protected:
    void Add(Event event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(std::move(event));
    }

private:
    std::mutex m_mutex;
    std::vector<Event> m_events;
};

/// Runs the fake encoder with a script through one runner, with a private trace file.
class ProcessRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { m_fdsBefore = OpenDescriptorCount(); }
    void TearDown() override {
        EXPECT_EQ(m_fdsBefore, OpenDescriptorCount()) << "a descriptor leaked";
        EXPECT_TRUE(NoChildrenLeft()) << "a child was left unreaped";
    }
    std::string CommandFor(const std::string& script) {
        WriteFile(m_dir.File("script"), script);
        return QuoteArgument(BinFolder() + "fake_encoder") + " hhs-zhuw-xqcfyibrgrqtmv --script " +
               QuoteArgument(m_dir.File("script"));
    }
    int Run(const std::string& script) {
        m_process.Init(CommandFor(script), &m_owner);
        return m_process.bStart();
    }
    // Runs a script and stops the run once the child has said "ready".
    int RunStoppedWhenReady(const std::string& script) {
        std::thread stopper([this] {
            m_owner.WaitUntilReady();
            EXPECT_EQ(1, m_process.Stop());
        });
        const int started = Run(script);
        stopper.join();
        return started;
    }

    TempDir m_dir;
    CapturingOutlets m_outlets;
    CEncoderProcess m_process{m_outlets.Outlets()};
    RecordingOwner m_owner;
    int m_fdsBefore = 0;
};

TEST_F(ProcessRunnerTest, DeliversLinesBetweenStartAndEnd) {
    ASSERT_EQ(1, Run("print a\\r\\nb\\n\nprint size= 1kB time=1.00\\rsize= 2kB time=2.00\\r\n"
                     "sleep 50\nprint \\n\nprint tail without line feed\n"));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "size= 1kB time=1.00\rsize= 2kB time=2.00\r",
                                        "tail without line feed"}),
              m_owner.Lines());
    auto events = m_owner.Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(Kind::Start, events.front().kind);
    EXPECT_GT(events.front().pid, 0);
    ProcessResult end = m_owner.End();
    EXPECT_TRUE(end.ExitedCleanly());
    EXPECT_FALSE(end.bStopped);
}

TEST_F(ProcessRunnerTest, CarriageReturnEndingAReadStaysInTheLine) {
    // 1024 bytes fill one read exactly; the line feed arrives in the next one.
    ASSERT_EQ(1, Run("repeat 1023 x\nprint \\r\nsleep 200\nprint \\nnext\\r\\n\n"));
    auto lines = m_owner.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(std::string(1023, 'x') + "\r", lines[0]);
    EXPECT_EQ("next", lines[1]);
}

TEST_F(ProcessRunnerTest, TraceHoldsTheCommandWithoutTokenThenEveryLine) {
    std::string command = CommandFor("print one\\ntwo %d\\n\nprint tail\n");
    m_process.Init(command, &m_owner);
    ASSERT_EQ(1, m_process.bStart());
    std::string afterToken = command.substr(command.find("--script") - 1);
    EXPECT_EQ(afterToken + "\r\none\ntwo %d\ntail\n", m_outlets.Trace());
    EXPECT_EQ(std::string::npos, m_outlets.Trace().find(kEncoderAccessToken));
}

TEST_F(ProcessRunnerTest, MissingExecutableEndsWithFileNotFound) {
    m_process.Init("\"" + m_dir.File("acm.exe") + "\" hhs-zhuw-xqcfyibrgrqtmv -i x", &m_owner);
    EXPECT_EQ(0, m_process.bStart());
    EXPECT_EQ(ENOENT, errno);
    ASSERT_EQ((std::vector<Kind>{Kind::End}), m_owner.Kinds());
    EXPECT_EQ(ENOENT, m_owner.End().nStartError);
    EXPECT_FALSE(m_owner.End().ExitedCleanly());
}

TEST_F(ProcessRunnerTest, EndCarriesHowTheChildEnded) {
    const struct {
        const char* script;
        bool clean;
        int exitCode; // -1: not an exit
        int signal;   // 0: no signal
    } cases[] = {
        {"exit 0\n", true, 0, 0},
        {"exit 3\n", false, 3, 0},
        {"print x\\n\nkill 6\n", false, -1, 6},
        {"kill 9\n", false, -1, 9},
    };
    for (const auto& c : cases) {
        RecordingOwner owner;
        m_process.Init(CommandFor(c.script), &owner);
        ASSERT_EQ(1, m_process.bStart()) << c.script;
        EXPECT_EQ((Kind::Start), owner.Kinds().front()) << c.script;
        ProcessResult end = owner.End();
        EXPECT_EQ(c.clean, end.ExitedCleanly()) << c.script;
        if (c.exitCode >= 0) {
            ASSERT_TRUE(WIFEXITED(end.nWaitStatus)) << c.script;
            EXPECT_EQ(c.exitCode, WEXITSTATUS(end.nWaitStatus)) << c.script;
        } else {
            ASSERT_TRUE(WIFSIGNALED(end.nWaitStatus)) << c.script;
            EXPECT_EQ(c.signal, WTERMSIG(end.nWaitStatus)) << c.script;
        }
    }
}

TEST_F(ProcessRunnerTest, GarbageAndEndlessLinesNeverHurtTheRunner) {
    ASSERT_EQ(1, Run("garbage 300000\nrepeat 2500000 y\nprint \\n\\0\\0\\r\\r\\n\n"));
    EXPECT_TRUE(m_owner.End().ExitedCleanly());
    size_t total = 0;
    for (const std::string& line : m_owner.Lines()) {
        total += line.size();
        EXPECT_LE(line.size(), 2 * OutputLineCutter::kMaxPendingBytes);
    }
    EXPECT_GE(total, 2500000u);
}

TEST_F(ProcessRunnerTest, StopTypesTheQuitKeyAndMarksTheEndStopped) {
    int started = RunStoppedWhenReady("print ready\\n\nwaitq\nexit 0\n");
    ASSERT_EQ(1, started);
    EXPECT_EQ((std::vector<std::string>{"ready", "quit:71000000000000000000"}), m_owner.Lines());
    EXPECT_TRUE(m_owner.End().bStopped);

    // The next run starts with a clear stopped mark.
    RecordingOwner second;
    m_process.Init(CommandFor("print x\\n\n"), &second);
    ASSERT_EQ(1, m_process.bStart());
    EXPECT_FALSE(second.End().bStopped);
}

// The quit key then goes into a pipe without a reader: the write fails, and the program (this
// test program, set up as every program using the engine is) goes on.
TEST_F(ProcessRunnerTest, StopAfterTheChildClosedItsInputLeavesTheProgramRunning) {
    int started = RunStoppedWhenReady("closein\nprint ready\\n\nsleep 300\nexit 0\n");
    ASSERT_EQ(1, started);
    EXPECT_EQ((std::vector<std::string>{"ready"}), m_owner.Lines());
    EXPECT_TRUE(m_owner.End().bStopped);
}

TEST_F(ProcessRunnerTest, StopReachesOnlyARunThatHasAnOwner) {
    CapturingOutlets outlets;
    CEncoderProcess fresh(outlets.Outlets());
    EXPECT_EQ(0, fresh.Stop()); // never ran: nothing happens

    ASSERT_EQ(1, Run("print x\\n\n"));
    EXPECT_EQ(1, m_process.Stop()); // idle: the mark is left for the next Init to clear
    m_process.ForgetOwner();
    EXPECT_EQ(0, m_process.Stop());
    m_process.Init(CommandFor("print y\\n\n"), &m_owner);
    ASSERT_EQ(1, m_process.bStart());
    EXPECT_FALSE(m_owner.End().bStopped);
}

TEST_F(ProcessRunnerTest, ChildIgnoringTheQuitKeyIsEndedAfterTheGrace) {
    using std::chrono::milliseconds;
    const struct {
        const char* script; // after "print ready"
        milliseconds grace; // zero: the runner's own
        bool ended;         // terminated by the runner rather than exiting by itself
    } cases[] = {
        // A quiet child and one that keeps printing: both are ended once the grace is over.
        {"hang\n", milliseconds(300), true},
        {"chatter\n", milliseconds(300), true},
        // A child that takes a little while to obey is left to end by itself.
        {"waitq\nsleep 100\nexit 3\n", milliseconds(3000), false},
        // The grace a runner has unless told otherwise.
        {"hang\n", milliseconds(0), true},
    };
    for (const auto& c : cases) {
        CEncoderProcess process(m_outlets.Outlets());
        if (c.grace.count() > 0) {
            process.SetStopGrace(c.grace);
        }
        const milliseconds grace = c.grace.count() > 0 ? c.grace : CEncoderProcess::kStopGrace;
        RecordingOwner owner;
        std::chrono::steady_clock::time_point stoppedAt;
        std::thread stopper([&] {
            owner.WaitUntilReady();
            stoppedAt = std::chrono::steady_clock::now();
            process.Stop();
        });
        process.Init(CommandFor(std::string("print ready\\n\n") + c.script), &owner);
        int started = process.bStart();
        stopper.join();
        auto took = std::chrono::steady_clock::now() - stoppedAt;
        EXPECT_EQ(1, started) << c.script;
        ProcessResult end = owner.End();
        EXPECT_TRUE(end.bStopped) << c.script;
        if (c.ended) {
            EXPECT_GE(took, grace) << c.script;
            // The grace, the second of SIGTERM's own grace, and room for a loaded machine.
            EXPECT_LT(took, grace + std::chrono::seconds(4)) << c.script;
            EXPECT_TRUE(WIFSIGNALED(end.nWaitStatus)) << c.script;
        } else {
            ASSERT_TRUE(WIFEXITED(end.nWaitStatus)) << c.script;
            EXPECT_EQ(3, WEXITSTATUS(end.nWaitStatus)) << c.script;
        }
    }
}

/// An owner whose handling of one kind of event fails unexpectedly.
class ThrowingOwner : public RecordingOwner {
public:
    explicit ThrowingOwner(Kind failing) : m_failing(failing) {}
    void OnProcessStart(pid_t pid) override {
        Fail(Kind::Start);
        RecordingOwner::OnProcessStart(pid);
    }
    void OnProcessLine(const std::string& line) override {
        Fail(Kind::Line);
        RecordingOwner::OnProcessLine(line);
    }

private:
    void Fail(Kind kind) {
        if (kind == m_failing) {
            throw std::runtime_error("broken owner");
        }
    }
    Kind m_failing;
};

TEST_F(ProcessRunnerTest, FailureWhileRunningAlertsAndReapsTheChild) {
    for (Kind failing : {Kind::Start, Kind::Line}) {
        ThrowingOwner owner(failing);
        std::vector<std::string> alerts;
        m_process.SetAlertHandler([&](const char* text) { alerts.push_back(text); });
        m_process.Init(CommandFor("print line\\n\nhang\n"), &owner);
        EXPECT_EQ(1, m_process.bStart());
        EXPECT_EQ((std::vector<std::string>{"ERROR"}), alerts);
        // No end after the failure; the child was ended and reaped (see TearDown).
        auto kinds = owner.Kinds();
        EXPECT_EQ(0, std::count(kinds.begin(), kinds.end(), Kind::End));
    }
}

TEST_F(ProcessRunnerTest, ArgumentsArriveAsTheCommandLineGroupsThem) {
    ASSERT_EQ(1, Run("args\n"));
    auto lines = m_owner.Lines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("arg:" + BinFolder() + "fake_encoder", lines[0]);
    EXPECT_EQ("arg:hhs-zhuw-xqcfyibrgrqtmv", lines[1]);
    EXPECT_EQ("arg:" + m_dir.File("script"), lines[3]);
}

TEST_F(ProcessRunnerTest, ChildKeepsNormalSchedulingWhenStartedFromALoweredThread) {
    // The runner is made here, at normal priority; the run starts from a thread that has lowered
    // its own priority as the batch worker does.
    std::string nice;
    std::string policy;
    std::thread worker([&] {
        ASSERT_EQ(0, setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19));
        sched_param none{};
        ASSERT_EQ(0, sched_setscheduler(0, SCHED_IDLE, &none));
        ASSERT_EQ(1, Run("sched\n"));
    });
    worker.join();
    auto lines = m_owner.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("policy:" + std::to_string(SCHED_OTHER), lines[0]);
    EXPECT_EQ("nice:" + std::to_string(getpriority(PRIO_PROCESS, 0)), lines[1]);
}

// The parent of the process, as /proc gives it; 0 when it is gone.
pid_t ParentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
        return 0;
    }
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

// The children of a process, found through /proc.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && std::all_of(name.begin(), name.end(), ::isdigit)) {
            const pid_t pid = static_cast<pid_t>(std::stol(name));
            if (ParentOf(pid) == parent) {
                children.push_back(pid);
            }
        }
    }
    return children;
}

// An engine killed outright leaves no encoder behind: the encoder ends when its parent does,
// even one that waits for its input to open and so would wait forever.
TEST(EncoderChild, EndsWhenItsEngineIsKilled) {
    TempDir dir;
    const std::string source = dir.File("never.wav");
    ASSERT_EQ(0, mkfifo(source.c_str(), 0600)); // nobody ever writes it
    // Orphans come to this process instead of to init, so that it sees them end.
    ASSERT_EQ(0, prctl(PR_SET_CHILD_SUBREAPER, 1));
    ChildProcess parent;
    ASSERT_EQ(0, parent.Start({BinFolder() + "engine_parent", BinFolder(), source, dir.File("out")},
                              -1, STDERR_FILENO, STDERR_FILENO));
    pid_t encoder = 0;
    EXPECT_TRUE(Eventually(
        [&] {
            const std::vector<pid_t> children = ChildrenOf(parent.Pid());
            encoder = children.empty() ? 0 : children.front();
            return encoder != 0 && ProcessState(encoder) == 'S';
        },
        std::chrono::seconds(20)));
    kill(parent.Pid(), SIGKILL);
    EXPECT_TRUE(parent.Wait(10000));
    if (encoder != 0) {
        int status = 0;
        const bool ended = Eventually([&] { return waitpid(encoder, &status, WNOHANG) == encoder; },
                                      std::chrono::seconds(10));
        EXPECT_TRUE(ended) << "the encoder outlived its engine";
        if (!ended) {
            kill(encoder, SIGKILL);
            waitpid(encoder, &status, 0);
        }
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_TRUE(NoChildrenLeft());
}

} // namespace
