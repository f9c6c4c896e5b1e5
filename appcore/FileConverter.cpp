// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "FileConverter.h"

#include "CEncoderCntl.h"
#include "ConvertRequest.h"
#include "FailureReasonOutlet.h"
#include "OutputClaim.h"
#include "TargetCodes.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Runs one conversion from start to finish for the window's batch or the command line. Convert
// checks the source path, fills the request from the settings, clip and target, picks and claims
// an output name through ClaimOutput, runs the engine, and then decides the outcome. Output names
// are compared as canonical paths against the batch's sources and against m_written, the outputs
// finished since BeginBatch, so an output never lands on a source or on an earlier output. A file
// identity taken before the run and again after it shows whether the engine wrote the output in
// this run. m_stopRequested, set by Stop, is checked both before and after the engine runs.
template <size_t N> void CopyText(char (&field)[N], const std::string& text) {
    // snprintf with size N cuts the text to at most N-1 bytes and NUL-terminates the fixed field.
    std::snprintf(field, N, "%s", text.c_str());
}

// The same file whatever way the path spells it; the path itself when it cannot be resolved.
std::string Canonical(const std::string& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    // On error the path is still normalised lexically, so "out/./a.mp3" and "out/a.mp3" still
    // compare equal.
    return error ? fs::path(path).lexically_normal().string() : resolved.string();
}

// What identifies one version of a file: a file the encoder writes anew is a new file.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    // Kept to the nanosecond: a file rewritten in place keeps its device and inode, so only the
    // time tells its versions apart.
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
    // Two missing files are never the same version, so an output that was absent before and is
    // present after always counts as new.
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

// A non-empty regular file.
bool HoldsOutput(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

} // namespace

FileConverter::FileConverter(CEncoderCntl& engine, Config config)
    : m_engine(engine), m_config(std::move(config)) {}

void FileConverter::OnProgress(int percent, void* user) {
    auto* converter = static_cast<FileConverter*>(user);
    // With a null user or no onProgress set, the value is dropped.
    if (converter && converter->m_config.onProgress) {
        converter->m_config.onProgress(percent);
    }
}

bool FileConverter::ModifiedAfter(const std::string& a, const std::string& b) {
    struct stat aInfo {};
    struct stat bInfo {};
    // Compares seconds first, then nanoseconds on a tie: a at 10.5 s and b at 10.2 s gives true;
    // equal times give false.
    return stat(a.c_str(), &aInfo) == 0 && stat(b.c_str(), &bInfo) == 0 &&
           (aInfo.st_mtim.tv_sec > bInfo.st_mtim.tv_sec ||
            (aInfo.st_mtim.tv_sec == bInfo.st_mtim.tv_sec &&
             aInfo.st_mtim.tv_nsec > bInfo.st_mtim.tv_nsec));
}

std::string FileConverter::BaseName(const std::string& sourcePath) {
    // Only "/" separates folders here: a backslash is part of a name. The last extension goes,
    // so that titles with dots ("01. Intro.mp3") keep every word.
    const size_t slash = sourcePath.rfind('/');
    const std::string name = slash == std::string::npos ? sourcePath : sourcePath.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // dot == 0 keeps ".hidden" whole; "/m/01. Intro.mp3" gives "01. Intro", and "a.tar.gz" gives
    // "a.tar".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

int FileConverter::MakeOutputFolder(const std::string& path) {
    std::string folder = path;
    // One trailing separator is dropped, but never from a lone "/", so "out/" becomes "out".
    // is_directory then checks the result, so a path that exists as a regular file gives -1.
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

std::string FileConverter::FailureMessage(const std::string& reason) const {
    std::string message = "Convert fail! Please send the trace file \"" + m_config.tracePath +
                          "\" to " + m_config.supportEmail;
    if (!reason.empty()) {
        message += "\nReason: " + reason;
    }
    return message;
}

void FileConverter::BeginBatch() {
    m_written.clear();
    // Clearing the flag lets a new batch run after a stopped one.
    m_stopRequested = false;
}

void FileConverter::Stop() {
    // Set first: a conversion that starts while the engine is told finds it and starts nothing.
    m_stopRequested = true;
    m_engine.bStop();
}

FileConverter::Outcome FileConverter::Failed(Failure failure, std::string message,
                                             std::string reason) const {
    Outcome outcome;
    outcome.kind = Outcome::Kind::Failed;
    outcome.failure = failure;
    outcome.message = std::move(message);
    outcome.reason = std::move(reason);
    return outcome;
}

FileConverter::OutputChoice FileConverter::ClaimOutput(const std::set<std::string>& sources,
                                                       const std::string& source,
                                                       const std::string& outputDir,
                                                       const char* extension,
                                                       OutputClaim& claim) const {
    using Kind = OutputChoice::Kind;
    const Existing policy = m_config.existing;
    // Replace and Rename move on to the next numbered name when the claim reports a busy name or
    // something that is not a regular file; the other policies skip or refuse there.
    const bool renames = policy == Existing::Replace || policy == Existing::Rename;
    // The separator is added even after a folder that ends in one; the doubled one is harmless.
    const std::string stem = outputDir + "/" + BaseName(source);
    std::string candidate = stem;
    // number starts at 2, so the candidates are stem, "stem (2)", "stem (3)" and so on; the loop
    // leaves only through a return.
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
        // A name matching a source, an output of this batch, or a name another converter has
        // reserved is passed over before anything is claimed on disk.
        if (sources.count(canonical) != 0 || m_written.count(canonical) != 0 ||
            (m_config.reserveOutput && !m_config.reserveOutput(canonical))) {
            continue;
        }
        std::string error;
        const bool replaces = policy == Existing::Replace || policy == Existing::Overwrite;
        OutputClaim::State state = claim.Take(file, replaces, error);
        // Update: an existing output is taken over only when the source is newer, by claiming it
        // again with replacement allowed; otherwise the source is skipped.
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

FileConverter::Outcome FileConverter::Convert(ConvertRequest& request, const Settings& settings,
                                              const ClipTimes& clip,
                                              const std::vector<std::string>& otherSources) {
    const std::string source = request.szSourceFile;
    if (source.size() > kMaxPathBytes) {
        // A longer path was cut to fit the request: never convert another file's name.
        return Failed(Failure::SourceTooLong, "The source path \"" + source +
                                                  "...\" is longer than " +
                                                  std::to_string(kMaxPathBytes) +
                                                  " bytes, the longest path the converter takes.");
    }
    struct stat info {};
    if (stat(source.c_str(), &info) != 0) {
        return Failed(Failure::SourceMissing, source + " not exist!");
    }

    // The request is completed in place before the target is looked up, so a call that fails later
    // still leaves the options and clip set.
    request.dBitrate = settings.bitrate;
    request.dSampleRate = settings.sampleRate;
    request.nChannels = settings.channels;
    request.nVolume = settings.volume;
    CopyText(request.szStartTime, clip.start);
    CopyText(request.szEndTime, clip.end);
    const TargetInfo* target = FindTarget(settings.targetCode);
    if (!target) {
        return Failed(Failure::UnknownTarget,
                      "Sorry,this program encounter a error,Please restart it again!");
    }
    request.nTargetType = settings.targetCode;
    request.bHasVideo = 0;
    CopyText(request.szScriptFile, m_config.scriptPath);
    // The result is not checked here; a folder that could not be made is met by ClaimOutput and by
    // the encoder.
    MakeOutputFolder(settings.outputDir);

    // Holds the source and every other source of the batch as canonical paths, so no output name
    // lands on any of them.
    std::set<std::string> sources = {Canonical(source)};
    for (const std::string& other : otherSources) {
        sources.insert(Canonical(other));
    }
    // Held until the conversion ends, however it ends: a placeholder the encoder did not
    // replace goes with it.
    OutputClaim claim;
    const OutputChoice choice =
        ClaimOutput(sources, source, settings.outputDir, target->szExtension, claim);
    if (choice.kind == OutputChoice::Kind::Refuse) {
        return Failed(Failure::OutputRefused, choice.text);
    }
    if (choice.kind == OutputChoice::Kind::Skip) {
        Outcome outcome;
        outcome.kind = Outcome::Kind::Skipped;
        outcome.reason = choice.text;
        return outcome;
    }
    CopyText(request.szOutputFile, choice.path);
    const std::string outputFile = choice.path + target->szExtension;
    // Taken after the claim: if the file still has this identity after the run, whether it is an
    // older file or the claim's placeholder, this run did not write it.
    const FileIdentity before = IdentityOf(outputFile);

    Outcome stopped;
    stopped.kind = Outcome::Kind::Stopped;
    if (m_stopRequested) {
        // Stop came before the conversion: none is started.
        return stopped;
    }
    if (m_config.reasons) {
        // Cleared just before the engine runs, so Reason reports only this conversion's lines.
        m_config.reasons->BeginConversion();
    }
    const int converted = m_engine.bDoConvert(&request);
    if (m_stopRequested || m_engine.LastRunOutcome() == RunOutcome::Stopped) {
        // Whatever the encoder managed, failure included: the source is to be converted again,
        // from the start.
        return stopped;
    }
    const std::string reason = m_config.reasons ? m_config.reasons->Reason() : std::string();
    if (converted != 1) {
        return Failed(Failure::Encoder, FailureMessage(reason), reason);
    }
    // Only a file this run wrote counts: one left by an earlier run must not pass for it.
    if (!HoldsOutput(outputFile) || SameVersion(before, IdentityOf(outputFile))) {
        // With no reason outlet the reason stays empty; with an outlet that caught nothing, the
        // message names the missing output file.
        const std::string why = reason.empty() && m_config.reasons
                                    ? "the encoder wrote no output file \"" + outputFile + "\""
                                    : reason;
        return Failed(Failure::Encoder, FailureMessage(why), why);
    }
    // Recorded as a canonical path, so later conversions in this batch choose another name.
    m_written.insert(Canonical(outputFile));
    Outcome outcome;
    outcome.kind = Outcome::Kind::Converted;
    outcome.output = outputFile;
    return outcome;
}
