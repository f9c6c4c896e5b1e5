// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "ClipTimes.h"

#include <string>

/// The icon of a message box the batch shows.
enum class MessageIcon { None, Information, Exclamation, Stop };

/// The options of the output panel as they are when a row starts.
struct BatchOptions {
    std::string bitrateText;    // the bit-rate list's current text, e.g. "128"
    std::string sampleRateText; // the sample-rate list's current text, e.g. "44100"
    int channelIndex = 1;       // the channel list's selected index: 0 "Mono", 1 "Stereo"
    int volume = 256;           // the volume slider's position, 0 to 768
    std::string targetCaption;  // the selected target tab's caption, e.g. "To MP3"
    std::string outputDir;      // the output folder, as shown (may end in a separator)
};

/// What the batch reads from, and shows on, whoever presents it: the main window or a test.
/// Every call comes from the batch's worker thread. ShowProgress may return before the value is
/// shown (a window posts it and coalesces a flood of values, the last one winning); every other
/// call returns once it has been carried out, after any progress shown before it.
class BatchHost {
public:
    virtual ~BatchHost() = default;

    /// The batch starts: progress range 0 to 100 and the caption "0%" (the position stays).
    virtual void BeginBatch() = 0;
    /// The options panel and the output folder, read anew for each row.
    virtual BatchOptions ReadOptions() = 0;
    /// The part of a row's source to convert, as its clip was set.
    virtual ClipTimes ReadClip(int row) = 0;
    /// Whether a row is ticked, read when its turn comes: an unticked row is left out.
    virtual bool RowTicked(int row) = 0;
    /// Selects and focuses a row of the list.
    virtual void SelectRow(int row) = 0;
    /// One progress value of the running row: bar position, bar caption and the row's status.
    virtual void ShowProgress(int row, int percent, const std::string& caption,
                              const std::string& status) = 0;
    /// Writes a row's status cell without touching the progress bar: "Failed" for a row whose
    /// conversion failed, "Ready" again for a row whose conversion was stopped.
    virtual void ShowRowStatus(int row, const std::string& status) = 0;
    /// A message box owned by the main window, with only an OK button; returns once closed.
    virtual void ShowMessage(const std::string& text, const std::string& caption,
                             MessageIcon icon) = 0;
    /// The completion check boxes, read when the batch ends.
    virtual bool ShutdownChecked() = 0;
    virtual bool OpenFolderChecked() = 0;
};
