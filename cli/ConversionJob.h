// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "CEncoderCntl.h"
#include "CliOptions.h"
#include "ErrorTraceOutlet.h"
#include "FileConverter.h"

#include <atomic>
#include <string>
#include <thread>

class EventLogOutlet;
class FolderImageCopier;
class OutputRegistry;
class SignalWatcher;
class SourceQueue;
class StatusPrinter;

/// What every job of a run shares.
struct JobShared {
    const CliOptions& options;
    SourceQueue& queue;
    OutputRegistry& registry;
    StatusPrinter& printer;
    TraceOutlet& trace;
    EventLogOutlet& eventLog;
    std::string appFolder; // ends in the separator
    std::string tracePath; // named by failure lines
    std::atomic<bool>& stopping;
    SignalWatcher& signals;
    FolderImageCopier* images = nullptr; // with --copy-images: told of each output in place
};

/// One conversion lane: a thread with its own engine, converter and input script, taking files
/// from the shared queue and converting them one at a time.
class ConversionJob {
public:
    ConversionJob(int index, JobShared& shared, std::string scriptPath);
    ~ConversionJob();
    ConversionJob(const ConversionJob&) = delete;
    ConversionJob& operator=(const ConversionJob&) = delete;

    void Start();
    void Join();
    /// Ends the running conversion as Stop does (any thread); harmless when none runs.
    void Stop();
    /// True while the thread has not finished.
    bool Running() const { return m_running; }

    /// The folder a source's output goes to: the output folder, or `subfolder` below it.
    static std::string OutputFolder(const CliOptions& options, const std::string& subfolder);
    /// True when the first name `source`'s output would take holds a finished output that the
    /// skip or update choice leaves alone: the file needs neither a probe nor an encoder. A
    /// look at the output alone; the job still claims the name before it skips the file.
    static bool OutputUpToDate(const CliOptions& options, const std::string& source,
                               const std::string& outputDir);

private:
    void Run();
    void ConvertOne(const std::string& source, const std::string& subfolder);
    /// Why `source` needs no conversion, decided from its first output name alone under the
    /// skip and update choices (nothing probed, no encoder started); empty when the converter
    /// must decide.
    std::string AlreadyConverted(const std::string& source, const std::string& outputDir);

    int m_index;
    JobShared& m_shared;
    std::string m_scriptPath;
    ErrorTraceOutlet m_trace;
    CEncoderCntl m_engine;
    FileConverter m_converter;
    FileConverter::Settings m_settings;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};
