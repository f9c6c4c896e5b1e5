// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CWindowBatchHost.h"

#include "CCaptionProgressCtrl.h"
#include "CCheckListCtrl.h"
#include "CConverterDlg.h"
#include "OutputOptions.h"
#include "WindowTexts.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/slider.h>

namespace {

long IconStyle(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return wxICON_INFORMATION;
    case MessageIcon::Exclamation:
        return wxICON_EXCLAMATION;
    case MessageIcon::Stop:
        return wxICON_ERROR;
    case MessageIcon::None:
        break;
    }
    return wxICON_NONE;
}

std::string ToStd(const wxString& text) {
    return text.utf8_string();
}

} // namespace

void CWindowBatchHost::BeginBatch() {
    m_window.OnUiThread([this] {
        m_window.m_controls.progress->SetRange(0, 100);
        m_window.m_controls.progress->SetLabel("0%");
    });
}

BatchOptions CWindowBatchHost::ReadOptions() {
    BatchOptions options;
    m_window.OnUiThread([this, &options] {
        options.bitrateText = ToStd(m_window.m_controls.bitRates->GetStringSelection());
        options.sampleRateText = ToStd(m_window.m_controls.sampleRates->GetStringSelection());
        options.channelIndex = m_window.m_controls.channels->GetSelection();
        options.volume = m_window.m_controls.volume->GetValue();
        const int tab = m_window.m_controls.targetTabs->GetSelection();
        options.targetCaption = tab >= 0 ? TargetTabCaptions().at(static_cast<size_t>(tab)) : "";
        options.outputDir = ToStd(m_window.m_strOutputDir);
    });
    return options;
}

std::string CWindowBatchHost::CellText(int row, int column) {
    std::string text;
    m_window.OnUiThread([this, row, column, &text] {
        text = ToStd(m_window.m_controls.fileList->GetItemText(row, column));
    });
    return text;
}

void CWindowBatchHost::SelectRow(int row) {
    m_window.OnUiThread([this, row] { m_window.m_controls.fileList->SelectItem(row); });
}

void CWindowBatchHost::ShowProgress(int row, int percent, const std::string& caption,
                                    const std::string& status) {
    m_window.OnUiThread([this, row, percent, &caption, &status] {
        m_window.ShowRowProgress(row, percent, TranslatedText(caption), TranslatedText(status));
    });
}

void CWindowBatchHost::ShowMessage(const std::string& text, const std::string& caption,
                                   MessageIcon icon) {
    // A window that is ending shows no more boxes: the user has asked to leave.
    m_window.OnUiThread([this, &text, &caption, icon] {
        if (!m_window.m_bClosing) {
            m_window.ShowMessageBox(TranslatedText(text), TranslatedText(caption),
                                    wxOK | IconStyle(icon));
        }
    });
}

bool CWindowBatchHost::ShutdownChecked() {
    // Leaving the program never powers the computer off or opens a folder.
    bool checked = false;
    m_window.OnUiThread([this, &checked] {
        checked = !m_window.m_bClosing && m_window.m_controls.shutdownBox->GetValue();
    });
    return checked;
}

bool CWindowBatchHost::RowTicked(int row) {
    bool ticked = false;
    m_window.OnUiThread([this, row, &ticked] {
        ticked = row < m_window.m_controls.fileList->GetItemCount() &&
                 m_window.m_controls.fileList->GetCheckbox(row, 0) > 0;
    });
    return ticked;
}

void CWindowBatchHost::ShowRowStatus(int row, const std::string& status) {
    m_window.OnUiThread([this, row, &status] {
        if (row >= 0 && row < m_window.m_controls.fileList->GetItemCount()) {
            m_window.m_controls.fileList->SetItemText(row, 5, TranslatedText(status));
        }
    });
}

bool CWindowBatchHost::OpenFolderChecked() {
    bool checked = false;
    m_window.OnUiThread([this, &checked] {
        checked = !m_window.m_bClosing && m_window.m_controls.openFolderBox->GetValue();
    });
    return checked;
}
