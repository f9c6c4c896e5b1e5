// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "BatchHost.h"
#include "ProgressRelay.h"

#include <functional>

class CConverterDlg;

/// The main window as the batch sees it. The batch calls from its worker thread; progress is
/// posted to the UI thread and the worker goes on at once (a flood of values is shown as its
/// last one); every other call is carried out on the UI thread, on the window's controls, after
/// the progress posted before it, and returns once it has been. While the window is ending it
/// shows no more boxes and reports both completion boxes unticked.
class CWindowBatchHost : public BatchHost {
public:
    explicit CWindowBatchHost(CConverterDlg& window);

    void BeginBatch() override;
    BatchOptions ReadOptions() override;
    ClipTimes ReadClip(int row) override;
    void SelectRow(int row) override;
    void ShowProgress(int row, int percent, const std::string& caption,
                      const std::string& status) override;
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override;
    bool ShutdownChecked() override;
    bool OpenFolderChecked() override;
    bool RowTicked(int row) override;
    void ShowRowStatus(int row, const std::string& status) override;

    /// How many times progress was posted to the UI thread so far.
    size_t ProgressPosts() const { return m_progress.Posted(); }

private:
    /// Runs fn on the UI thread and waits for it, once the progress sent before is shown.
    bool OnUiThread(const std::function<void()>& fn);

    CConverterDlg& m_window;
    ProgressRelay m_progress;
};
