// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "BatchHost.h"
#include "FileSlot.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <set>
#include <string>

class CEncoderCntl;
class OutputClaim;
class CompletionActions;
class FailureReasonOutlet;

/// Turns a press of Encode into conversions: walks the file table from the top, fills each row's
/// request from the options and the row's cells, converts it with the engine and checks the
/// result; at the end runs the completion actions. It needs no window: it reads and shows
/// through a BatchHost, so the same batch runs in the window, in tests and without a window.
/// Its state is its own, so several drivers (each with its own engine) may run at once.
class CBatchDriver {
public:
    /// What becomes of an output file that exists before its conversion starts.
    enum class Existing {
        Replace,   // converted again; the new file replaces the old one once complete
        Skip,      // left alone, the row skipped
        Update,    // converted again only when the source is newer, else skipped
        Overwrite, // as Replace (the command line's name for it)
        Rename,    // left alone; the output takes the next free "name (2)", "name (3)" ...
    };

    /// The longest source or output path (bytes, extension included) a request carries.
    static constexpr size_t kMaxPathBytes = 1023;

    struct Config {
        std::string scriptPath;   // the input script this driver's engine writes
        std::string tracePath;    // the trace file the failure message names
        std::string supportEmail; // where the failure message asks to send the trace
        /// Optional, for drivers converting side by side: claims an output file (its canonical
        /// path, extension included) for this driver; false when another driver has it already.
        /// It may be called from several threads at once.
        std::function<bool(const std::string& outputFile)> reserveOutput;
        /// An output already there. Whatever the choice, a name another process is converting
        /// into is never taken: it counts as existing, and Replace moves on to "name (2)".
        Existing existing = Existing::Replace;
        /// Told of a row skipped because of an existing output, with the reason; the row is
        /// then done.
        std::function<void(int row, const std::string& reason)> onSkipped = nullptr;
        /// Optional: the outlet of the engine's trace that tells why a conversion failed; the
        /// failure message then gives the reason.
        FailureReasonOutlet* reasons = nullptr;
    };

    /// The engine must have been created with OnProgress as its progress callback and this
    /// driver as its user pointer (see ProgressUser). All three must outlive the driver.
    CBatchDriver(CEncoderCntl& engine, BatchHost& host, CompletionActions& actions, Config config);
    CBatchDriver(const CBatchDriver&) = delete;
    CBatchDriver& operator=(const CBatchDriver&) = delete;

    /// The engine's progress callback; `user` is the driver.
    static void OnProgress(int percent, void* user);

    /// Runs the batch over rows 0 .. nRows-1 of `slots` (worker thread). Returns 1 when it
    /// reached its end (all rows, or a stop), 0 when it ended on an error.
    int RunBatch(FileSlot* slots, int nRows);

    /// Asks the running conversion to end (any thread). Returns true when a batch was running.
    bool Stop();

    /// True from the start of RunBatch until it returns or Stop is asked.
    bool Encoding() const { return m_bEncoding != 0; }
    /// The row the batch works on, -1 before the first.
    int CurrentRow() const { return m_nCurRow; }

    /// Creates a missing output folder, parents first, by its full path (the current folder of
    /// the process is never changed). 0 when the folder is there afterwards, -1 otherwise.
    static int MakeOutputFolder(const std::string& path);

    /// The base name of a source: its file name (after the last "/") without its last extension;
    /// a name that is all extension (".hidden") is kept whole.
    static std::string BaseName(const std::string& sourcePath);

    /// True when the file at `a` was modified after the one at `b` (false when either is
    /// missing): a source newer than its output.
    static bool ModifiedAfter(const std::string& a, const std::string& b);

    /// The failure message naming the trace file and where to send it, followed by the reason
    /// on a line of its own when one is known.
    std::string FailureMessage(const std::string& reason = std::string()) const;

private:
    void RunCompletionActions(const std::string& outputDir);
    /// A row's conversion failed: the row says so, stays not done (the next batch converts it
    /// again) and the failure message names the reason.
    void ReportFailedRow(int row, const std::string& reason);
    struct OutputChoice {
        enum class Kind { Convert, Skip, Refuse } kind;
        std::string path; // Convert: the output path without extension
        std::string text; // Skip: the reason; Refuse: the message
    };
    /// The output path (without extension) for a row, claimed in `claim`: the base name in the
    /// output folder, or "base (2)", "base (3)" ... when that would hit a source of the list, an
    /// output this batch already wrote, a name another process converts into or (Rename) any
    /// existing file. Skip when the existing output is to be left alone, Refuse when no name
    /// can be used.
    OutputChoice ClaimOutput(const FileSlot* slots, int nRows, const std::string& source,
                             const std::string& outputDir, const char* extension,
                             OutputClaim& claim) const;

    CEncoderCntl& m_engine;
    BatchHost& m_host;
    CompletionActions& m_actions;
    Config m_config;
    std::atomic<int> m_bEncoding{0};
    std::atomic<int> m_bStopRequested{0};
    std::atomic<int> m_nCurRow{-1};
    std::set<std::string> m_written; // outputs of this batch, as canonical paths
};
