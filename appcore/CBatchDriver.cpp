// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CBatchDriver.h"

#include "CEncoderCntl.h"
#include "CompletionActions.h"
#include "FailureReasonOutlet.h"
#include "OutputClaim.h"
#include "TargetCodes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

template <size_t N> void CopyText(char (&field)[N], const std::string& text) {
    std::snprintf(field, N, "%s", text.c_str());
}

// The same file whatever way the path spells it; the path itself when it cannot be resolved.
std::string Canonical(const std::string& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    return error ? fs::path(path).lexically_normal().string() : resolved.string();
}

// What identifies one version of a file: a file the encoder writes anew is a new file.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
};

FileIdentity IdentityOf(const std::string& path) {
    FileIdentity identity;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        identity.exists = true;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
        identity.modified = info.st_mtim;
    }
    return identity;
}

bool SameVersion(const FileIdentity& a, const FileIdentity& b) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

// A non-empty regular file.
bool HoldsOutput(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

} // namespace

bool CBatchDriver::ModifiedAfter(const std::string& a, const std::string& b) {
    struct stat aInfo {};
    struct stat bInfo {};
    return stat(a.c_str(), &aInfo) == 0 && stat(b.c_str(), &bInfo) == 0 &&
           (aInfo.st_mtim.tv_sec > bInfo.st_mtim.tv_sec ||
            (aInfo.st_mtim.tv_sec == bInfo.st_mtim.tv_sec &&
             aInfo.st_mtim.tv_nsec > bInfo.st_mtim.tv_nsec));
}

CBatchDriver::CBatchDriver(CEncoderCntl& engine, BatchHost& host, CompletionActions& actions,
                           Config config)
    : m_engine(engine), m_host(host), m_actions(actions), m_config(std::move(config)) {}

void CBatchDriver::OnProgress(int percent, void* user) {
    auto* driver = static_cast<CBatchDriver*>(user);
    if (!driver) {
        return;
    }
    char caption[256];
    std::snprintf(caption, sizeof caption, "Encoding %ld percent complete..",
                  static_cast<long>(percent));
    driver->m_host.ShowProgress(driver->m_nCurRow, percent, caption,
                                percent < 100 ? "Encoding..." : "Complete");
}

std::string CBatchDriver::FailureMessage(const std::string& reason) const {
    std::string message = "Convert fail! Please send the trace file \"" + m_config.tracePath +
                          "\" to " + m_config.supportEmail;
    if (!reason.empty()) {
        message += "\nReason: " + reason;
    }
    return message;
}

void CBatchDriver::ReportFailedRow(int row, const std::string& reason) {
    m_host.ShowRowStatus(row, "Failed");
    m_host.ShowMessage(FailureMessage(reason), "Error", MessageIcon::Stop);
}

std::string CBatchDriver::BaseName(const std::string& sourcePath) {
    // Only "/" separates folders here: a backslash is part of a name. The last extension goes,
    // so that titles with dots ("01. Intro.mp3") keep every word.
    const size_t slash = sourcePath.rfind('/');
    const std::string name = slash == std::string::npos ? sourcePath : sourcePath.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

int CBatchDriver::MakeOutputFolder(const std::string& path) {
    std::string folder = path;
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) {
        folder.pop_back();
    }
    if (folder.empty()) {
        return -1;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    return !error && fs::is_directory(folder, error) ? 0 : -1;
}

CBatchDriver::OutputChoice CBatchDriver::ClaimOutput(const FileSlot* slots, int nRows,
                                                     const std::string& source,
                                                     const std::string& outputDir,
                                                     const char* extension,
                                                     OutputClaim& claim) const {
    using Kind = OutputChoice::Kind;
    std::set<std::string> taken = m_written;
    for (int row = 0; row < nRows; ++row) {
        taken.insert(Canonical(slots[row].request.szSourceFile));
    }
    const Existing policy = m_config.existing;
    const bool renames = policy == Existing::Replace || policy == Existing::Rename;
    // The separator is added even after a folder that ends in one; the doubled one is harmless.
    const std::string stem = outputDir + "/" + BaseName(source);
    std::string candidate = stem;
    for (int number = 2;; candidate = stem + " (" + std::to_string(number++) + ")") {
        const std::string file = candidate + extension;
        if (file.size() > kMaxPathBytes) {
            return {Kind::Refuse, "",
                    "The output path \"" + file + "\" is longer than " +
                        std::to_string(kMaxPathBytes) +
                        " bytes, the longest path the converter takes; choose a shorter output "
                        "folder."};
        }
        const std::string canonical = Canonical(file);
        if (taken.count(canonical) != 0 ||
            (m_config.reserveOutput && !m_config.reserveOutput(canonical))) {
            continue;
        }
        std::string error;
        const bool replaces = policy == Existing::Replace || policy == Existing::Overwrite;
        OutputClaim::State state = claim.Take(file, replaces, error);
        if (state == OutputClaim::State::Existing && policy == Existing::Update) {
            if (!ModifiedAfter(source, file)) {
                return {Kind::Skip, "", file + " is up to date"};
            }
            state = claim.Take(file, true, error);
        }
        switch (state) {
        case OutputClaim::State::Taken:
            return {Kind::Convert, candidate, ""};
        case OutputClaim::State::Existing: {
            if (policy == Existing::Rename) {
                continue;
            }
            return {Kind::Skip, "",
                    file + (ModifiedAfter(source, file) ? " already exists" : " is up to date")};
        }
        case OutputClaim::State::Busy:
            if (renames) {
                continue;
            }
            return {Kind::Skip, "", "another process is converting into " + file};
        case OutputClaim::State::NotAFile:
            if (renames) {
                continue;
            }
            if (policy == Existing::Skip) {
                return {Kind::Skip, "", file + " already exists and is not a regular file"};
            }
            return {Kind::Refuse, "",
                    "The output path \"" + file +
                        "\" is not a regular file; refusing to replace it."};
        case OutputClaim::State::Error:
            // The encoder meets the same trouble (a folder it cannot write, say) and reports it
            // the way every failed conversion is reported.
            return {Kind::Convert, candidate, ""};
        }
    }
}

int CBatchDriver::RunBatch(FileSlot* slots, int nRows) {
    // A Stop that came as the batch before was ending is no stop of this one: it would end this
    // batch before its first row and leave it for finished.
    m_bStopRequested = 0;
    m_host.BeginBatch();
    m_bEncoding = 1;
    m_written.clear();
    int result = 1;
    bool stopped = false;
    for (int row = 0; row < nRows; ++row) {
        m_nCurRow = row;
        FileSlot& slot = slots[row];
        if (slot.bDone == 1) {
            continue;
        }
        // The user unticks a row to leave it out; converting it anyway could replace an output
        // the user meant to keep.
        if (!m_host.RowTicked(row)) {
            continue;
        }
        m_host.SelectRow(row);

        ConvertRequest& request = slot.request;
        const std::string source = request.szSourceFile;
        if (source.size() > kMaxPathBytes) {
            // A longer path was cut to fit the request: never convert another file's name.
            m_host.ShowMessage("The source path \"" + source + "...\" is longer than " +
                                   std::to_string(kMaxPathBytes) +
                                   " bytes, the longest path the converter takes.",
                               "Error", MessageIcon::Stop);
            result = 0;
            break;
        }
        struct stat info {};
        if (stat(source.c_str(), &info) != 0) {
            m_host.ShowMessage(source + " not exist!", "Error", MessageIcon::None);
            result = 0;
            break;
        }

        // Read now, so that changes made during a batch apply to the rows not yet started.
        BatchOptions options = m_host.ReadOptions();
        request.dBitrate = std::strtod(options.bitrateText.c_str(), nullptr);
        request.dSampleRate = std::strtod(options.sampleRateText.c_str(), nullptr);
        request.nChannels = options.channelIndex + 1;
        request.nVolume = options.volume;
        CopyText(request.szStartTime, m_host.CellText(row, 3));
        CopyText(request.szEndTime, m_host.CellText(row, 4));

        const int code = TargetCodeFromCaption(options.targetCaption.substr(0, 255).c_str());
        const TargetInfo* target = FindTarget(code);
        if (!target) {
            m_host.ShowMessage("Sorry,this program encounter a error,Please restart it again!",
                               "Error", MessageIcon::Stop);
            result = 0;
            break;
        }
        request.nTargetType = code;
        request.bHasVideo = 0;
        CopyText(request.szScriptFile, m_config.scriptPath);
        MakeOutputFolder(options.outputDir);
        // Held until the row ends, however it ends: a placeholder the encoder did not replace
        // goes with it.
        OutputClaim claim;
        const OutputChoice choice =
            ClaimOutput(slots, nRows, source, options.outputDir, target->szExtension, claim);
        if (choice.kind == OutputChoice::Kind::Refuse) {
            // Not done: once the user has chosen another folder the next batch converts it.
            m_host.ShowRowStatus(row, "Failed");
            m_host.ShowMessage(choice.text, "Error", MessageIcon::Stop);
            result = 0;
            break;
        }
        if (choice.kind == OutputChoice::Kind::Skip) {
            slot.bDone = 1;
            if (m_config.onSkipped) {
                m_config.onSkipped(row, choice.text);
            }
            continue;
        }
        const std::string& output = choice.path;
        CopyText(request.szOutputFile, output);
        const std::string outputFile = output + target->szExtension;
        const FileIdentity before = IdentityOf(outputFile);

        if (m_bStopRequested) {
            // Stop came between two conversions: no further one is started.
            stopped = true;
            break;
        }
        if (m_config.reasons) {
            m_config.reasons->BeginConversion();
        }
        int converted = m_engine.bDoConvert(&request);
        stopped = m_bStopRequested != 0 || m_engine.LastRunOutcome() == RunOutcome::Stopped;
        if (stopped) {
            // A stopped row is not done, whatever the encoder managed, failure included: it is
            // converted again, from the start, by the next batch.
            m_host.ShowRowStatus(row, "Ready");
            break;
        }
        // A failed row stays not done: once the user has mended the cause (another folder, say)
        // the next batch converts it again instead of passing over it.
        const std::string reason = m_config.reasons ? m_config.reasons->Reason() : std::string();
        if (converted != 1) {
            ReportFailedRow(row, reason);
            result = 0;
            break;
        }
        // Only a file this run wrote counts: one left by an earlier run must not pass for it.
        if (!HoldsOutput(outputFile) || SameVersion(before, IdentityOf(outputFile))) {
            ReportFailedRow(row, reason.empty() && m_config.reasons
                                     ? "the encoder wrote no output file \"" + outputFile + "\""
                                     : reason);
            result = 0;
            break;
        }
        slot.bDone = 1;
        m_written.insert(Canonical(outputFile));
    }
    // A stopped batch is no finished one: no finish message, no folder, never a power-off.
    if (result == 1 && !stopped) {
        RunCompletionActions(m_host.ReadOptions().outputDir);
    }
    m_bStopRequested = 0;
    m_bEncoding = 0;
    return result;
}

void CBatchDriver::RunCompletionActions(const std::string& outputDir) {
    if (m_host.ShutdownChecked()) {
        m_actions.ShutdownComputer();
        return;
    }
    m_host.ShowMessage("Encoding Finish!", "", MessageIcon::Information);
    if (m_host.OpenFolderChecked()) {
        m_actions.OpenFolder(outputDir);
    }
}

bool CBatchDriver::Stop() {
    if (m_bEncoding != 1) {
        return false;
    }
    m_engine.bStop();
    m_bStopRequested = 1;
    m_bEncoding = 0;
    return true;
}
