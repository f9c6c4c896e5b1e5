// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "BatchHost.h"
#include "FileConverter.h"
#include "FileSlot.h"

#include <atomic>
#include <functional>
#include <string>

class CEncoderCntl;
class CompletionActions;
class FailureReasonOutlet;

/// Turns a press of Encode into conversions: walks the file table from the top, leaves out the
/// rows done or unticked, converts each other row with a FileConverter from the options and the
/// row's clip, shows how it ended; at the end runs the completion actions. It needs no window:
/// it reads and shows through a BatchHost, so the same batch runs in the window and in tests.
/// Its state is its own, so several drivers (each with its own engine) may run at once.
class CBatchDriver {
public:
    using Existing = FileConverter::Existing;

    struct Config {
        std::string scriptPath;   // the input script this driver's engine writes
        std::string tracePath;    // the trace file the failure message names
        std::string supportEmail; // where the failure message asks to send the trace
        /// Optional, for drivers converting side by side: claims an output file (its canonical
        /// path, extension included) for this driver; false when another driver has it already.
        /// It may be called from several threads at once.
        std::function<bool(const std::string& outputFile)> reserveOutput;
        /// An output already there (see FileConverter::Existing).
        Existing existing = Existing::Replace;
        /// Told of a row skipped because of an existing output, with the reason; the row is
        /// then done.
        std::function<void(int row, const std::string& reason)> onSkipped = nullptr;
        /// Optional: the outlet of the engine's trace that tells why a conversion failed; the
        /// failure message then gives the reason.
        FailureReasonOutlet* reasons = nullptr;
    };

    /// The engine must have been created with OnProgress as its progress callback and this
    /// driver as its user pointer. All three must outlive the driver.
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

private:
    void RunCompletionActions(const std::string& outputDir);
    /// Shows how a row's conversion failed. The row stays not done: once the user has mended
    /// the cause (another folder, say) the next batch converts it again.
    void ReportFailedRow(int row, const FileConverter::Outcome& outcome);

    BatchHost& m_host;
    CompletionActions& m_actions;
    Config m_config;
    FileConverter m_converter;
    std::atomic<int> m_bEncoding{0};
    std::atomic<int> m_nCurRow{-1};
};
