// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CEncoderCntl.h"
#include "ConvertRequest.h"
#include "EncoderSetup.h"
#include "EngineTestSupport.h"
#include "InputScript.h"
#include "MediaProbe.h"
#include "TargetCodes.h"
#include "TraceFileOutlet.h"
#include "TraceLog.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <sys/mount.h>
#include <thread>
#include <vector>

namespace {

/// One engine with the real encoder of the application folder, its own progress and outlets.
struct Engine {
    /// With `sharedTrace`, the engine writes its trace there instead of into its own outlets.
    explicit Engine(TraceOutlet* sharedTrace = nullptr)
        : control({sharedTrace ? *sharedTrace : outlets, outlets}) {
        // The control gets two outlets: the shared trace outlet when one is given, else the
        // engine's own, and its own outlets second; outlets is declared before control, so it
        // exists when referenced in the initialiser. bCreate's result is kept in created for the
        // tests to assert.
        EncoderSetup setup{};
        setup.bScriptEnabled = 1;
        setup.pfnProgress = ProgressRecorder::Callback;
        setup.pUser = &progress;
        std::snprintf(setup.szAppDir, sizeof setup.szAppDir, "%s", BinFolder().c_str());
        created = control.bCreate(&setup);
    }
    ProgressRecorder progress;
    CapturingOutlets outlets;
    CEncoderCntl control;
    int created = 0;
};

/// Half an hour of sound, for a conversion that is still running when it is stopped. The request
/// asks for 44.1 kHz stereo, so the encoder has the same work to do as with a source of that
/// kind, from a file about a tenth of its size.
bool MakeLongSource(const std::string& path) {
    // sine=sample_rate=8000 makes the tone at 8 kHz and -ac 1 keeps a single channel, which keeps
    // the file small.
    return MakeMedia(path,
                     {"-f", "lavfi", "-i", "sine=sample_rate=8000:duration=1800", "-ac", "1"});
}

class EndToEndTest : public ::testing::Test {
protected:
    // Each test needs acm.exe built beside the tests, a created engine, and the out folder that
    // Added writes into.
    void SetUp() override {
        ASSERT_TRUE(FileExists(BinFolder() + "acm.exe")) << "the build puts acm.exe beside us";
        ASSERT_EQ(1, m_engine.created);
        std::filesystem::create_directory(m_dir.Path() + "out");
    }
    void TearDown() override { EXPECT_TRUE(NoChildrenLeft()); }
    /// Probes a source as the window does when it is added, then fills in the batch's choices.
    ConvertRequest Added(const std::string& source, int target, Engine* engine = nullptr) {
        ConvertRequest probed{};
        // Probes with the chosen engine's control, as the window does for each added row.
        CEncoderCntl& control = (engine ? engine : &m_engine)->control;
        EXPECT_EQ(1, control.bGetMediaFileContent(source.c_str(), &probed)) << source;
        // A video uses its media duration; sound alone uses dDuration, which already includes the
        // probe's extra second.
        double duration = probed.bHasVideo ? probed.dMediaDuration : probed.dDuration;
        // The end is the truncated duration as HH:MM:SS, e.g. 5.0 s gives 00:00:05 and 3725.9 s
        // gives 01:02:05.
        int seconds = static_cast<int>(duration);
        char end[20];
        std::snprintf(end, sizeof end, "%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60,
                      seconds % 60);
        // The output base is out/ plus the source's stem, so two rows for one source and target
        // write the same file, which the reconversion test relies on.
        std::string base = std::filesystem::path(source).stem().string();
        ConvertRequest request =
            SampleRequest(target, source, m_dir.Path() + "out/" + base, duration, end);
        // The script flag, media duration and picture size are copied from the probe, and the
        // script file is put in the test's folder.
        request.bUseScript = probed.bUseScript;
        request.dMediaDuration = probed.dMediaDuration;
        request.nWidth = probed.nWidth;
        request.nHeight = probed.nHeight;
        std::snprintf(request.szScriptFile, sizeof request.szScriptFile, "%s",
                      m_dir.File(kScriptFileName).c_str());
        return request;
    }

    // m_dir is declared before m_engine, and the references bind to m_engine only after it is
    // built.
    TempDir m_dir;
    Engine m_engine;
    CEncoderCntl& m_control = m_engine.control;
    ProgressRecorder& m_progress = m_engine.progress;
};

TEST_F(EndToEndTest, ToneBecomesEveryTarget) {
    std::string source = m_dir.File("tone.wav");
    ASSERT_TRUE(MakeMedia(source, {"-f", "lavfi", "-i", "sine=frequency=440:duration=4"}));
    for (int target : {TARGET_MP3, TARGET_WMA, TARGET_AAC, TARGET_M4A}) {
        ConvertRequest request = Added(source, target);
        // The 4 s tone is listed as 5.0 s, one second more, and plain sound needs no script.
        EXPECT_EQ(5.0, request.dDuration);
        EXPECT_EQ(0, request.bUseScript);
        ASSERT_EQ(1, m_control.bDoConvert(&request)) << target << m_engine.outlets.Trace();
        EXPECT_EQ(100, m_progress.Values().back());
        std::string output = request.szOutputFile;
        // The extension must be the one FindTarget lists for the target.
        EXPECT_EQ(FindTarget(target)->szExtension, std::filesystem::path(output).extension());
        ASSERT_TRUE(FileExists(output)) << output;
        EXPECT_GT(std::filesystem::file_size(output), 0u);
        double length = 0;
        int32_t video = 0, audio = 0, width = 0, height = 0;
        ASSERT_EQ(0, ProbeMediaStreams(output.c_str(), &length, &video, &audio, &width, &height));
        EXPECT_EQ(1, audio);
        // The output keeps about the 4 s of the tone, not the 5 s shown in the list.
        EXPECT_NEAR(4.0, length, 0.2) << output;
    }
}

TEST_F(EndToEndTest, VideoIsReadThroughTheScriptAndClipped) {
    // Quotes in the name must survive the command line and the script alike.
    std::string source = m_dir.File("clip \"one\" -y.mov");
    ASSERT_TRUE(MakeMedia(source, {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=6",
                                   "-f", "lavfi", "-i", "sine=duration=6", "-c:v", "mpeg4", "-c:a",
                                   "aac", "-shortest"}));
    ConvertRequest request = Added(source, TARGET_MP3);
    // A source with pictures is read through a script.
    EXPECT_EQ(1, request.bUseScript);
    std::strcpy(request.szStartTime, "00:00:01");
    std::strcpy(request.szEndTime, "00:00:04");
    ASSERT_EQ(1, m_control.bDoConvert(&request)) << m_engine.outlets.Trace();
    // The encoder read a script of its own, which is gone after the run.
    const std::string trace = m_engine.outlets.Trace();
    // The command line names the .avs file in quotes after -i: the path starts 5 characters after
    // the ` -i "` found before .avs and runs through the 4 characters of .avs, hence the length
    // avs + 4 - open - 5.
    const size_t avs = trace.find(".avs\"");
    ASSERT_NE(std::string::npos, avs) << trace;
    const size_t open = trace.rfind(" -i \"", avs);
    ASSERT_NE(std::string::npos, open) << trace;
    EXPECT_FALSE(FileExists(trace.substr(open + 5, avs + 4 - open - 5)));
    EXPECT_NE(std::string::npos, std::string(request.szOutputFile).find("clip \"one\" -y.mp3"));
    double length = 0;
    ASSERT_EQ(0,
              ProbeMediaStreams(request.szOutputFile, &length, nullptr, nullptr, nullptr, nullptr));
    // 00:00:01 to 00:00:04 gives 3 s.
    EXPECT_NEAR(3.0, length, 0.1);
}

TEST_F(EndToEndTest, StopLeavesNoOutputAndTheNextRowConverts) {
    std::string source = m_dir.File("long.wav");
    ASSERT_TRUE(MakeLongSource(source));
    ConvertRequest request = Added(source, TARGET_MP3);
    std::thread stopper = StopAfterFirstProgress(m_progress, m_control);
    EXPECT_EQ(1, m_control.bDoConvert(&request));
    stopper.join();
    EXPECT_EQ(RunOutcome::Stopped, m_control.LastRunOutcome());
    EXPECT_FALSE(FileExists(request.szOutputFile));
    auto values = m_progress.Values();
    ASSERT_FALSE(values.empty());
    // The stopped run never reached 100.
    EXPECT_LT(values.back(), 100);

    ConvertRequest next = Added(source, TARGET_MP3);
    // The next row is cut to 2 s so that it ends quickly.
    std::strcpy(next.szEndTime, "00:00:02");
    ASSERT_EQ(1, m_control.bDoConvert(&next));
    EXPECT_TRUE(FileExists(next.szOutputFile));
}

TEST_F(EndToEndTest, FileShorterThanASecondIsAddedAndConverted) {
    std::string source = m_dir.File("blip.wav");
    ASSERT_TRUE(MakeMedia(source, {"-f", "lavfi", "-i", "sine=duration=0.4"}));
    ConvertRequest request = Added(source, TARGET_MP3);
    EXPECT_EQ(2.0, request.dDuration); // reported as one second, plus the probe's extra second
    ASSERT_EQ(1, m_control.bDoConvert(&request));
    // The output keeps the real 0.4 s, not the whole second the list shows.
    EXPECT_NEAR(0.4, MediaLength(request.szOutputFile), 0.06);
}

TEST_F(EndToEndTest, RefusedReconversionIsAFailureAndKeepsTheEarlierFile) {
    std::string source = m_dir.File("twenty.wav");
    ASSERT_TRUE(MakeMedia(source, {"-f", "lavfi", "-i", "sine=duration=20"}));
    ConvertRequest first = Added(source, TARGET_MP3);
    // The first output covers 0 to 5 s of the 20 s file.
    std::strcpy(first.szEndTime, "00:00:05");
    ASSERT_EQ(1, m_control.bDoConvert(&first));
    std::string earlier = ReadFile(first.szOutputFile);
    ASSERT_FALSE(earlier.empty());

    // A clip that starts at the very end leaves the encoder nothing to convert (one that starts
    // later is refused before the encoder runs).
    ConvertRequest second = Added(source, TARGET_MP3);
    // 00:00:20 is the very end of the 20 s file.
    std::strcpy(second.szStartTime, "00:00:20");
    std::strcpy(second.szEndTime, "00:00:22");
    const size_t before = m_progress.Values().size();
    EXPECT_EQ(0, m_control.bDoConvert(&second));
    EXPECT_EQ(RunOutcome::Failed, m_control.LastRunOutcome());
    const std::vector<int> values = m_progress.Values();
    // Only values reported by the second run, from index before on, are searched for 100.
    EXPECT_EQ(values.end(), std::find(values.begin() + before, values.end(), 100))
        << "the failed run reported completion";
    EXPECT_NE(std::string::npos, m_engine.outlets.Trace().find("nothing to convert"));
    // The same source and target give the same output path, so the earlier file's bytes must still
    // be there.
    EXPECT_EQ(earlier, ReadFile(second.szOutputFile));
}

TEST_F(EndToEndTest, TwoEnginesConvertAtOnceEachWithItsOwnProgressStopAndResult) {
    std::string longSource = m_dir.File("long.wav");
    std::string shortSource = m_dir.File("short.wav");
    ASSERT_TRUE(MakeLongSource(longSource));
    ASSERT_TRUE(MakeMedia(shortSource, {"-f", "lavfi", "-i", "sine=frequency=300:duration=30"}));
    // Both engines write the program's one trace file, as the program's engines do.
    OpenTraceAt(m_dir.File("qel.dbg"));
    TraceFileOutlet traceFile;
    // Both engines trace through one TraceFileOutlet while keeping their own progress and outlets.
    Engine first(&traceFile);
    Engine other(&traceFile);
    ASSERT_EQ(1, first.created);
    ASSERT_EQ(1, other.created);
    ConvertRequest stopped = Added(longSource, TARGET_MP3, &first);
    ConvertRequest converted = Added(shortSource, TARGET_M4A, &other);

    // -1 would show that the thread never stored a result.
    int stoppedResult = -1;
    std::thread stopper = StopAfterFirstProgress(first.progress, first.control);
    // The first engine converts on its own thread while the main thread converts with the other
    // engine, so the two runs overlap.
    std::thread running([&] { stoppedResult = first.control.bDoConvert(&stopped); });
    // The second engine converts its whole file while the first one runs.
    EXPECT_EQ(1, other.control.bDoConvert(&converted));
    stopper.join();
    running.join();
    CloseTrace();

    // A stopped run still returns 1.
    EXPECT_EQ(1, stoppedResult);
    EXPECT_EQ(RunOutcome::Stopped, first.control.LastRunOutcome());
    EXPECT_FALSE(FileExists(stopped.szOutputFile));
    ASSERT_FALSE(first.progress.Values().empty());
    EXPECT_LT(first.progress.Values().back(), 100);

    EXPECT_EQ(RunOutcome::Converted, other.control.LastRunOutcome());
    EXPECT_EQ(100, other.progress.Values().back());
    EXPECT_NEAR(30.0, MediaLength(converted.szOutputFile), 0.2);

    // The shared trace holds both command lines, and every progress line whole on a line of
    // its own.
    std::istringstream trace(ReadFile(m_dir.File("qel.dbg")));
    std::string line;
    int commands = 0;
    int progressLines = 0;
    // Lines with " -i " are command lines, one per engine; any other line with time= is a progress
    // line that must begin with size= and hold a single time=, which fails if the two engines'
    // lines got mixed.
    while (std::getline(trace, line)) {
        if (line.find(" -i ") != std::string::npos) {
            ++commands;
        } else if (line.find("time=") != std::string::npos) {
            ++progressLines;
            EXPECT_EQ(0u, line.find("size=")) << line;
            EXPECT_EQ(line.find("time="), line.rfind("time=")) << line;
        }
    }
    EXPECT_EQ(2, commands);
    EXPECT_GE(progressLines, 4);
}

TEST_F(EndToEndTest, FullDiskIsAFailureAndLeavesNothingBehind) {
    // A small file system of its own stands for a full disk; making one needs the right to mount.
    std::string small = m_dir.Path() + "small";
    std::filesystem::create_directory(small);
    // A 64 kB tmpfs fills up long before 60 s of stereo output is written; without the right to
    // mount, the test is skipped.
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here";
    }
    // The destructor unmounts when the test's scope ends, also when a failed ASSERT returns early;
    // small is declared first, so the reference outlives this object.
    struct Unmount {
        const std::string& path;
        ~Unmount() { umount(path.c_str()); }
    } unmount{small};
    std::string source = m_dir.File("sixty.wav");
    ASSERT_TRUE(MakeMedia(source, {"-f", "lavfi", "-i", "sine=duration=60", "-ac", "2"}));
    for (int target : {TARGET_MP3, TARGET_WMA, TARGET_AAC, TARGET_M4A}) {
        ConvertRequest request = Added(source, target);
        // The output goes to the small file system instead of the out folder.
        std::snprintf(request.szOutputFile, sizeof request.szOutputFile, "%s/sixty", small.c_str());
        EXPECT_EQ(0, m_control.bDoConvert(&request)) << target;
        EXPECT_EQ(RunOutcome::Failed, m_control.LastRunOutcome()) << target;
        EXPECT_NE(100, m_progress.Values().back()) << target;
        // No partial output may remain on the full file system.
        EXPECT_TRUE(std::filesystem::is_empty(small)) << target;
    }
    // The system's text for a full device must reach the trace.
    EXPECT_NE(std::string::npos, m_engine.outlets.Trace().find("No space left on device"));
}

TEST_F(EndToEndTest, WholeFilesWhoseLengthIsOnlyGuessedConvertWhole) {
    const std::string vbr = m_dir.File("vbr.mp3");
    const std::string adts = m_dir.File("adts.aac");
    // A VBR MP3 without a Xing header and a raw ADTS AAC stream both leave the length to be
    // guessed.
    ASSERT_TRUE(
        MakeGuessedLengthMedia(vbr, {"-c:a", "libmp3lame", "-q:a", "0", "-write_xing", "0"}));
    ASSERT_TRUE(MakeGuessedLengthMedia(adts, {"-c:a", "aac", "-f", "adts"}));
    // An AAC file of our own making is such a file too.
    const std::string wav = m_dir.File("ours.wav");
    ASSERT_TRUE(MakeGuessedLengthMedia(wav, {}));
    // The wav converted to AAC by the engine itself becomes the third such source.
    ConvertRequest first = Added(wav, TARGET_AAC);
    ASSERT_EQ(1, m_control.bDoConvert(&first)) << m_engine.outlets.Trace();
    const std::string ours = first.szOutputFile;

    for (const std::string& source : {vbr, adts, ours}) {
        ConvertRequest request = Added(source, TARGET_M4A);
        // The list shows the real length (plus the probe's second).
        EXPECT_NEAR(31.0, request.dDuration, 1.0) << source;
        ASSERT_EQ(1, m_control.bDoConvert(&request)) << source << m_engine.outlets.Trace();
        EXPECT_EQ(RunOutcome::Converted, m_control.LastRunOutcome());
        // Each converts whole to M4A, at about 30 s.
        EXPECT_NEAR(30.0, MediaLength(request.szOutputFile), 0.2) << source;
    }
}

TEST_F(EndToEndTest, ClipEndingAtOrPastTheEndConvertsToTheRealEnd) {
    const std::string vbr = m_dir.File("vbr.mp3");
    const std::string wav = m_dir.File("five.wav");
    ASSERT_TRUE(
        MakeGuessedLengthMedia(vbr, {"-c:a", "libmp3lame", "-q:a", "0", "-write_xing", "0"}));
    ASSERT_TRUE(MakeMedia(wav, {"-f", "lavfi", "-i", "sine=duration=5"}));
    // Every clip starts at 00:00:02, so the expected length is the real end minus 2 s: 28 of the
    // 30 s VBR file, 3 of the 5 s wav for any end at or past 5 s, 2 for an end at 4 s; an empty
    // end keeps the end Added derived.
    const struct {
        std::string source;
        const char* end; // empty: the end the list shows
        double length;
    } cases[] = {
        {vbr, "", 28.0}, {vbr, "00:00:30", 28.0}, {vbr, "02:00:00", 28.0}, {wav, "00:00:05", 3.0},
        {wav, "", 3.0},  {wav, "00:00:09", 3.0},  {wav, "10:00:00", 3.0},  {wav, "00:00:04", 2.0},
    };
    for (const auto& c : cases) {
        ConvertRequest request = Added(c.source, TARGET_MP3);
        std::strcpy(request.szStartTime, "00:00:02");
        if (*c.end) {
            std::strcpy(request.szEndTime, c.end);
        }
        ASSERT_EQ(1, m_control.bDoConvert(&request))
            << c.source << " " << request.szEndTime << m_engine.outlets.Trace();
        EXPECT_NEAR(c.length, MediaLength(request.szOutputFile), 0.2)
            << c.source << " " << request.szEndTime;
    }
}

TEST_F(EndToEndTest, ClipsThatHoldNothingAreRefusedInTheUsersWords) {
    const std::string source = m_dir.File("three minutes.wav");
    ASSERT_TRUE(MakeMedia(source, {"-f", "lavfi", "-i", "sine=duration=180", "-ar", "8000"}));
    const struct {
        const char* start;
        const char* end;
        const char* reason;
    } cases[] = {
        {"23:59:59", "00:00:05", "the clip starts after the end of the file (00:03:00)"},
        {"00:03:30", "00:03:40", "the clip starts after the end of the file (00:03:00)"},
        {"00:00:00", "00:00:00", "the clip ends where it starts (00:00:00)"},
        {"00:01:00", "00:00:30", "the clip ends before it starts (00:00:30 is before 00:01:00)"},
    };
    // Each clip is refused before the encoder starts: no new progress and no output. The reason
    // quotes the times as typed and the file's 180 s as 00:03:00.
    for (const auto& c : cases) {
        m_engine.outlets.Clear();
        ConvertRequest request = Added(source, TARGET_MP3);
        std::strcpy(request.szStartTime, c.start);
        std::strcpy(request.szEndTime, c.end);
        const size_t before = m_progress.Values().size();
        EXPECT_EQ(0, m_control.bDoConvert(&request)) << c.start << "-" << c.end;
        EXPECT_EQ(RunOutcome::Failed, m_control.LastRunOutcome());
        EXPECT_NE(std::string::npos,
                  m_engine.outlets.Trace().find(std::string("Error: ") + c.reason))
            << m_engine.outlets.Trace();
        EXPECT_EQ(before, m_progress.Values().size()) << "the encoder ran";
        EXPECT_FALSE(FileExists(request.szOutputFile));
    }
}

TEST_F(EndToEndTest, ASourceThatShrinksWhileItConvertsIsAFailure) {
    const std::string source = m_dir.File("long.wav");
    // 30 minutes at 8 kHz, so a tenth of the file still holds roughly three minutes of sound.
    ASSERT_TRUE(MakeMedia(source, {"-f", "lavfi", "-i", "sine=duration=1800", "-ar", "8000"}));
    const auto size = std::filesystem::file_size(source);
    ConvertRequest request = Added(source, TARGET_MP3);
    // Once the encoder reports its first progress, nine tenths of the source go.
    std::thread cutter([&] {
        // Waits at most 2000 × 5 ms = 10 s for the first progress, then truncates the source.
        for (int i = 0; i < 2000 && m_progress.Values().empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::filesystem::resize_file(source, size / 10);
    });
    const int result = m_control.bDoConvert(&request);
    cutter.join();
    EXPECT_EQ(0, result);
    EXPECT_EQ(RunOutcome::Failed, m_control.LastRunOutcome());
    EXPECT_NE(100, m_progress.Values().back());
    // The encoder itself refuses to put a short result in the output's place.
    EXPECT_NE(std::string::npos, m_engine.outlets.Trace().find("the input ends early"))
        << m_engine.outlets.Trace();
    // Nothing is left at the output path.
    EXPECT_FALSE(FileExists(request.szOutputFile)) << request.szOutputFile;
}

TEST_F(EndToEndTest, AVideoWhoseSoundEndsEarlyConvertsAllItsSound) {
    for (const char* name : {"early.mp4", "early.mkv"}) {
        const std::string source = m_dir.File(name);
        // The pictures last 8 s and the sound 3 s, with no -shortest, in both containers.
        ASSERT_TRUE(
            MakeMedia(source, {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=8", "-f",
                               "lavfi", "-i", "sine=duration=3", "-c:v", "mpeg4", "-c:a", "aac"}));
        ConvertRequest request = Added(source, TARGET_MP3);
        EXPECT_NEAR(9.0, request.dDuration, 0.2) << name; // the pictures' length, plus a second
        ASSERT_EQ(1, m_control.bDoConvert(&request)) << name << m_engine.outlets.Trace();
        // The output holds the 3 s of sound, not the 8 s of pictures.
        EXPECT_NEAR(3.0, MediaLength(request.szOutputFile), 0.2) << name;
    }
}

} // namespace
