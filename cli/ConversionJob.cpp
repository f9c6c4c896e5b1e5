// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ConversionJob.h"

#include "ConvertRequest.h"
#include "EncoderSetup.h"
#include "FolderImageCopier.h"
#include "OutputClaim.h"
#include "OutputRegistry.h"
#include "SignalWatcher.h"
#include "SourceQueue.h"
#include "StatusPrinter.h"
#include "TargetCodes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileConverter::Settings SettingsOf(const CliOptions& options) {
    FileConverter::Settings settings;
    settings.bitrate = std::strtod(options.bitrate.c_str(), nullptr);
    settings.sampleRate = std::strtod(options.sampleRate.c_str(), nullptr);
    settings.channels = options.channels;
    settings.volume = options.Volume();
    settings.targetCode = TargetCodeFromCaption(options.targetCaption.substr(0, 255).c_str());
    settings.outputDir = options.outputDir;
    return settings;
}

FileConverter::Existing ExistingOf(const std::string& choice) {
    if (choice == "update") {
        return FileConverter::Existing::Update;
    }
    if (choice == "overwrite") {
        return FileConverter::Existing::Overwrite;
    }
    if (choice == "rename") {
        return FileConverter::Existing::Rename;
    }
    return FileConverter::Existing::Skip;
}

} // namespace

ConversionJob::ConversionJob(int index, JobShared& shared, std::string scriptPath)
    : m_index(index), m_shared(shared), m_scriptPath(std::move(scriptPath)), m_trace(shared.trace),
      m_engine({m_trace, shared.eventLog}),
      m_converter(m_engine,
                  FileConverter::Config{
                      m_scriptPath, shared.tracePath, "",
                      [this](const std::string& file) { return m_shared.registry.Reserve(file); },
                      ExistingOf(shared.options.existing), nullptr,
                      [this](int percent) { m_shared.printer.Progress(m_index, percent); }}),
      m_settings(SettingsOf(shared.options)) {
    EncoderSetup setup{};
    setup.bScriptEnabled = 1;
    setup.pfnProgress = &FileConverter::OnProgress;
    setup.pUser = &m_converter;
    std::snprintf(setup.szAppDir, sizeof setup.szAppDir, "%s", shared.appFolder.c_str());
    // A process start per file to measure it is what small files cost most; the demuxers in
    // this process measure everything the encoder converts.
    m_engine.SetInProcessProbeOnly(true);
    m_engine.SetEncoderWorker(true); // likewise one encoder converts every file of this job
    m_engine.bCreate(&setup);
    m_engine.SetAlertHandler([this](const char* text) {
        m_shared.trace.TraceWrite((std::string("ERROR: ") + (text ? text : "") + "\n").c_str());
    });
}

ConversionJob::~ConversionJob() {
    Join();
    m_engine.bRelease();
    std::error_code error;
    std::filesystem::remove(m_scriptPath, error);
}

void ConversionJob::Start() {
    m_running = true;
    m_thread = std::thread([this] { Run(); });
}

void ConversionJob::Join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void ConversionJob::Stop() {
    if (m_busy) {
        // Also when the conversion has not started yet: the converter then starts none.
        m_converter.Stop();
    }
}

void ConversionJob::Run() {
    while (!m_shared.stopping) {
        std::optional<SourceItem> item = m_shared.queue.Next();
        if (!item) {
            break;
        }
        ConvertOne(item->path, item->subfolder);
    }
    m_running = false;
}

void ConversionJob::ConvertOne(const std::string& source, const std::string& subfolder) {
    StatusPrinter& printer = m_shared.printer;
    const std::string& tracePath = m_shared.tracePath;
    if (m_shared.registry.IsOutput(source)) {
        // A folder's walk may meet what this run wrote into it.
        printer.Skipped(m_index, source, "written by this run");
        return;
    }
    m_shared.registry.AddInput(source);
    printer.Started(m_index, source);
    if (source.size() > FileConverter::kMaxPathBytes) {
        // The request would carry it cut: another file's name.
        printer.Failed(m_index, source,
                       "the path is longer than " + std::to_string(FileConverter::kMaxPathBytes) +
                           " bytes, the longest path the converter takes",
                       tracePath);
        return;
    }

    struct stat info {};
    if (stat(source.c_str(), &info) != 0) {
        printer.Failed(m_index, source, std::string("cannot open: ") + std::strerror(errno),
                       tracePath);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        printer.Failed(m_index, source, "not a regular file", tracePath);
        return;
    }
    if (access(source.c_str(), R_OK) != 0) {
        printer.Failed(m_index, source, std::string("cannot read: ") + std::strerror(errno),
                       tracePath);
        return;
    }

    const std::string outputDir = OutputFolder(m_shared.options, subfolder);
    const std::string upToDate = AlreadyConverted(source, outputDir);
    if (!upToDate.empty()) {
        printer.Skipped(m_index, source, upToDate);
        if (m_shared.images) {
            m_shared.images->SourceDone(source, outputDir);
        }
        return;
    }

    m_trace.Reset();
    ConvertRequest request{};
    if (m_engine.bGetMediaFileContent(source.c_str(), &request) != 1) {
        if (m_shared.signals.StopArrived()) {
            // Ctrl+C reaches the probing encoder too: a stopped probe says nothing of the file.
            printer.Stopped(m_index);
            return;
        }
        const std::string error = m_trace.LastError();
        printer.Failed(m_index, source,
                       error.empty() ? "not a media file the encoder can read (unsupported codec "
                                       "or damaged file)"
                                     : error,
                       tracePath);
        return;
    }
    std::snprintf(request.szSourceFile, sizeof request.szSourceFile, "%s", source.c_str());
    if (request.bHasVideo == 1 || request.bUseScript == 1) {
        request.dDuration = request.dMediaDuration;
    }

    m_busy = true;
    if (m_shared.stopping) {
        m_busy = false;
        printer.Stopped(m_index);
        return;
    }
    FileConverter::Settings settings = m_settings;
    settings.outputDir = outputDir;
    // The clip options as given: an empty start or end is the file's own.
    const FileConverter::Outcome outcome = m_converter.Convert(
        request, settings, {m_shared.options.startTime, m_shared.options.endTime});
    m_busy = false;

    using Kind = FileConverter::Outcome::Kind;
    switch (outcome.kind) {
    case Kind::Converted:
        printer.Converted(m_index, source, outcome.output);
        if (m_shared.images) {
            m_shared.images->SourceDone(source, outputDir);
        }
        return;
    case Kind::Skipped:
        printer.Skipped(m_index, source, outcome.reason);
        if (m_shared.images) {
            m_shared.images->SourceDone(source, outputDir);
        }
        return;
    case Kind::Stopped:
        // The encoder kept its unfinished file out of the output's place, and the converter
        // gave up the name it had claimed.
        printer.Stopped(m_index);
        return;
    case Kind::Failed:
        break;
    }
    // A Ctrl+C may end the encoder before the stop does: a failure then is the stop.
    if (m_shared.signals.StopArrived()) {
        printer.Stopped(m_index);
        return;
    }
    std::string reason = m_trace.LastError();
    if (reason.empty()) {
        reason = outcome.message;
    }
    if (reason.empty()) {
        reason = "the encoder failed";
    }
    printer.Failed(m_index, source, reason, tracePath);
}

std::string ConversionJob::OutputFolder(const CliOptions& options, const std::string& subfolder) {
    return subfolder.empty() ? options.outputDir : options.outputDir + "/" + subfolder;
}

bool ConversionJob::OutputUpToDate(const CliOptions& options, const std::string& source,
                                   const std::string& outputDir) {
    const FileConverter::Existing policy = ExistingOf(options.existing);
    if (policy != FileConverter::Existing::Skip && policy != FileConverter::Existing::Update) {
        return false;
    }
    const TargetInfo* target =
        FindTarget(TargetCodeFromCaption(options.targetCaption.substr(0, 255).c_str()));
    if (!target) {
        return false;
    }
    // The name the converter tries first; anything less plain (a name this run took, a source,
    // a claim in progress, a dead run's placeholder) is left to the converter, which probes and
    // decides as for any file.
    const std::string file =
        outputDir + "/" + FileConverter::BaseName(source) + target->szExtension;
    if (file.size() > FileConverter::kMaxPathBytes) {
        return false;
    }
    struct stat info {};
    if (lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
        return false;
    }
    return policy == FileConverter::Existing::Skip || !FileConverter::ModifiedAfter(source, file);
}

std::string ConversionJob::AlreadyConverted(const std::string& source,
                                            const std::string& outputDir) {
    if (!OutputUpToDate(m_shared.options, source, outputDir)) {
        return "";
    }
    const TargetInfo* target = FindTarget(m_settings.targetCode);
    const std::string file =
        outputDir + "/" + FileConverter::BaseName(source) + target->szExtension;
    const bool newerSource = FileConverter::ModifiedAfter(source, file);
    std::string error;
    OutputClaim claim;
    if (claim.Take(file, false, error) != OutputClaim::State::Existing) {
        return "";
    }
    // Claimed for this source as the converter would: another source of this run with the same
    // name moves on to "name (2)".
    if (!m_shared.registry.Reserve(file)) {
        return "";
    }
    return file + (newerSource ? " already exists" : " is up to date");
}
