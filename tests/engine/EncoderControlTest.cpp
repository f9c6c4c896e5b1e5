// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CEncoderCntl.h"
#include "ConvertRequest.h"
#include "EncoderSetup.h"
#include "EngineTestSupport.h"
#include "TargetCodes.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

// What the encoder prints last when it has converted all 200 s of the sample request.
const std::string kAllConverted = "print Converted 200.000 s; the input lasts 200.000 s\\n\n";

/// An encoder control over an application folder that holds the fake encoder as "acm.exe".
class EncoderControlTest : public ::testing::Test {
protected:
    // The fake encoder is linked in as acm.exe before bCreate, and m_setup names m_app as the
    // application folder, so the control finds the fake under the encoder's name.
    void SetUp() override {
        ASSERT_EQ(0,
                  symlink((BinFolder() + "fake_encoder").c_str(), m_app.File("acm.exe").c_str()));
        ASSERT_EQ(1, m_control.bCreate(&m_setup));
    }
    // Release comes first so that NoChildrenLeft checks what remains once the control has let go
    // of its encoder.
    void TearDown() override {
        m_control.bRelease();
        EXPECT_TRUE(NoChildrenLeft());
    }
    // Enables scripts and sends progress to m_progress through ProgressRecorder::Callback and
    // pUser; it reads m_app and m_progress, which are declared before m_setup and so are already
    // built when m_setup is initialised.
    EncoderSetup MakeSetup() {
        EncoderSetup setup{};
        setup.bScriptEnabled = 1;
        setup.pfnProgress = ProgressRecorder::Callback;
        setup.pUser = &m_progress;
        std::strcpy(setup.szAppDir, m_app.Path().c_str());
        return setup;
    }
    // m_env exports this file's path as FAKE_ENCODER_SCRIPT, so each test writes the fake
    // encoder's commands here before it converts.
    void Script(const std::string& text) { WriteFile(m_app.File("script"), text); }
    // The end 00:03:20 is 200 s, the length kAllConverted reports; the duration 201 is that length
    // plus the one extra second the probe adds in the end-to-end tests. The output is the base
    // m_app.Path() + "song", with no extension yet.
    ConvertRequest Request(int target) {
        return SampleRequest(target, "/music/song.wav", m_app.Path() + "song", 201, "00:03:20");
    }

    // Members are built in declaration order: m_env and m_setup need m_app, m_setup needs
    // m_progress, and m_control takes m_outlets' outlets, so moving a member above one it uses
    // breaks construction.
    TempDir m_app;
    ScopedEnv m_env{"FAKE_ENCODER_SCRIPT", m_app.File("script")};
    ProgressRecorder m_progress;
    EncoderSetup m_setup = MakeSetup();
    CapturingOutlets m_outlets;
    CEncoderCntl m_control{m_outlets.Outlets()};
};

TEST_F(EncoderControlTest, ConversionReportsProgressAndWritesTheOutput) {
    // Two progress lines, the second ending in \r\n, then the full-length summary; touch-output
    // makes the output file whose text is read back below.
    Script(
        "print size= 1kB time=50.00 bitrate=1\\n\nprint size= 2kB time=100.52 bitrate=1\\r\\n\n" +
        kAllConverted + "touch-output\n");
    ConvertRequest request = Request(TARGET_MP3);
    EXPECT_EQ(1, m_control.bDoConvert(&request));
    EXPECT_EQ(RunOutcome::Converted, m_control.LastRunOutcome());
    // One value per progress line, then 100 once the whole request counts as converted.
    EXPECT_EQ((std::vector<int>{24, 49, 100}), m_progress.Values());
    // The control appends the target's extension to the output base held in the request.
    EXPECT_STREQ((m_app.Path() + "song.mp3").c_str(), request.szOutputFile);
    EXPECT_EQ("converted", ReadFile(request.szOutputFile));
}

TEST_F(EncoderControlTest, FailedEncoderIsAFailureEvenBesideAnEarlierOutput) {
    // An earlier conversion left its file; the encoder keeps it when it refuses the next job.
    WriteFile(m_app.File("song.wma"), "earlier");
    // Each case ends the fake encoder after one progress line, either by exit code 1 after its
    // nothing-to-convert line or by signal 6; traced is the wording the trace must contain.
    const struct {
        const char* script;
        const char* traced;
    } cases[] = {
        {"print size= 1kB time=20.00 bitrate=1\\n\nprint nothing to convert\\n\nexit 1\n",
         "ended with exit code 1"},
        {"print size= 1kB time=20.00 bitrate=1\\n\nkill 6\n", "ended by signal 6"},
    };
    for (const auto& c : cases) {
        Script(c.script);
        // Clearing the outlets keeps one case's trace and events from satisfying the next case's
        // checks.
        m_outlets.Clear();
        ConvertRequest request = Request(TARGET_WMA);
        EXPECT_EQ(0, m_control.bDoConvert(&request)) << c.script;
        EXPECT_EQ(RunOutcome::Failed, m_control.LastRunOutcome()) << c.script;
        EXPECT_NE(std::string::npos, m_outlets.Trace().find(c.traced)) << m_outlets.Trace();
        // Only the exit case prints the nothing-to-convert line, so the kill case is excused from
        // this check.
        EXPECT_TRUE(m_outlets.Contains("Module:ffff06,Line:PostMessage,Error Info :nothing to "
                                       "convert") ||
                    std::string(c.script).find("kill") != std::string::npos);
    }
    // Neither run reached 100 or "Complete".
    EXPECT_EQ((std::vector<int>{9, 9}), m_progress.Values());
    // Neither failed run may touch the output that was already there.
    EXPECT_EQ("earlier", ReadFile(m_app.File("song.wma")));
}

TEST_F(EncoderControlTest, ConversionThatEndsShortOfWhatWasAskedIsAFailure) {
    // Each case sets the clip end and the summary the fake prints last; converted is the expected
    // result and traced the text the trace must hold, where an empty string is found in any trace.
    const struct {
        const char* end;  // of the clip, from 00:00:00; the file is 200 s long
        const char* last; // what the encoder says last; empty: nothing
        bool converted;
        const char* traced;
    } cases[] = {
        {"00:03:20", "Converted 200.000 s; the input lasts 200.000 s", true, ""},
        {"00:03:21", "Converted 200.000 s; the input lasts 200.000 s", true, ""},
        {"00:03:20", "Converted 199.400 s; the input's length is unknown", true, ""},
        {"00:03:20", "Converted 9.000 s; the input lasts 200.000 s", false,
         "Conversion failed: only 00:00:09 of the 00:03:20 asked were converted"},
        {"00:03:20", "Converted 85.600 s; the input lasts 600.000 s", false,
         "Conversion failed: only 00:01:25 of the 00:03:20 asked were converted"},
        {"00:01:00", "Converted 30.000 s; the input lasts 200.000 s", false,
         "Conversion failed: only 00:00:30 of the 00:01:00 asked were converted"},
        {"00:01:00", "Converted 60.000 s; the input lasts 200.000 s", true, ""},
        // The sound of a video may end before its pictures: that end is all there is.
        {"00:03:20", "Converted 150.000 s; the input lasts 150.000 s", true, ""},
        {"00:03:20", "Converted 150.000 s; the input's length is unknown", false,
         "Conversion failed: only 00:02:30 of the 00:03:20 asked were converted"},
        {"00:03:20", "", false, "the encoder did not say how much it converted"},
    };
    // Worked cases: 85.6 s converted shows as 00:01:25, the whole seconds; an end of 00:03:21,
    // past the 200 s file, is met by 200 s; a source that really ends at 150 s is complete at 150
    // s, while an unknown length gives no such allowance.
    for (const auto& c : cases) {
        // Every script makes the output file, so a failure here comes from the summary line alone.
        Script(std::string("print size= 1kB time=20.00 bitrate=1\\n\n") +
               (*c.last ? std::string("print ") + c.last + "\\n\n" : std::string()) +
               "touch-output\n");
        m_outlets.Clear();
        ConvertRequest request = Request(TARGET_MP3);
        std::strcpy(request.szEndTime, c.end);
        EXPECT_EQ(c.converted ? 1 : 0, m_control.bDoConvert(&request)) << c.end << " " << c.last;
        EXPECT_EQ(c.converted ? RunOutcome::Converted : RunOutcome::Failed,
                  m_control.LastRunOutcome());
        // The recorder ends with 100 exactly when the run counts as converted.
        EXPECT_EQ(c.converted, m_progress.Values().back() == 100) << c.last;
        EXPECT_NE(std::string::npos, m_outlets.Trace().find(c.traced)) << m_outlets.Trace();
        // The retry as a video reuses the same script; the case without a summary has nothing to
        // retry.
        if (!c.converted && *c.last) {
            // For a source with pictures the sound may end early; only the encoder can know.
            request = Request(TARGET_MP3);
            std::strcpy(request.szEndTime, c.end);
            request.nWidth = 160;
            request.nHeight = 120;
            // With pictures, only a shortfall against an unknown input length is accepted; one
            // against a known length still fails.
            const bool unknown = std::string(c.last).find("unknown") != std::string::npos;
            EXPECT_EQ(unknown ? 1 : 0, m_control.bDoConvert(&request)) << "video " << c.last;
        }
    }
}

TEST_F(EncoderControlTest, ClipToTheEndPassesNoLengthAndAClipWithinTheFileDoes) {
    // The trace is expected to list each encoder argument as an arg:<value> line, which the loop
    // below searches for -t.
    Script("args\n" + kAllConverted + "touch-output\n");
    // Expected -t value for each start and end: 00:00:00 to 00:03:20 gives 200, 00:00:10 to
    // 00:00:40 gives 30; an end past the 200 s file, an end of 99 hours, or no times at all give
    // no -t.
    const struct {
        const char* start;
        const char* end;
        const char* length; // empty: none
    } cases[] = {
        {"00:00:00", "00:03:20", "200"}, {"00:00:00", "00:03:21", ""},
        {"00:00:10", "99:00:00", ""},    {"", "", ""},
        {"00:00:10", "00:00:40", "30"},
    };
    for (const auto& c : cases) {
        m_outlets.Clear();
        ConvertRequest request = Request(TARGET_MP3);
        std::strcpy(request.szStartTime, c.start);
        std::strcpy(request.szEndTime, c.end);
        m_control.bDoConvert(&request);
        const std::string trace = m_outlets.Trace();
        // "arg:-t\n" is 7 characters, so the value line starts at t + 7; its length is 4 for
        // "arg:", the digits and 1 for the newline, e.g. 9 characters for "arg:200\n".
        const size_t t = trace.find("arg:-t\n");
        if (*c.length) {
            ASSERT_NE(std::string::npos, t) << c.end << trace;
            EXPECT_EQ(std::string("arg:") + c.length + "\n",
                      trace.substr(t + 7, std::strlen(c.length) + 5))
                << trace;
        } else {
            EXPECT_EQ(std::string::npos, t) << c.end << trace;
        }
    }
}

TEST_F(EncoderControlTest, MissingRequestIsReported) {
    // A null request fails before any run and logs exactly one error event, whose text, type and
    // id are compared whole.
    EXPECT_EQ(0, m_control.bDoConvert(nullptr));
    auto list = m_outlets.Events();
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ("Module:COMMON\\CEncoderCntl,Line:108,pointer is NULL ", list[0].text);
    EXPECT_EQ(EVENTLOG_ERROR_TYPE, list[0].type);
    EXPECT_EQ(1, list[0].id);
}

TEST_F(EncoderControlTest, UnknownTargetRunsNothingAndFails) {
    Script("touch " + m_app.File("ran") + "\n");
    // Code 12 names no target: the run fails before the script could create the ran marker, no
    // progress is reported, and the output keeps its base name without extension.
    ConvertRequest request = Request(12);
    EXPECT_EQ(0, m_control.bDoConvert(&request));
    EXPECT_EQ(RunOutcome::Failed, m_control.LastRunOutcome());
    EXPECT_FALSE(FileExists(m_app.File("ran")));
    EXPECT_TRUE(m_progress.Values().empty());
    EXPECT_STREQ((m_app.Path() + "song").c_str(), request.szOutputFile);
    EXPECT_NE(std::string::npos, m_outlets.Trace().find("target code 12"));
}

TEST_F(EncoderControlTest, MissingEncoderFailsWithoutReportingCompletion) {
    // With acm.exe removed the start fails, and no progress at all is reported, not even 100.
    std::remove(m_app.File("acm.exe").c_str());
    ConvertRequest request = Request(TARGET_AAC);
    EXPECT_EQ(0, m_control.bDoConvert(&request));
    EXPECT_TRUE(m_progress.Values().empty());
    EXPECT_NE(std::string::npos, m_outlets.Trace().find("could not be started"));
}

TEST_F(EncoderControlTest, FailingProgressCallbackFailsTheRun) {
    struct Thrower {
        // This callback throws on every report; both runs below must return 0 rather than let the
        // exception out of bDoConvert.
        static void Callback(int, void*) { throw std::runtime_error("window gone"); }
    };
    EncoderSetup setup = m_setup;
    setup.pfnProgress = Thrower::Callback;
    // bCreate on the already created control installs the throwing callback; TearDown still
    // releases it.
    ASSERT_EQ(1, m_control.bCreate(&setup));
    for (const char* script :
         {"print size= 1kB time=20.00 bitrate=1\\n\ntouch-output\n", "touch-output\n"}) {
        Script(script);
        ConvertRequest request = Request(TARGET_MP3);
        EXPECT_EQ(0, m_control.bDoConvert(&request)) << script;
        EXPECT_EQ(RunOutcome::Failed, m_control.LastRunOutcome()) << script;
    }
}

TEST_F(EncoderControlTest, StopEndsTheRunningConversionAndLeavesLaterOnesAlone) {
    // bStop with nothing running still returns 1.
    EXPECT_EQ(1, m_control.bStop()); // nothing runs: no effect
    Script("print size= 1kB time=20.00 bitrate=1\\n\nwaitq\nexit 1\n");
    // The stopper is joined only after bDoConvert returns, so the stop arrives while the run is
    // under way.
    std::thread stopper = StopAfterFirstProgress(m_progress, m_control);
    ConvertRequest request = Request(TARGET_M4A);
    // Stopped is not failed: the batch converts the row again another time.
    EXPECT_EQ(1, m_control.bDoConvert(&request));
    stopper.join();
    EXPECT_EQ(RunOutcome::Stopped, m_control.LastRunOutcome());
    // The stopped run reported its single progress value and never 100.
    EXPECT_EQ((std::vector<int>{9}), m_progress.Values());

    Script("print size= 1kB time=20.00 bitrate=1\\n\n" + kAllConverted + "touch-output\n");
    ConvertRequest next = Request(TARGET_M4A);
    EXPECT_EQ(1, m_control.bDoConvert(&next));
    EXPECT_EQ(RunOutcome::Converted, m_control.LastRunOutcome());
    // The next run on the same control works normally, and its values follow the earlier ones.
    EXPECT_EQ((std::vector<int>{9, 9, 100}), m_progress.Values());
}

TEST_F(EncoderControlTest, StopAfterTheEncoderWasReplacedReachesNothingReleased) {
    // Create, convert, create again (releasing the first encoder), then Stop: the runner must
    // not call into the released encoder (AddressSanitizer watches this one).
    Script("print size= 1kB time=20.00 bitrate=1\\n\n" + kAllConverted + "touch-output\n");
    ConvertRequest request = Request(TARGET_MP3);
    ASSERT_EQ(1, m_control.bDoConvert(&request));
    ASSERT_EQ(1, m_control.bCreate(&m_setup));
    EXPECT_EQ(1, m_control.bStop());
    ConvertRequest again = Request(TARGET_MP3);
    EXPECT_EQ(1, m_control.bDoConvert(&again));
    EXPECT_EQ(RunOutcome::Converted, m_control.LastRunOutcome());
}

TEST(EncoderControl, NothingWorksBeforeCreateOrAfterRelease) {
    // No fixture here: there is no fake encoder, and none of these setups names an application
    // folder.
    CapturingOutlets outlets;
    CEncoderCntl control(outlets.Outlets());
    ConvertRequest request{};
    EXPECT_EQ(0, control.bDoConvert(&request));
    EXPECT_EQ(RunOutcome::None, control.LastRunOutcome());
    EXPECT_EQ(0, control.bGetMediaFileContent("/x.mp3", &request));
    // Creation needs a setup with a progress callback; both refusals leave the control uncreated,
    // yet releasing it still returns 1 and leaves no encoder.
    EXPECT_EQ(0, control.bCreate(nullptr));
    EncoderSetup noCallback{};
    EXPECT_EQ(0, control.bCreate(&noCallback));
    EXPECT_EQ(1, control.bRelease());
    EXPECT_EQ(nullptr, control.Encoder());

    EncoderSetup setup{};
    setup.pfnProgress = ProgressRecorder::Callback;
    ASSERT_EQ(1, control.bCreate(&setup));
    // Once created, probing still refuses an empty path or a null request.
    EXPECT_EQ(0, control.bGetMediaFileContent("", &request));
    EXPECT_EQ(0, control.bGetMediaFileContent("/x.mp3", nullptr));
    EXPECT_EQ(1, control.bRelease());
    // After release, converting fails again.
    EXPECT_EQ(0, control.bDoConvert(&request));
}

} // namespace
