// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// acm.exe: the converter's encoder. Converts the audio of one input to WMA, MP3, AAC or M4A
// with progress lines on stdout, or prints the "-info" line of a media file. With "--serve" it
// takes such command lines one after another from stdin and answers each with its exit code.

#include "AcmConversion.h"
#include "AcmOptions.h"
#include "AvSupport.h"
#include "MediaInfo.h"
#include "ProgressReporter.h"
#include "QuitWatcher.h"
#include "RequestReader.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

int RunInfo(const CAcmOptions& options) {
    CMediaInfo info;
    std::string error;
    if (!info.Probe(options.m_input, error)) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        return kAcmFailureExitCode;
    }
    const std::string line = info.FormatLine();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    return 0;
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

// One command line: from the program's own arguments, or a request to a serving encoder (then
// `quitSource` passes the quit key on).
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
    return RunAcmConversion(options, STDOUT_FILENO, STDERR_FILENO, quitSource);
}

// Serves requests until the end of stdin, or until a termination signal stopped one. Each
// request runs as the command line would in a process of its own; nothing of it outlives it.
int Serve() {
    CRequestReader reader;
    std::string error;
    if (!reader.Start(STDIN_FILENO, error)) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        return kAcmFailureExitCode;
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
            return kAcmFailureExitCode;
        }
    }
    reader.Stop();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!FollowParent()) {
        return kAcmFailureExitCode;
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
    return RunRequest(args, nullptr);
}
