// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// qelconv: converts files and folders from the command line with the window's converter of a
// file, engine and encoder, several files side by side.
#include "AppPaths.h"
#include "ChildProcess.h"
#include "CliOptions.h"
#include "ConversionJob.h"
#include "DryRun.h"
#include "FolderImageCopier.h"
#include "OutputRegistry.h"
#include "RunTrace.h"
#include "SignalWatcher.h"
#include "SourceQueue.h"
#include "StatusPrinter.h"
#include "SystemLogOutlet.h"
#include "TerminalText.h"
#include "TraceLog.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A descriptor 0, 1 or 2 that the caller closed would be the next file opened: the trace would
// take standard output and the status lines would land in it. /dev/null takes their place.
void OpenStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd) {
                dup2(opened, fd);
                close(opened);
            }
        }
    }
}

// The exit code after a stop signal: 128 + the signal, as a shell reports it.
int ExitCodeAfter(int signal) {
    return 128 + signal;
}

} // namespace

int main(int argc, char** argv) {
    OpenStandardDescriptors();
    CliOptions options;
    const int parsed = ParseCommandLine(argc, argv, options);
    if (parsed >= 0) {
        return parsed;
    }
    std::vector<std::string> listed;
    if (!options.filesFrom.empty()) {
        std::string why;
        if (!ReadNameList(options.filesFrom, options.nullSeparated, listed, why)) {
            std::fprintf(stderr, "qelconv: cannot read the list %s: %s\n",
                         TerminalText(options.filesFrom).c_str(), why.c_str());
            return 1;
        }
    }
    std::error_code error;
    if (options.dryRun) {
        // Reads the file system only: no output folder made, no trace, no encoder started.
        StatusPrinter printer(stdout, false, stderr, options.quiet);
        WalkReports reports;
        reports.problem = [&printer](const std::string& text) { printer.Problem(text); };
        SourceQueue queue(options.inputs, options.outputDir, reports);
        queue.AddListed(std::move(listed));
        DryRun dryRun(options);
        FolderImageCopier images(
            {[](const std::string& from, const std::string& to) {
                 std::printf("%s\n", TerminalText("would copy " + from + " -> " + to).c_str());
             },
             [](const std::string& from, const std::string& to) {
                 std::printf("%s\n", TerminalText("would skip " + from + " -> " + to +
                                                  ": it already exists")
                                         .c_str());
             },
             [&printer](const std::string& text) { printer.Problem(text); }},
            true);
        while (std::optional<SourceItem> item = queue.Next()) {
            // A file the conversion would fail on: said on standard error, as the run would.
            struct stat info {};
            if (stat(item->path.c_str(), &info) != 0) {
                printer.Problem("would fail " + item->path +
                                ": cannot open: " + std::strerror(errno));
                continue;
            }
            if (!S_ISREG(info.st_mode)) {
                printer.Problem("would fail " + item->path + ": not a regular file");
                continue;
            }
            std::printf("%s\n", TerminalText(dryRun.Describe(item->path, item->subfolder)).c_str());
            if (options.copyImages) {
                images.SourceDone(item->path, item->subfolder.empty()
                                                  ? options.outputDir
                                                  : options.outputDir + "/" + item->subfolder);
            }
            std::fflush(stdout);
        }
        std::fflush(stdout);
        if (queue.HandedOut() == 0 && printer.FailedCount() == 0) {
            std::fprintf(stderr, "qelconv: found nothing to convert (no audio, or video with "
                                 "sound, in the files and folders given)\n");
            return 1;
        }
        return printer.FailedCount() > 0 ? 1 : 0;
    }
    // Before any thread starts, so that every thread inherits the mask.
    SignalWatcher::BlockSignals();
    // The quit key may reach an encoder that has just exited. Only a conversion run: a dry run
    // piped into a reader that stops early ends quietly, as a listing should.
    IgnoreBrokenPipes();

    std::filesystem::create_directories(options.outputDir, error);
    if (!error && !std::filesystem::is_directory(options.outputDir, error) && !error) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        std::fprintf(stderr, "qelconv: cannot create the output folder %s: %s\n",
                     TerminalText(options.outputDir).c_str(), error.message().c_str());
        return 1;
    }

    const AppPaths paths = AppPaths::ForThisProgram();
    // Each run keeps its own trace in the state folder, where the window keeps "qel.dbg".
    RunTrace trace(paths.traceFile.substr(0, paths.traceFile.size() - strlen(kTraceFileName)));
    SystemLogOutlet eventLogOutlet;

    OutputRegistry registry;
    registry.SetOutputFolder(options.outputDir);
    std::vector<std::string> everyInput = options.inputs;
    everyInput.insert(everyInput.end(), listed.begin(), listed.end());
    for (const std::string& input : everyInput) {
        if (std::filesystem::is_directory(input, error)) {
            registry.AddInputFolder(input);
        } else {
            registry.AddInput(input);
        }
    }
    StatusPrinter printer(stdout, StatusPrinter::WantsLiveStatus(stderr), stderr, options.quiet);
    if (options.verbose) {
        trace.SetEcho([&printer](const std::string& text) { printer.Note(text); });
    }
    WalkReports reports;
    reports.problem = [&printer](const std::string& text) { printer.Problem(text); };
    reports.skipped = [&printer](const std::string& path, const std::string& reason) {
        printer.Skipped(-1, path, reason);
    };
    SourceQueue queue(options.inputs, options.outputDir, reports);
    queue.AddListed(std::move(listed));
    // What is converted already is not read again, not even to see whether it holds sound.
    queue.SetUpToDate([&options](const SourceItem& item) {
        return ConversionJob::OutputUpToDate(options, item.path,
                                             ConversionJob::OutputFolder(options, item.subfolder));
    });
    std::atomic<bool> stopping{false};
    SignalWatcher watcher;
    JobShared shared{options,        queue,           registry,     printer,  trace,
                     eventLogOutlet, paths.appFolder, trace.Path(), stopping, watcher};
    FolderImageCopier images({[&printer](const std::string& from, const std::string& to) {
                                  printer.Result("copied " + from + " -> " + to);
                              },
                              [&printer](const std::string& from, const std::string& to) {
                                  printer.Result("skipped " + from + ": " + to + " already exists");
                              },
                              [&printer](const std::string& text) { printer.Problem(text); }});
    if (options.copyImages) {
        shared.images = &images;
    }

    const std::string scriptFolder =
        std::filesystem::path(paths.scriptFile).parent_path().string() + "/";
    std::vector<std::unique_ptr<ConversionJob>> jobs;
    for (int i = 0; i < options.jobs; ++i) {
        jobs.push_back(std::make_unique<ConversionJob>(i, shared,
                                                       scriptFolder + "qel-job-" +
                                                           std::to_string(getpid()) + "-" +
                                                           std::to_string(i + 1) + ".avs"));
    }

    watcher.Start([&] {
        stopping = true;
        for (auto& job : jobs) {
            job->Stop();
        }
    });
    for (auto& job : jobs) {
        job->Start();
    }
    for (auto& job : jobs) {
        job->Join();
    }
    watcher.Finish();
    const int signal = watcher.Signal();
    printer.Finish(signal != 0);
    jobs.clear();

    if (signal != 0) {
        return ExitCodeAfter(signal);
    }
    if (queue.HandedOut() == 0 && printer.FailedCount() == 0) {
        std::fprintf(stderr, "qelconv: found nothing to convert (no audio, or video with sound, in "
                             "the files and folders given)\n");
        return 1;
    }
    return printer.FailedCount() > 0 ? 1 : 0;
}
