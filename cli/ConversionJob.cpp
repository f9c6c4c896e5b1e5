// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ConversionJob.h"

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
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

BatchOptions OptionsOf(const CliOptions& options) {
    BatchOptions batch;
    batch.bitrateText = options.bitrate;
    batch.sampleRateText = options.sampleRate;
    batch.channelIndex = options.channels - 1;
    batch.volume = options.Volume();
    batch.targetCaption = options.targetCaption;
    batch.outputDir = options.outputDir;
    return batch;
}

CBatchDriver::Existing ExistingOf(const std::string& choice) {
    if (choice == "update") {
        return CBatchDriver::Existing::Update;
    }
    if (choice == "overwrite") {
        return CBatchDriver::Existing::Overwrite;
    }
    if (choice == "rename") {
        return CBatchDriver::Existing::Rename;
    }
    return CBatchDriver::Existing::Skip;
}

} // namespace

ConversionJob::ConversionJob(int index, JobShared& shared, std::string scriptPath)
    : m_index(index), m_shared(shared), m_scriptPath(std::move(scriptPath)), m_trace(shared.trace),
      m_engine({m_trace, shared.eventLog}),
      m_host(OptionsOf(shared.options), shared.options.startTime, shared.options.endTime,
             [this](int percent) { m_shared.printer.Progress(m_index, percent); }),
      m_driver(m_engine, m_host, m_actions,
               CBatchDriver::Config{
                   m_scriptPath, shared.tracePath, "",
                   [this](const std::string& file) { return m_shared.registry.Reserve(file); },
                   ExistingOf(shared.options.existing),
                   [this](int, const std::string& reason) { m_skipReason = reason; }}) {
    EncoderSetup setup{};
    setup.bScriptEnabled = 1;
    setup.pfnProgress = &CBatchDriver::OnProgress;
    setup.pUser = &m_driver;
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
        if (!m_driver.Stop()) {
            m_engine.bStop();
        }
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
    if (source.size() > CBatchDriver::kMaxPathBytes) {
        // The request would carry it cut: another file's name.
        printer.Failed(m_index, source,
                       "the path is longer than " + std::to_string(CBatchDriver::kMaxPathBytes) +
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

    const std::string outputDir = subfolder.empty() ? m_shared.options.outputDir
                                                    : m_shared.options.outputDir + "/" + subfolder;
    const std::string upToDate = AlreadyConverted(source, outputDir);
    if (!upToDate.empty()) {
        printer.Skipped(m_index, source, upToDate);
        if (m_shared.images) {
            m_shared.images->SourceDone(source, outputDir);
        }
        return;
    }

    m_trace.Reset();
    FileSlot slot{};
    if (m_engine.bGetMediaFileContent(source.c_str(), &slot.request) != 1) {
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
    ConvertRequest& request = slot.request;
    std::snprintf(request.szSourceFile, sizeof request.szSourceFile, "%s", source.c_str());
    if (request.bHasVideo == 1 || request.bUseScript == 1) {
        request.dDuration = request.dMediaDuration;
    }
    m_host.BeginFile(outputDir, request.dDuration);

    m_skipReason.clear();
    m_busy = true;
    if (m_shared.stopping) {
        m_busy = false;
        printer.Stopped(m_index);
        return;
    }
    const int result = m_driver.RunBatch(&slot, 1);
    m_busy = false;

    const TargetInfo* target = FindTarget(request.nTargetType);
    // The engine gives the output its extension; the driver chose the name without it.
    std::string output = request.szOutputFile;
    const std::string extension = target ? target->szExtension : "";
    if (output.size() < extension.size() ||
        output.compare(output.size() - extension.size(), extension.size(), extension) != 0) {
        output += extension;
    }
    if (result == 1 && !m_skipReason.empty()) {
        printer.Skipped(m_index, source, m_skipReason);
        if (m_shared.images) {
            m_shared.images->SourceDone(source, outputDir);
        }
        return;
    }
    if (result == 1 && slot.bDone == 1) {
        printer.Converted(m_index, source, output);
        if (m_shared.images) {
            m_shared.images->SourceDone(source, outputDir);
        }
        return;
    }
    // A Ctrl+C may end the encoder before the stop does: a failure then is the stop.
    if (result == 1 || m_shared.signals.StopArrived()) {
        // Stopped: the encoder kept its unfinished file out of the output's place, and the
        // driver gave up the name it had claimed.
        printer.Stopped(m_index);
        return;
    }
    std::string reason = m_trace.LastError();
    if (reason.empty()) {
        reason = m_host.LastError();
    }
    if (reason.empty()) {
        reason = "the encoder failed";
    }
    printer.Failed(m_index, source, reason, tracePath);
}

std::string ConversionJob::AlreadyConverted(const std::string& source,
                                            const std::string& outputDir) {
    const CBatchDriver::Existing policy = ExistingOf(m_shared.options.existing);
    if (policy != CBatchDriver::Existing::Skip && policy != CBatchDriver::Existing::Update) {
        return "";
    }
    const TargetInfo* target =
        FindTarget(TargetCodeFromCaption(m_shared.options.targetCaption.substr(0, 255).c_str()));
    if (!target) {
        return "";
    }
    // The name the driver tries first; anything less plain (a name this run took, a source, a
    // claim in progress, a dead run's placeholder) is left to the driver, which probes and
    // decides as for any file.
    const std::string file = outputDir + "/" + CBatchDriver::BaseName(source) + target->szExtension;
    if (file.size() > CBatchDriver::kMaxPathBytes) {
        return "";
    }
    struct stat info {};
    if (lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
        return "";
    }
    const bool newerSource = CBatchDriver::ModifiedAfter(source, file);
    if (policy == CBatchDriver::Existing::Update && newerSource) {
        return "";
    }
    std::string error;
    OutputClaim claim;
    if (claim.Take(file, false, error) != OutputClaim::State::Existing) {
        return "";
    }
    // Claimed for this source as the driver would: another source of this run with the same
    // name moves on to "name (2)".
    if (!m_shared.registry.Reserve(file)) {
        return "";
    }
    return file + (newerSource ? " already exists" : " is up to date");
}
