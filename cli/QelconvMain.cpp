// qelconv: converts files and folders from the command line with the window's batch driver,
// engine and encoder, several files side by side.
#include "AppPaths.h"
#include "CliOptions.h"
#include "ConversionJob.h"
#include "OutputRegistry.h"
#include "SignalWatcher.h"
#include "SourceQueue.h"
#include "StatusPrinter.h"
#include "SystemLogOutlet.h"
#include "TraceFileOutlet.h"
#include "TraceLog.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    CliOptions options;
    const int parsed = ParseCommandLine(argc, argv, options);
    if (parsed >= 0) {
        return parsed;
    }
    // Before any thread starts, so that every thread inherits the mask.
    SignalWatcher::BlockSignals();

    const AppPaths paths = AppPaths::ForThisProgram();
    OpenTraceAt(paths.traceFile);
    TraceFileOutlet traceOutlet;
    SystemLogOutlet eventLogOutlet;

    std::error_code error;
    std::filesystem::create_directories(options.outputDir, error);
    if (!std::filesystem::is_directory(options.outputDir, error)) {
        std::fprintf(stderr, "qelconv: cannot create the output folder %s\n",
                     options.outputDir.c_str());
        return 1;
    }

    OutputRegistry registry;
    for (const std::string& input : options.inputs) {
        if (!std::filesystem::is_directory(input, error)) {
            registry.AddInput(input);
        }
    }
    SourceQueue queue(options.inputs);
    StatusPrinter printer(stdout, isatty(STDOUT_FILENO) == 1);
    std::atomic<bool> stopping{false};
    JobShared shared{options,        queue,           registry,        printer, traceOutlet,
                     eventLogOutlet, paths.appFolder, paths.traceFile, stopping};

    const std::string scriptFolder =
        std::filesystem::path(paths.scriptFile).parent_path().string() + "/";
    std::vector<std::unique_ptr<ConversionJob>> jobs;
    for (int i = 0; i < options.jobs; ++i) {
        jobs.push_back(std::make_unique<ConversionJob>(i, shared,
                                                       scriptFolder + "qel-job-" +
                                                           std::to_string(getpid()) + "-" +
                                                           std::to_string(i + 1) + ".avs"));
    }

    SignalWatcher watcher([&] {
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
    CloseTrace();

    if (signal == SIGINT) {
        return 130;
    }
    if (signal == SIGTERM) {
        return 143;
    }
    return printer.FailedCount() > 0 ? 1 : 0;
}
