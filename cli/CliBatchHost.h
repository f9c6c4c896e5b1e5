// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "BatchHost.h"

#include <functional>
#include <mutex>
#include <string>

/// The batch host of one job of the command line: the options come from the command line, the
/// cells from the clip options (or the probed length), progress goes to a callback and messages
/// are kept, never shown in a box.
class CliBatchHost : public BatchHost {
public:
    CliBatchHost(BatchOptions options, std::string startTime, std::string endTime,
                 std::function<void(int percent)> onProgress);

    /// Before each file: where its output goes and how long it is.
    void BeginFile(const std::string& outputDir, double duration);
    /// The last error message the batch gave for the current file, or empty.
    std::string LastError() const;

    void BeginBatch() override;
    BatchOptions ReadOptions() override;
    std::string CellText(int row, int column) override;
    void SelectRow(int row) override;
    void ShowProgress(int row, int percent, const std::string& caption,
                      const std::string& status) override;
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override;
    bool ShutdownChecked() override;
    bool OpenFolderChecked() override;

    /// "hh:mm:ss" for a length in seconds, as the window's list shows it.
    static std::string ClockText(double seconds);

private:
    BatchOptions m_options;
    std::string m_startTime;
    std::string m_endTime;
    std::function<void(int percent)> m_onProgress;
    mutable std::mutex m_mutex;
    double m_duration = 0;
    std::string m_lastError;
};
