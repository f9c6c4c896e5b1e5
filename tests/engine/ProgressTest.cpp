// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CEncoderProcess.h"
#include "CFFmpegEncode.h"
#include "EngineTestSupport.h"
#include "ProgressParser.h"
#include "TargetCodes.h"

#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Collects every percentage the encoder reports. With throwNext set, the next call throws instead
// of recording and clears the flag, so exactly one report is lost.
struct ProgressLog {
    std::vector<int> values;
    bool throwNext = false;
};

// Progress callback in the plain function-and-pointer form the encoder setup takes; user must
// point to a live ProgressLog.
void RecordProgress(int percent, void* user) {
    auto* log = static_cast<ProgressLog*>(user);
    if (log->throwNext) {
        log->throwNext = false;
        throw std::runtime_error("window gone");
    }
    log->values.push_back(percent);
}

/// An encoder prepared for an audio source of the given duration.
class ProgressTest : public ::testing::Test {
protected:
    // Hooks the progress callback to m_log, then prepares an MP3 request for the given duration.
    // No process is started, so tests feed output by hand through Line and End. Clearing the
    // outlets last drops whatever setup and prepare produced, so each test sees only the events
    // its own lines caused. An ASSERT failure here returns from this helper only, not from the
    // test.
    void Prepare(double duration) {
        EncoderSetup setup{};
        setup.pfnProgress = RecordProgress;
        setup.pUser = &m_log;
        ASSERT_EQ(1, m_encoder.bSetup(&setup));
        ConvertRequest request =
            SampleRequest(TARGET_MP3, "/music/a.wav", "/tmp/never-run", duration, "00:03:20");
        ASSERT_EQ(1, m_encoder.bPrepare(&request));
        m_outlets.Clear();
    }
    void Line(const std::string& text) { m_encoder.OnProcessLine(text); }
    /// The end of a run whose encoder exited with `exitCode`, or was stopped.
    void End(int exitCode, bool stopped = false) {
        ProcessResult result;
        // Shifting by 8 puts the code where WEXITSTATUS reads it, with no signal bits set; for
        // example, exit code 1 becomes a status of 256.
        result.nWaitStatus = exitCode << 8; // as waitpid reports an exit
        result.bStopped = stopped;
        m_encoder.OnProcessEnd(result);
    }

    // Declared before m_process and m_encoder because members are built in declaration order.
    // m_process takes these outlets, and m_encoder takes both m_process and the outlets.
    CapturingOutlets m_outlets;
    CEncoderProcess m_process{m_outlets.Outlets()};
    CFFmpegEncode m_encoder{m_process, m_outlets.Outlets()};
    ProgressLog m_log;
};

// Time must be the third whitespace-separated word, or the ninth when hasVideo is set. Seconds are
// the whole part only, so 100.52 gives 100. An hh:mm:ss value reads as its leading 00, a non-digit
// fails, and an overflowing number clamps to 2147483647.
TEST(ProgressParser, ReadsWholeSecondsAfterTwoWords) {
    const struct {
        const char* line;
        int hasVideo;
        bool matches;
        int seconds;
    } cases[] = {
        {"size=    1024kB time=100.52 bitrate= 128.0kbits/s", 0, true, 100},
        {"size= 1kB time=12.87", 0, true, 12},
        {"time=20.00", 0, false, 0},
        {"size= 1kB time=00:01:40.00 bitrate=1", 0, true, 0},
        {"size= 1kB bitrate=1 time=5", 0, false, 0},
        {"size= 1kB time=x", 0, false, 0},
        {"size= 1kB time=99999999999999999", 0, true, 2147483647},
        {"a b c d e f g h time=7.9", 1, true, 7},
        {"size= 1kB time=7", 1, false, 0},
        {"", 0, false, 0},
    };
    for (const auto& c : cases) {
        int seconds = 0;
        EXPECT_EQ(c.matches, ParseProgressSeconds(c.line, c.hasVideo, &seconds)) << c.line;
        if (c.matches) {
            EXPECT_EQ(c.seconds, seconds) << c.line;
        }
    }
}

TEST_F(ProgressTest, LinesBecomePercentagesOfTheDuration) {
    // With 201 s: 100 s gives 10000/201 = 49, 0 s gives 0 and is reported as 1, and 198 s gives
    // 98. 250 s gives 124, which is past the end, so it is reported as 1 and also logged. The
    // clean End then adds 100.
    Prepare(201);
    Line("size=    1024kB time=100.52 bitrate= 128.0kbits/s");
    Line("size=    1024kB time=0.40 bitrate= 128.0kbits/s");
    Line("size=    1024kB time=198.99 bitrate= 128.0kbits/s");
    Line("size=    1024kB time=250.00 bitrate= 128.0kbits/s");
    // The encoder's account of what it converted is no progress and no report.
    Line("Converted 200.000 s; the input lasts 200.000 s");
    End(0);
    EXPECT_EQ((std::vector<int>{49, 1, 98, 1, 100}), m_log.values);
    EXPECT_EQ(RunOutcome::Converted, m_encoder.LastRunOutcome());
    // Only the position past the end was reported.
    auto events = m_outlets.Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ("Module:ffff06,Line:PostMessage,Error Info :size=    1024kB time=250.00 bitrate= "
              "128.0kbits/s",
              events[0].text);
    EXPECT_EQ(EVENTLOG_ERROR_TYPE, events[0].type);
    EXPECT_EQ(1, events[0].id);
}

TEST_F(ProgressTest, OtherLinesGoToTheEventLog) {
    Prepare(201);
    // The empty line adds no event, so three lines give two. A bare time= lacks the two leading
    // words, so it is logged like any other text.
    Line("");
    Line("time=20.00");
    Line("Input #0, wav, from 'x.wav':");
    EXPECT_TRUE(m_log.values.empty());
    auto events = m_outlets.Events();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ("Module:ffff06,Line:PostMessage,Error Info :time=20.00", events[0].text);
    EXPECT_EQ("Module:ffff06,Line:PostMessage,Error Info :Input #0, wav, from 'x.wav':",
              events[1].text);
}

TEST_F(ProgressTest, LongLineIsParsedByItsFirst511Characters) {
    Prepare(201);
    // In early, time= sits within the first 511 characters, so 50 s gives 5000/201 = 24. In late,
    // 6 + 510 characters come before " time=", so the cut removes it and the line is logged cut to
    // 511 characters.
    std::string early = "size= 1kB time=50.00 " + std::string(600, 'x');
    std::string late = "size= " + std::string(510, 'k') + " time=50.00";
    Line(early);
    Line(late);
    EXPECT_EQ((std::vector<int>{24}), m_log.values);
    auto events = m_outlets.Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(std::string("Module:ffff06,Line:PostMessage,Error Info :") + late.substr(0, 511),
              events[0].text);
}

TEST_F(ProgressTest, ZeroDurationNeverDividesIntoUndefinedValues) {
    // ProgressPercent gives 0 for 0 s and 2147483647 for 3 s against a zero duration. Like the 0
    // and past-the-end values above, both reach the callback as 1.
    Prepare(0);
    Line("size= 1kB time=0.00 bitrate=1");
    Line("size= 1kB time=3.00 bitrate=1");
    EXPECT_EQ((std::vector<int>{1, 1}), m_log.values);
}

TEST_F(ProgressTest, OnlyACleanEndReportsCompletion) {
    const struct {
        int exitCode;
        bool stopped;
        RunOutcome outcome;
    } cases[] = {
        {0, false, RunOutcome::Converted},
        {1, false, RunOutcome::Failed},
        {0, true, RunOutcome::Stopped},
        {1, true, RunOutcome::Stopped},
    };
    for (const auto& c : cases) {
        // Prepare never touches m_log, so it is cleared by hand. The last case expects no
        // exit-code text in the trace, so it relies on Prepare's Clear dropping what the failed
        // case wrote.
        Prepare(201);
        m_log.values.clear();
        // 20 s of 201 s gives 2000/201 = 9, the one report every case shares.
        Line("size= 1kB time=20.00 bitrate=1");
        Line("Converted 200.000 s; the input lasts 200.000 s");
        End(c.exitCode, c.stopped);
        std::vector<int> expected{9};
        // Only exit code 0 without a stop adds the final 100; a stop outranks any exit code.
        if (c.outcome == RunOutcome::Converted) {
            expected.push_back(100);
        }
        EXPECT_EQ(expected, m_log.values) << c.exitCode << c.stopped;
        EXPECT_EQ(c.outcome, m_encoder.LastRunOutcome()) << c.exitCode << c.stopped;
        // A failure says in the trace how the encoder ended.
        EXPECT_EQ(c.outcome == RunOutcome::Failed,
                  m_outlets.Trace().find("ended with exit code 1") != std::string::npos);
    }
}

TEST(ProgressPercent, CutsTowardsZeroAndStaysInRange) {
    // Integer division cuts toward zero: 10000/201 = 49 and -300/201 = -1. A zero duration gives
    // 2147483647 when there is progress and 0 when there is none.
    EXPECT_EQ(49, ProgressPercent(100, 201));
    EXPECT_EQ(0, ProgressPercent(0, 201));
    EXPECT_EQ(-1, ProgressPercent(-3, 201));
    EXPECT_EQ(2147483647, ProgressPercent(5, 0));
    EXPECT_EQ(0, ProgressPercent(0, 0));
}

} // namespace
