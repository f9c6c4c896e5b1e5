// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// How much a batch adds to the encoder's own work: 30 short files converted through the batch
// driver (with a host that shows nothing), against the same 30 conversions run straight with
// acm.exe one after another. Prints both times and their ratio; the target is at most 1.1.
//   batch_overhead_benchmark [files] [seconds per file]
#include "AppFolder.h"
#include "CBatchDriver.h"
#include "CEncoderCntl.h"
#include "ChildProcess.h"
#include "CompletionActions.h"
#include "EncoderCommandLine.h"
#include "EncoderSetup.h"
#include "TargetCodes.h"
#include "WindowsCommandLine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Answers every batch question at once, with the bit rate, sample rate and "To MP3" tab the direct
// run uses, and writes into the given folder.
class QuietHost : public BatchHost {
public:
    explicit QuietHost(std::string outputDir) : m_outputDir(std::move(outputDir)) {}
    void BeginBatch() override {}
    BatchOptions ReadOptions() override { return {"128", "44100", 1, 256, "To MP3", m_outputDir}; }
    // Every row is clipped from zero to m_end, which main sets past the tone's length, so the clip
    // never shortens a file.
    ClipTimes ReadClip(int) override { return {"00:00:00", m_end}; }
    bool RowTicked(int) override { return true; }
    void SelectRow(int) override {}
    void ShowProgress(int, int, const std::string&, const std::string&) override {}
    void ShowRowStatus(int, const std::string&) override {}
    // The closing "Encoding Finish!" box is expected; any other message goes to stderr so that a
    // failing batch shows.
    void ShowMessage(const std::string& text, const std::string&, MessageIcon) override {
        if (text != "Encoding Finish!") {
            std::fprintf(stderr, "message: %s\n", text.c_str());
        }
    }
    // Nothing runs after the batch, so only conversion time is measured.
    bool ShutdownChecked() override { return false; }
    bool OpenFolderChecked() override { return false; }
    std::string m_end = "00:00:00";

private:
    std::string m_outputDir;
};

class NoActions : public CompletionActions {
public:
    bool ShutdownComputer() override { return false; }
    bool OpenFolder(const std::string&) override { return false; }
};

// Throws away the engine's trace and event-log text, so that file writes do not add to either
// time.
class NullOutlets : public TraceOutlet, public EventLogOutlet {
public:
    int TraceWrite(const char*) override { return 0; }
    int ReportEventLog(int, int, const char*) override { return 1; }
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Runs argv as a child with its output sent to /dev/null and waits for it; true only for exit
// status 0.
bool Run(const std::vector<std::string>& argv) {
    int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ChildProcess child;
    int error = child.Start(argv, -1, quiet, quiet);
    close(quiet);
    if (error != 0) {
        return false;
    }
    child.Wait();
    return child.Status() == 0;
}

} // namespace

int main(int argc, char** argv) {
    // The engine writes the quit key to encoders that may have just exited.
    IgnoreBrokenPipes();
    const int files = argc > 1 ? std::atoi(argv[1]) : 30;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string appDir = GetAppFolder();
    // mkdtemp fills in the X's in place, so pattern then names the created folder.
    char pattern[] = "/tmp/qel-batch-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        return 1;
    }
    const fs::path dir = pattern;
    const std::string source = (dir / "tone.wav").string();
    // The tone is made once; each file of the batch is a copy of it.
    if (!Run({"/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i",
              "sine=frequency=440:duration=" + std::to_string(seconds), "-ac", "2", source})) {
        std::fprintf(stderr, "ffmpeg could not make the source\n");
        return 1;
    }

    NullOutlets outlets;
    CEncoderCntl engine({outlets, outlets});
    QuietHost host((dir / "batch").string());
    char end[32];
    // One second past the tone's length: 5 seconds gives "00:00:06".
    std::snprintf(end, sizeof end, "00:00:%02d", seconds + 1);
    host.m_end = end;
    NoActions actions;
    CBatchDriver driver(engine, host, actions, {(dir / "qel.avs").string(), "", "", {}});
    EncoderSetup setup{};
    // The progress callback reaches the driver through pUser; the setup is complete before bCreate
    // receives it.
    setup.bScriptEnabled = 1;
    setup.pfnProgress = CBatchDriver::OnProgress;
    setup.pUser = &driver;
    std::snprintf(setup.szAppDir, sizeof setup.szAppDir, "%s", appDir.c_str());
    engine.bCreate(&setup);

    std::vector<FileSlot> slots(static_cast<size_t>(files));
    for (int i = 0; i < files; ++i) {
        const std::string copy = (dir / ("tone" + std::to_string(i) + ".wav")).string();
        fs::copy_file(source, copy);
        engine.bGetMediaFileContent(copy.c_str(), &slots[static_cast<size_t>(i)].request);
        // The source name is written after the probe has filled the request.
        std::snprintf(slots[static_cast<size_t>(i)].request.szSourceFile, 1025, "%s", copy.c_str());
    }

    // The encoder alone (the same conversions, one after another) and the batch take turns, so
    // that a busy moment of the machine does not favour either; the best round of each counts.
    double direct = 1e9;
    double batch = 1e9;
    int result = 0;
    for (int round = 0; round < 3; ++round) {
        fs::remove_all(dir / "direct");
        fs::create_directory(dir / "direct");
        const auto directStart = Clock::now();
        for (int i = 0; i < files; ++i) {
            const std::string name = "tone" + std::to_string(i);
            // Starts from the probed request and sets what QuietHost hands the batch, so both runs
            // do the same work.
            ConvertRequest request = slots[static_cast<size_t>(i)].request;
            request.dBitrate = 128;
            request.dSampleRate = 44100;
            request.nChannels = 2;
            request.nVolume = 256;
            std::snprintf(request.szStartTime, sizeof request.szStartTime, "00:00:00");
            std::snprintf(request.szEndTime, sizeof request.szEndTime, "%s", end);
            std::snprintf(request.szOutputFile, sizeof request.szOutputFile, "%s",
                          (dir / "direct" / (name + ".mp3")).string().c_str());
            // Builds the command line the engine would run. Its result is not checked, so a failed
            // direct conversion shows only as a shorter time.
            Run(SplitCommandLine(BuildConvertCommandLine(
                request, appDir, (dir / (name + ".wav")).string(), *FindTarget(TARGET_MP3))));
        }
        direct = std::min(direct, Seconds(Clock::now() - directStart));

        fs::remove_all(dir / "batch");
        // Cleared each round, so the count below covers only the last batch.
        for (FileSlot& slot : slots) {
            slot.bDone = 0;
        }
        const auto batchStart = Clock::now();
        result = driver.RunBatch(slots.data(), files);
        batch = std::min(batch, Seconds(Clock::now() - batchStart));
    }

    // Counts rows of the last round; per FileSlot, bDone is also 1 for a row that failed in the
    // encoder.
    int converted = 0;
    for (const FileSlot& slot : slots) {
        converted += slot.bDone;
    }
    std::printf("%d files of %d s to MP3: encoder alone %.3f s, through the batch %.3f s, "
                "ratio %.3f (target <= 1.1); batch result %d, %d converted\n",
                files, seconds, direct, batch, batch / direct, result, converted);
    fs::remove_all(dir);
    // Exits 0 only when the last batch returned 1 and every row was run to an end.
    return result == 1 && converted == files ? 0 : 1;
}
