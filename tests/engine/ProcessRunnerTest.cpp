#include "CEncoderBase.h"
#include "CEncoderProcess.h"
#include "EncoderEvents.h"
#include "EngineTestSupport.h"
#include "OutputLineCutter.h"
#include "TraceLog.h"
#include "WindowsCommandLine.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct Event {
    int code;
    intptr_t value;
    std::string line;
};

/// Records the runner's events; can ask for Stop once a given line has arrived.
class RecordingOwner : public CEncoderBase {
public:
    int bReserved1(void*, void*, void*) override { return 1; }
    int bReserved2(void*, void*) override { return 1; }
    int bPrepare(ConvertRequest*) override { return 1; }
    int bStop() override { return 1; }
    int bRun(const char*, int) override { return 1; }
    int bSetup(const EncoderSetup*) override { return 1; }
    int bClose() override { return 1; }
    int bGetMediaFileContent(const char*, ConvertRequest*) override { return 0; }
    void SetScriptEnabled(int) override {}

    int OnProcessEvent(int code, intptr_t value, int user) override {
        EXPECT_EQ(7, user);
        Event event{code, value, {}};
        if (code == ENCODER_EVENT_LINE) {
            std::unique_ptr<std::string> line(reinterpret_cast<std::string*>(value));
            event.line = *line;
            event.value = 0;
            if (line->rfind("ready", 0) == 0) {
                m_ready = true;
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
        return 1;
    }

    std::vector<Event> Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<int> Codes() {
        std::vector<int> codes;
        for (const Event& e : Events()) {
            codes.push_back(e.code);
        }
        return codes;
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const Event& e : Events()) {
            if (e.code == ENCODER_EVENT_LINE) {
                lines.push_back(e.line);
            }
        }
        return lines;
    }

    std::atomic<bool> m_ready{false};

private:
    std::mutex m_mutex;
    std::vector<Event> m_events;
};

/// Runs the fake encoder with a script through one runner, with a private trace file.
class ProcessRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTraceAt(m_dir.File("qel.dbg"));
        m_fdsBefore = OpenDescriptorCount();
    }
    void TearDown() override {
        EXPECT_EQ(m_fdsBefore, OpenDescriptorCount()) << "a descriptor leaked";
        EXPECT_TRUE(NoChildrenLeft()) << "a child was left unreaped";
        CloseTrace();
    }
    std::string CommandFor(const std::string& script) {
        WriteFile(m_dir.File("script"), script);
        return QuoteArgument(BinFolder() + "fake_encoder") + " hhs-zhuw-xqcfyibrgrqtmv --script " +
               QuoteArgument(m_dir.File("script"));
    }
    int Run(const std::string& script) {
        m_process.Init(CommandFor(script), &m_owner, 7);
        return m_process.bStart();
    }

    TempDir m_dir;
    CEncoderProcess m_process;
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
    EXPECT_EQ(ENCODER_EVENT_START, events.front().code);
    EXPECT_GT(events.front().value, 0);
    EXPECT_EQ(ENCODER_EVENT_END, events.back().code);
    EXPECT_EQ(0, events.back().value);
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
    std::string command = CommandFor("print one\\ntwo %d\\n\n");
    m_process.Init(command, &m_owner, 7);
    ASSERT_EQ(1, m_process.bStart());
    std::string trace = ReadFile(m_dir.File("qel.dbg"));
    std::string afterToken = command.substr(command.find("--script") - 1);
    EXPECT_EQ(afterToken + "\r\none" + "two %d", trace);
    EXPECT_EQ(std::string::npos, trace.find(kEncoderAccessToken));
}

TEST_F(ProcessRunnerTest, MissingExecutableEndsWithFileNotFound) {
    m_process.Init("\"" + m_dir.File("acm.exe") + "\" hhs-zhuw-xqcfyibrgrqtmv -i x", &m_owner, 7);
    EXPECT_EQ(0, m_process.bStart());
    EXPECT_EQ(ENOENT, errno);
    auto events = m_owner.Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(ENCODER_EVENT_END, events[0].code);
    EXPECT_EQ(2, events[0].value);
}

TEST_F(ProcessRunnerTest, ChildThatExitsAtOnceStillEndsNormally) {
    ASSERT_EQ(1, Run("exit 3\n"));
    EXPECT_EQ((std::vector<int>{ENCODER_EVENT_START, ENCODER_EVENT_END}), m_owner.Codes());
}

TEST_F(ProcessRunnerTest, GarbageAndEndlessLinesNeverHurtTheRunner) {
    ASSERT_EQ(1, Run("garbage 300000\nrepeat 2500000 y\nprint \\n\\0\\0\\r\\r\\n\n"));
    auto codes = m_owner.Codes();
    EXPECT_EQ(ENCODER_EVENT_END, codes.back());
    size_t total = 0;
    for (const std::string& line : m_owner.Lines()) {
        total += line.size();
        EXPECT_LE(line.size(), 2 * OutputLineCutter::kMaxPendingBytes);
    }
    EXPECT_GE(total, 2500000u);
}

TEST_F(ProcessRunnerTest, StopTypesTheQuitKeyAndSuppressesTheEnd) {
    std::thread stopper([this] {
        for (int i = 0; i < 1000 && !m_owner.m_ready; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(1, m_process.Stop());
    });
    int started = Run("print ready\\n\nwaitq\nexit 0\n");
    stopper.join();
    ASSERT_EQ(1, started);
    EXPECT_EQ((std::vector<std::string>{"ready", "quit:71000000000000000000"}), m_owner.Lines());
    auto codes = m_owner.Codes();
    EXPECT_EQ(ENCODER_EVENT_START, codes.front());
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), ENCODER_EVENT_STOP));
    EXPECT_EQ(0, std::count(codes.begin(), codes.end(), ENCODER_EVENT_END));

    // The next run starts with a clear stopped mark and ends normally.
    RecordingOwner second;
    m_process.Init(CommandFor("print x\\n\n"), &second, 7);
    ASSERT_EQ(1, m_process.bStart());
    EXPECT_EQ(ENCODER_EVENT_END, second.Codes().back());
}

TEST_F(ProcessRunnerTest, StopWhileIdleOnlyReportsToTheLastOwner) {
    CEncoderProcess fresh;
    EXPECT_EQ(0, fresh.Stop()); // never ran: no owner, nothing happens

    ASSERT_EQ(1, Run("print x\\n\n"));
    size_t before = m_owner.Events().size();
    EXPECT_EQ(1, m_process.Stop());
    auto events = m_owner.Events();
    ASSERT_EQ(before + 1, events.size());
    EXPECT_EQ(ENCODER_EVENT_STOP, events.back().code);
    EXPECT_EQ(0, events.back().value);
}

TEST_F(ProcessRunnerTest, ChildIgnoringTheQuitKeyIsEndedAfterTheGrace) {
    // A quiet child and one that keeps printing: both must be ended.
    for (const char* behaviour : {"hang", "chatter"}) {
        RecordingOwner owner;
        std::thread stopper([&] {
            for (int i = 0; i < 1000 && !owner.m_ready; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            m_process.Stop();
        });
        auto begin = std::chrono::steady_clock::now();
        m_process.Init(CommandFor(std::string("print ready\\n\n") + behaviour + "\n"), &owner, 7);
        int started = m_process.bStart();
        stopper.join();
        EXPECT_EQ(1, started) << behaviour;
        // Generous bound: the point is that the run ends at all.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(60)) << behaviour;
        auto codes = owner.Codes();
        EXPECT_EQ(1, std::count(codes.begin(), codes.end(), ENCODER_EVENT_STOP)) << behaviour;
        EXPECT_EQ(0, std::count(codes.begin(), codes.end(), ENCODER_EVENT_END)) << behaviour;
    }
}

/// An owner whose handling of one kind of event fails unexpectedly.
class ThrowingOwner : public RecordingOwner {
public:
    explicit ThrowingOwner(int failingCode) : m_failingCode(failingCode) {}
    int OnProcessEvent(int code, intptr_t value, int user) override {
        if (code == m_failingCode) {
            if (code == ENCODER_EVENT_LINE) {
                delete reinterpret_cast<std::string*>(value);
            }
            throw std::runtime_error("broken owner");
        }
        return RecordingOwner::OnProcessEvent(code, value, user);
    }

private:
    int m_failingCode;
};

TEST_F(ProcessRunnerTest, FailureWhileRunningAlertsAndReapsTheChild) {
    for (int failing : {ENCODER_EVENT_START, ENCODER_EVENT_LINE}) {
        ThrowingOwner owner(failing);
        std::vector<std::string> alerts;
        m_process.SetAlertHandler([&](const char* text) { alerts.push_back(text); });
        m_process.Init(CommandFor("print line\\n\nhang\n"), &owner, 7);
        EXPECT_EQ(1, m_process.bStart());
        EXPECT_EQ((std::vector<std::string>{"ERROR"}), alerts);
        // No end event after the failure; the child was ended and reaped (see TearDown).
        auto codes = owner.Codes();
        EXPECT_EQ(0, std::count(codes.begin(), codes.end(), ENCODER_EVENT_END)) << failing;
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

} // namespace
