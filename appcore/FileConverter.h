// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "ClipTimes.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

class CEncoderCntl;
class FailureReasonOutlet;
class OutputClaim;
struct ConvertRequest;

/// Converts one source file: completes its probed request from the output settings and the
/// clip, names the output and claims it, runs the engine and checks what it wrote, and says how
/// it ended. It needs no window and no file table: the window's batch calls it for each row, the
/// command line for each file. One conversion at a time; Stop may come from any thread.
class FileConverter {
public:
    /// What becomes of an output file that exists before its conversion starts.
    enum class Existing {
        Replace,   // converted again; the new file replaces the old one once complete
        Skip,      // left alone, the source skipped
        Update,    // converted again only when the source is newer, else skipped
        Overwrite, // as Replace (the command line's name for it)
        Rename,    // left alone; the output takes the next free "name (2)", "name (3)" ...
    };

    /// The longest source or output path (bytes, extension included) a request carries.
    static constexpr size_t kMaxPathBytes = 1023;

    struct Config {
        std::string scriptPath;   // the input script this converter's engine writes
        std::string tracePath;    // the trace file the failure message names
        std::string supportEmail; // where the failure message asks to send the trace
        /// Optional, for converters working side by side: claims an output file (its canonical
        /// path, extension included) for this converter; false when another has it already.
        /// It may be called from several threads at once.
        std::function<bool(const std::string& outputFile)> reserveOutput;
        /// An output already there. Whatever the choice, a name another process is converting
        /// into is never taken: it counts as existing, and Replace moves on to "name (2)".
        Existing existing = Existing::Replace;
        /// Optional: the outlet of the engine's trace that tells why a conversion failed; the
        /// failure message then gives the reason.
        FailureReasonOutlet* reasons = nullptr;
        /// Optional: each progress value of the running conversion (see OnProgress).
        std::function<void(int percent)> onProgress;
    };

    /// The output panel's choices for one conversion.
    struct Settings {
        double bitrate = 0;    // kbit/s
        double sampleRate = 0; // Hz
        int channels = 2;      // 1 mono, 2 stereo
        int volume = 256;      // 256 leaves the level unchanged
        int targetCode = 0;    // see TargetCodes.h
        std::string outputDir; // may end in a separator
    };

    /// Why a conversion failed, for a caller that shows each kind its own way.
    enum class Failure {
        None,
        SourceTooLong, // the source's path does not fit a request
        SourceMissing, // the source is not there any more
        UnknownTarget, // the target code names no output format
        OutputRefused, // no output name can be used
        Encoder,       // the encoder failed, or reported success without writing the output
    };

    struct Outcome {
        enum class Kind { Converted, Skipped, Failed, Stopped } kind = Kind::Failed;
        Failure failure = Failure::None;
        std::string output;  // Converted: the file written, extension included
        std::string reason;  // Skipped: why; Failed: the engine's reason (may be empty)
        std::string message; // Failed: the whole message to show
    };

    /// The engine must outlive the converter. When `config.onProgress` is wanted, the engine must
    /// have been created with OnProgress as its progress callback and this converter as its user
    /// pointer.
    FileConverter(CEncoderCntl& engine, Config config);
    FileConverter(const FileConverter&) = delete;
    FileConverter& operator=(const FileConverter&) = delete;

    /// The engine's progress callback; `user` is the converter.
    static void OnProgress(int percent, void* user);

    /// Converts `request` (probed, its szSourceFile set), which is completed in place: options,
    /// clip, target, script and the output's name. `otherSources` are the paths of the other
    /// sources converted alongside (an output never takes a source's name); the outputs written
    /// since BeginBatch are never taken either.
    Outcome Convert(ConvertRequest& request, const Settings& settings, const ClipTimes& clip,
                    const std::vector<std::string>& otherSources = {});

    /// A new batch: forgets the outputs written so far and a stop asked before.
    void BeginBatch();
    /// Ends the running conversion, or the next one before it starts (any thread).
    void Stop();

    /// The failure message naming the trace file and where to send it, followed by the reason
    /// on a line of its own when one is known.
    std::string FailureMessage(const std::string& reason = std::string()) const;

    /// Creates a missing output folder, parents first, by its full path (the current folder of
    /// the process is never changed). 0 when the folder is there afterwards, -1 otherwise.
    static int MakeOutputFolder(const std::string& path);
    /// The base name of a source: its file name (after the last "/") without its last extension;
    /// a name that is all extension (".hidden") is kept whole.
    static std::string BaseName(const std::string& sourcePath);
    /// True when the file at `a` was modified after the one at `b` (false when either is
    /// missing): a source newer than its output.
    static bool ModifiedAfter(const std::string& a, const std::string& b);

private:
    struct OutputChoice {
        enum class Kind { Convert, Skip, Refuse } kind;
        std::string path; // Convert: the output path without extension
        std::string text; // Skip: the reason; Refuse: the message
    };
    /// The output path (without extension), claimed in `claim`: the base name in the output
    /// folder, or "base (2)", "base (3)" ... when that would hit a source, an output written
    /// since BeginBatch, a name another converter or process converts into or (Rename) any
    /// existing file. Skip when the existing output is to be left alone, Refuse when no name
    /// can be used.
    OutputChoice ClaimOutput(const std::set<std::string>& sources, const std::string& source,
                             const std::string& outputDir, const char* extension,
                             OutputClaim& claim) const;
    Outcome Failed(Failure failure, std::string message, std::string reason = std::string()) const;

    CEncoderCntl& m_engine;
    Config m_config;
    std::atomic<bool> m_stopRequested{false};
    std::set<std::string> m_written; // outputs since BeginBatch, as canonical paths
};
