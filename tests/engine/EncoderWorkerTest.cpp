// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The engine with one serving encoder for all its conversions: the same results, traces and
// audio as one encoder per conversion, a stop as before, and a worker that dies fails one file.
#include "CEncoderCntl.h"
#include "ConvertRequest.h"
#include "EncoderSetup.h"
#include "EngineTestSupport.h"
#include "TargetCodes.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

/// One engine with the real encoder of the application folder.
struct Engine {
    // outlets is declared before control, so it exists when control takes its outlets here; the
    // worker mode is chosen after bCreate, and created keeps bCreate's result for the tests to
    // assert.
    explicit Engine(bool worker) : control(outlets.Outlets()) {
        EncoderSetup setup{};
        setup.bScriptEnabled = 1;
        setup.pfnProgress = ProgressRecorder::Callback;
        setup.pUser = &progress;
        // snprintf keeps the folder path within the szAppDir buffer.
        std::snprintf(setup.szAppDir, sizeof setup.szAppDir, "%s", BinFolder().c_str());
        created = control.bCreate(&setup);
        control.SetEncoderWorker(worker);
    }
    ProgressRecorder progress;
    CapturingOutlets outlets;
    CEncoderCntl control;
    int created = 0;
};

/// The process ids of this process's children that run "acm.exe".
std::vector<pid_t> EncoderChildren() {
    std::vector<pid_t> found;
    // Children are read per thread, since each task's children file lists only the children that
    // thread started; if /proc cannot be opened, no children are reported.
    DIR* dir = opendir("/proc/self/task");
    if (!dir) {
        return found;
    }
    while (dirent* entry = readdir(dir)) {
        // Skips the . and .. entries of the directory.
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::istringstream children(
            ReadFile(std::string("/proc/self/task/") + entry->d_name + "/children"));
        for (pid_t child; children >> child;) {
            const std::string comm = ReadFile("/proc/" + std::to_string(child) + "/comm");
            // A prefix test, because comm ends with a newline after the name.
            if (comm.rfind("acm.exe", 0) == 0) {
                found.push_back(child);
            }
        }
    }
    closedir(dir);
    return found;
}

/// The trace without progress lines, with `from` written as `to`.
std::string MessagesOf(const std::string& trace, const std::string& from, const std::string& to) {
    std::istringstream lines(trace);
    std::string kept;
    // Lines starting with size= are progress lines and are dropped; every other line is kept with
    // each occurrence of from replaced.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("size=", 0) == 0) {
            continue;
        }
        for (size_t at = line.find(from); at != std::string::npos; at = line.find(from, at)) {
            line.replace(at, from.size(), to);
            // The search resumes after the inserted text, so a to that contains from cannot loop
            // forever; e.g. /alone/ becomes /x/ and the next search starts just after /x/.
            at += to.size();
        }
        kept += line + "\n";
    }
    return kept;
}

/// The decoded audio of a file as 16-bit samples, empty when it cannot be decoded.
std::string DecodedAudio(const std::string& path) {
    const std::string raw = path + ".raw";
    // ffmpeg decodes to raw signed 16-bit little-endian samples; -y overwrites a leftover raw file
    // and -nostdin keeps ffmpeg off the test's input. A nonzero exit yields empty samples, which
    // callers treat as a failure.
    if (RunProgram({"/usr/bin/ffmpeg", "-v", "error", "-nostdin", "-y", "-i", path, "-f", "s16le",
                    raw}) != 0) {
        return {};
    }
    std::string samples = ReadFile(raw);
    std::filesystem::remove(raw);
    return samples;
}

class EncoderWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FileExists(BinFolder() + "acm.exe")) << "the build puts acm.exe beside us";
        // With SIGPIPE ignored, a write to a pipe whose reader is gone returns an error instead of
        // ending the test process, as when a worker is killed mid-file.
        std::signal(SIGPIPE, SIG_IGN);
    }
    // Engines are locals of each test and are destroyed before this runs, so any encoder child
    // still running fails here.
    void TearDown() override { EXPECT_TRUE(NoChildrenLeft()); }

    ConvertRequest Request(int target, const std::string& source, const std::string& output,
                           double duration) {
        ConvertRequest request = SampleRequest(target, source, output, duration, "");
        // No end time: the request carries only the duration given.
        request.szEndTime[0] = '\0';
        return request;
    }

    TempDir m_dir;
};

TEST_F(EncoderWorkerTest, ServedConversionsEndAsOneEncoderPerConversionWithTheSameAudio) {
    const std::string tone = m_dir.File("tone.wav");
    ASSERT_TRUE(MakeMedia(tone, {"-f", "lavfi", "-i", "sine=frequency=440:duration=3"}));
    const std::string text = m_dir.File("text.wav");
    WriteFile(text, "this is no sound at all\n");
    std::filesystem::create_directory(m_dir.File("alone"));
    std::filesystem::create_directory(m_dir.File("served"));

    // Each case runs on both engines; the text source and the missing file must fail on both
    // without ending the served worker.
    const struct {
        const char* name;
        int target;
        std::string source;
        const char* start;
        const char* end;
        int result;
    } cases[] = {
        {"mp3", TARGET_MP3, tone, "", "", 1},
        {"wma", TARGET_WMA, tone, "", "", 1},
        {"a source that is no sound", TARGET_MP3, text, "", "", 0},
        {"aac", TARGET_AAC, tone, "", "", 1},
        {"m4a clip", TARGET_M4A, tone, "00:00:01", "00:00:02", 1},
        {"a missing source", TARGET_M4A, m_dir.File("gone.wav"), "", "", 0},
        {"mp3 clip", TARGET_MP3, tone, "00:00:01", "", 1},
    };
    // alone starts an encoder per conversion, served keeps a worker; both get the same requests,
    // with outputs in separate folders.
    Engine alone(false);
    Engine served(true);
    ASSERT_EQ(1, alone.created);
    ASSERT_EQ(1, served.created);
    std::vector<pid_t> workers;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "out" + std::to_string(index++);
        // The duration 4.0 is the 3 s tone plus one second.
        ConvertRequest one = Request(c.target, c.source, m_dir.File("alone/" + name), 4.0);
        ConvertRequest two = Request(c.target, c.source, m_dir.File("served/" + name), 4.0);
        for (ConvertRequest* request : {&one, &two}) {
            std::snprintf(request->szStartTime, sizeof request->szStartTime, "%s", c.start);
            std::snprintf(request->szEndTime, sizeof request->szEndTime, "%s", c.end);
        }
        alone.outlets.Clear();
        served.outlets.Clear();
        EXPECT_EQ(c.result, alone.control.bDoConvert(&one)) << alone.outlets.Trace();
        EXPECT_EQ(c.result, served.control.bDoConvert(&two)) << served.outlets.Trace();
        EXPECT_EQ(alone.control.LastRunOutcome(), served.control.LastRunOutcome());
        // Output folders are rewritten to /x/ so that traces differing only in that folder compare
        // equal.
        EXPECT_EQ(MessagesOf(alone.outlets.Trace(), "/alone/", "/x/"),
                  MessagesOf(served.outlets.Trace(), "/served/", "/x/"));
        EXPECT_EQ(alone.progress.Values().back(), served.progress.Values().back());
        if (c.result == 1) {
            const std::string expected = DecodedAudio(one.szOutputFile);
            EXPECT_FALSE(expected.empty());
            EXPECT_TRUE(expected == DecodedAudio(two.szOutputFile)) << "the audio differs";
        } else {
            // A failed served run leaves no output behind.
            EXPECT_FALSE(FileExists(two.szOutputFile));
        }
        // alone leaves no child after a run, so the single child is the served worker, including
        // after the failing cases.
        EXPECT_TRUE(EncoderChildren().size() == 1) << "one serving encoder";
        const std::vector<pid_t> now = EncoderChildren();
        workers.insert(workers.end(), now.begin(), now.end());
    }
    // Every recorded worker id must equal the first: no case may restart the worker.
    for (pid_t worker : workers) {
        EXPECT_EQ(workers.front(), worker) << "the worker was started again";
    }
    // Turned off, the engine keeps no encoder.
    served.control.SetEncoderWorker(false);
    // Turning the worker off ends it, and a later run leaves no encoder behind.
    EXPECT_TRUE(EncoderChildren().empty());
    ConvertRequest last = Request(TARGET_MP3, tone, m_dir.File("served/last"), 4.0);
    EXPECT_EQ(1, served.control.bDoConvert(&last)) << served.outlets.Trace();
    EXPECT_TRUE(EncoderChildren().empty());
}

TEST_F(EncoderWorkerTest, StopEndsTheRequestAndTheSameWorkerServesTheNext) {
    const std::string source = m_dir.File("long.wav");
    // 900 s of sound keeps the conversion running long enough to be stopped; 901 below is that
    // length plus one second.
    ASSERT_TRUE(MakeMedia(source, {"-f", "lavfi", "-i", "sine=duration=900", "-ar", "8000"}));
    const std::string tone = m_dir.File("tone.wav");
    ASSERT_TRUE(MakeMedia(tone, {"-f", "lavfi", "-i", "sine=duration=1"}));
    Engine engine(true);
    ConvertRequest request = Request(TARGET_MP3, source, m_dir.File("long"), 901.0);
    std::thread stopper = StopAfterFirstProgress(engine.progress, engine.control);
    EXPECT_EQ(1, engine.control.bDoConvert(&request));
    stopper.join();
    EXPECT_EQ(RunOutcome::Stopped, engine.control.LastRunOutcome());
    // A stopped run leaves no output file.
    EXPECT_FALSE(FileExists(request.szOutputFile));
    const std::vector<pid_t> before = EncoderChildren();
    ASSERT_EQ(1u, before.size());

    ConvertRequest next = Request(TARGET_MP3, tone, m_dir.File("next"), 2.0);
    EXPECT_EQ(1, engine.control.bDoConvert(&next)) << engine.outlets.Trace();
    EXPECT_EQ(RunOutcome::Converted, engine.control.LastRunOutcome());
    EXPECT_TRUE(FileExists(next.szOutputFile));
    // The same worker id serves the next request.
    EXPECT_EQ(before, EncoderChildren());
}

// The worker ends in the middle of a file, by a crash or killed: that file fails with the reason,
// and the next file gets a new worker.
TEST_F(EncoderWorkerTest, AWorkerThatDiesMidFileFailsThatFileAloneAndIsStartedAgain) {
    const std::string source = m_dir.File("long.wav");
    ASSERT_TRUE(MakeMedia(source, {"-f", "lavfi", "-i", "sine=duration=900", "-ar", "8000"}));
    const std::string tone = m_dir.File("tone.wav");
    ASSERT_TRUE(MakeMedia(tone, {"-f", "lavfi", "-i", "sine=duration=1"}));
    // A sanitized encoder would report the crash itself and end by SIGABRT instead.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // The sanitizer's own options are kept and only handle_segv=0 is added, so SIGSEGV ends the
    // worker with that signal.
    ScopedEnv crashAsItIs("ASAN_OPTIONS",
                          sanitizer ? std::string(sanitizer) + ":handle_segv=0" : "handle_segv=0");
    Engine engine(true);
    for (int signalNumber : {SIGKILL, SIGSEGV}) {
        SCOPED_TRACE(signalNumber);
        engine.outlets.Clear();
        ConvertRequest request = Request(TARGET_M4A, source, m_dir.File("long"), 901.0);
        // killed stays -1 unless the killer found exactly one worker to signal; the ASSERT below
        // requires it to be set.
        std::atomic<pid_t> killed{-1};
        // Counting before this pass lets the second pass wait for new progress rather than see the
        // first pass's values.
        const size_t progressBefore = engine.progress.Values().size();
        std::thread killer([&]() {
            // Waits at most 3000 × 5 ms = 15 s for this run's first progress, then signals the
            // worker while it is mid-file.
            for (int i = 0; i < 3000 && engine.progress.Values().size() == progressBefore; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            const std::vector<pid_t> workers = EncoderChildren();
            if (workers.size() == 1) {
                killed = workers.front();
                kill(workers.front(), signalNumber);
            }
        });
        EXPECT_EQ(0, engine.control.bDoConvert(&request));
        killer.join();
        ASSERT_NE(-1, killed.load());
        EXPECT_EQ(RunOutcome::Failed, engine.control.LastRunOutcome());
        // The message names the signal by number, e.g. 9 for SIGKILL on Linux.
        EXPECT_NE(std::string::npos, engine.outlets.Trace().find(
                                         "Conversion failed: the encoder was ended by signal " +
                                         std::to_string(signalNumber) + "\n"))
            << engine.outlets.Trace();
        // The failed file leaves no output.
        EXPECT_FALSE(FileExists(request.szOutputFile));

        ConvertRequest next = Request(TARGET_MP3, tone, m_dir.File("next"), 2.0);
        EXPECT_EQ(1, engine.control.bDoConvert(&next)) << engine.outlets.Trace();
        EXPECT_TRUE(FileExists(next.szOutputFile));
        const std::vector<pid_t> workers = EncoderChildren();
        ASSERT_EQ(1u, workers.size());
        // A new worker, with a new id, served the next file.
        EXPECT_NE(killed.load(), workers.front());
    }
}

} // namespace
