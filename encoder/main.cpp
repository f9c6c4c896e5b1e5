// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// acm.exe: the converter's encoder. Converts the audio of one input to WMA, MP3, AAC or M4A
// with progress lines on stdout, or prints the "-info" line of a media file. With "--serve" it
// takes such command lines one after another from stdin and answers each with its exit code.

#include "AcmOptions.h"
#include "AudioTranscoder.h"
#include "AvSupport.h"
#include "MediaInfo.h"
#include "ProgressReporter.h"
#include "QuitWatcher.h"
#include "RequestReader.h"
#include "TargetFormat.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFailureExitCode = 1;
constexpr int kProgressPeriodMs = 250;
// Retries with a higher bit rate stop here (the highest rate the window offers for WMA).
constexpr int64_t kRetryBitRateCeiling = 192000;

int RunInfo(const CAcmOptions& options) {
    CMediaInfo info;
    std::string error;
    if (!info.Probe(options.m_input, error)) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        return kFailureExitCode;
    }
    const std::string line = info.FormatLine();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    return 0;
}

int ExitCodeOf(CAudioTranscoder::Result result, const CAudioTranscoder& transcoder,
               CQuitWatcher& watcher, CProgressReporter& progress) {
    switch (result) {
    case CAudioTranscoder::Result::Done:
        return 0;
    case CAudioTranscoder::Result::Stopped:
        progress.PrintError("Conversion stopped.");
        return watcher.StopExitCode();
    case CAudioTranscoder::Result::Failed:
        break;
    }
    progress.PrintError("Error: " + transcoder.Error());
    return kFailureExitCode;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Passes the quit key read by a serving encoder on to one conversion's watcher while it runs.
class QuitRelay {
public:
    QuitRelay(CRequestReader* reader, CQuitWatcher& watcher) : m_reader(reader) {
        if (m_reader != nullptr) {
            m_reader->Attach(&watcher);
        }
    }
    ~QuitRelay() { Detach(); }
    QuitRelay(const QuitRelay&) = delete;
    QuitRelay& operator=(const QuitRelay&) = delete;
    void Detach() {
        if (m_reader != nullptr) {
            m_reader->Detach();
            m_reader = nullptr;
        }
    }

private:
    CRequestReader* m_reader;
};

// quitSource is the serving encoder's reader of stdin; without it the watcher reads stdin.
int RunConversion(const CAcmOptions& options, CRequestReader* quitSource) {
    CProgressReporter progress(STDOUT_FILENO, STDERR_FILENO);
    CQuitWatcher watcher;
    watcher.SetWatchInput(quitSource == nullptr);
    progress.SetStopCheck([&watcher]() { return watcher.StopRequested(); });
    std::string error;
    if (!watcher.Start([&progress]() { progress.Tick(); }, kProgressPeriodMs, error)) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        return kFailureExitCode;
    }
    QuitRelay relay(quitSource, watcher);
    CAcmOptions attempt = options;
    for (;;) {
        CAudioTranscoder transcoder(attempt, watcher, progress);
        const CAudioTranscoder::Result result = transcoder.Run();
        if (result == CAudioTranscoder::Result::Failed && transcoder.BitRateTooLow() &&
            attempt.m_bitRate < kRetryBitRateCeiling && IsRegularFile(options.m_input)) {
            // The encoder cannot take this audio at the asked rate: use the nearest rate that
            // it can take, as for any other setting it cannot take.
            const int64_t next = std::min(attempt.m_bitRate * 2, kRetryBitRateCeiling);
            progress.PrintLine("Warning: " + options.m_codec + " cannot encode this audio at " +
                               CTargetFormat::Kbit(attempt.m_bitRate) + "; using " +
                               CTargetFormat::Kbit(next));
            attempt.m_bitRate = next;
            progress.Update(0, 0.0);
            continue;
        }
        relay.Detach(); // before the watcher's pipe goes
        watcher.Stop();
        return ExitCodeOf(result, transcoder, watcher, progress);
    }
}

// An encoder whose engine is gone has nobody to report to and must not go on writing: it gets
// SIGTERM when its parent ends, which stops it the way the quit key does. The parent may have
// ended before this was asked for; then the encoder's parent is no longer the one that started it.
bool FollowParent() {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const char* expected = std::getenv(CAcmOptions::kParentPidVariable);
    if (expected == nullptr || *expected == '\0') {
        return true;
    }
    char* end = nullptr;
    const long pid = std::strtol(expected, &end, 10);
    return *end != '\0' || pid <= 0 || static_cast<long>(getppid()) == pid;
}

int RunRequest(const std::vector<std::string>& args, CRequestReader* quitSource) {
    CAcmOptions options;
    std::string error;
    if (!options.Parse(args, error)) {
        std::fprintf(stderr, "Error: %s\n%s", error.c_str(), CAcmOptions::Usage().c_str());
        return CAcmOptions::kUsageExitCode;
    }
    if (options.m_mode == CAcmOptions::Mode::Info) {
        av::SetLibraryLog(true);
        return RunInfo(options);
    }
    av::SetLibraryLog(false);
    return RunConversion(options, quitSource);
}

// Serves requests until the end of stdin, or until a termination signal stopped one. Each
// request runs as the command line would in a process of its own; nothing of it outlives it.
int Serve() {
    CRequestReader reader;
    std::string error;
    if (!reader.Start(STDIN_FILENO, error)) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        return kFailureExitCode;
    }
    CRequestReader::Request request;
    while (reader.Next(request)) {
        int exitCode = CAcmOptions::kUsageExitCode;
        if (!request.error.empty()) {
            std::fprintf(stderr, "Error: %s\n", request.error.c_str());
        } else {
            exitCode = RunRequest(request.args, &reader);
        }
        std::fflush(stdout);
        reader.Finished();
        // The answer comes after every line of the request, through the same pipe.
        const bool answered = CProgressReporter::Write(
            STDOUT_FILENO, CRequestReader::AnswerLine(request.id, exitCode), nullptr);
        if (!answered || CQuitWatcher::SignalArrived()) {
            // Nobody reads the answers any more, or a signal asked the encoder to end as a
            // one-shot encoder would.
            reader.Stop();
            return kFailureExitCode;
        }
    }
    reader.Stop();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!FollowParent()) {
        return kFailureExitCode;
    }
    // Nothing of the libraries may be printed before the "-info" line; a conversion shows their
    // errors only.
    av::SetLibraryLog(true);
    CQuitWatcher::InstallSignalHandlers();

    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == CAcmOptions::kAccessToken &&
        args[1] == CAcmOptions::kServeOption) {
        return Serve();
    }
    CAcmOptions options;
    std::string error;
    if (!options.Parse(args, error)) {
        std::fprintf(stderr, "Error: %s\n%s", error.c_str(), CAcmOptions::Usage().c_str());
        return CAcmOptions::kUsageExitCode;
    }
    if (options.m_mode == CAcmOptions::Mode::Info) {
        return RunInfo(options);
    }
    av::SetLibraryLog(false);
    return RunConversion(options, nullptr);
}
