// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "BatchHost.h"

class CConverterDlg;

/// The main window as the batch sees it. The batch calls from its worker thread; each call is
/// carried out on the UI thread, on the window's controls, and returns once it has been.
/// While the window is ending it shows no more boxes and reports both completion boxes
/// unticked.
class CWindowBatchHost : public BatchHost {
public:
    explicit CWindowBatchHost(CConverterDlg& window) : m_window(window) {}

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
    bool RowTicked(int row) override;
    void ShowRowStatus(int row, const std::string& status) override;

private:
    CConverterDlg& m_window;
};
