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

// Maps the batch's icon kinds onto the toolkit's message-box styles: Stop becomes the error icon,
// and None (or any value not listed) falls through to wxICON_NONE, so the box shows no icon.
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

// Converts toolkit text to UTF-8, since the batch's options and clip times are std::string.
std::string ToStd(const wxString& text) {
    return text.utf8_string();
}

} // namespace

// The relay gets two callbacks. The first queues a call onto the window's UI thread with
// CallAfter. The second runs there and puts one value into the row's progress display, translating
// its caption and status first. Send runs on the worker; the display is only touched on the UI
// thread.
CWindowBatchHost::CWindowBatchHost(CConverterDlg& window)
    : m_window(window),
      m_progress([this](std::function<void()> call) { m_window.CallAfter(std::move(call)); },
                 [this](const ProgressRelay::Value& value) {
                     m_window.ShowRowProgress(value.row, value.percent,
                                              TranslatedText(value.caption),
                                              TranslatedText(value.status));
                 }) {}

// Deliver runs before fn, so progress the worker sent earlier reaches the window ahead of this
// call's effect. Without it, a status or message box could appear before older progress still
// queued. fn and the lambdas' locals are captured by reference, which relies on the window's
// OnUiThread running them before it returns.
bool CWindowBatchHost::OnUiThread(const std::function<void()>& fn) {
    return m_window.OnUiThread([this, &fn] {
        m_progress.Deliver();
        fn();
    });
}

void CWindowBatchHost::BeginBatch() {
    // Sets the progress bar to a 0–100 scale showing "0%" before any row's progress arrives.
    OnUiThread([this] {
        m_window.m_controls.progress->SetRange(0, 100);
        m_window.m_controls.progress->SetLabel("0%");
    });
}

BatchOptions CWindowBatchHost::ReadOptions() {
    BatchOptions options;
    // All option controls are read in one UI-thread call, so the options form a single snapshot. A
    // tab selection of -1 (no tab) gives an empty target caption; otherwise the tab's index picks
    // its caption from TargetTabCaptions.
    OnUiThread([this, &options] {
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

ClipTimes CWindowBatchHost::ReadClip(int row) {
    ClipTimes clip;
    OnUiThread([this, row, &clip] {
        // The list's "Start Time" and "End Time" columns, as the clip dialog set them.
        clip.start = ToStd(m_window.m_controls.fileList->GetItemText(row, kStartTimeColumn));
        clip.end = ToStd(m_window.m_controls.fileList->GetItemText(row, kEndTimeColumn));
    });
    return clip;
}

void CWindowBatchHost::SelectRow(int row) {
    OnUiThread([this, row] { m_window.m_controls.fileList->SelectItem(row); });
}

void CWindowBatchHost::ShowProgress(int row, int percent, const std::string& caption,
                                    const std::string& status) {
    // Returns without waiting. The relay stores the value, replacing a pending one for the same
    // row, and posts at most one delivery until that delivery has run.
    m_progress.Send({row, percent, caption, status});
}

void CWindowBatchHost::ShowMessage(const std::string& text, const std::string& caption,
                                   MessageIcon icon) {
    // A window that is ending shows no more boxes: the user has asked to leave.
    OnUiThread([this, &text, &caption, icon] {
        if (!m_window.m_bClosing) {
            m_window.ShowMessageBox(TranslatedText(text), TranslatedText(caption),
                                    wxOK | IconStyle(icon));
        }
    });
}

bool CWindowBatchHost::ShutdownChecked() {
    // Leaving the program never powers the computer off or opens a folder.
    bool checked = false;
    OnUiThread([this, &checked] {
        // The closing flag and the box are read in the same UI-thread call, so a close handled on
        // that thread cannot fall between the two reads.
        checked = !m_window.m_bClosing && m_window.m_controls.shutdownBox->GetValue();
    });
    return checked;
}

bool CWindowBatchHost::RowTicked(int row) {
    bool ticked = false;
    OnUiThread([this, row, &ticked] {
        // A row at or past the list's current count reads as unticked without the control being
        // asked. A tick needs GetCheckbox to return a value above 0.
        ticked = row < m_window.m_controls.fileList->GetItemCount() &&
                 m_window.m_controls.fileList->GetCheckbox(row, kTickColumn) > 0;
    });
    return ticked;
}

void CWindowBatchHost::ShowRowStatus(int row, const std::string& status) {
    OnUiThread([this, row, &status] {
        // Rows outside the list, negative ones included, are skipped, so a status for a row no
        // longer shown is dropped.
        if (row >= 0 && row < m_window.m_controls.fileList->GetItemCount()) {
            m_window.m_controls.fileList->SetItemText(row, kStatusColumn, TranslatedText(status));
        }
    });
}

bool CWindowBatchHost::OpenFolderChecked() {
    bool checked = false;
    OnUiThread([this, &checked] {
        // Same rule as ShutdownChecked: while the window is closing, the box reads as unticked
        // whatever it shows.
        checked = !m_window.m_bClosing && m_window.m_controls.openFolderBox->GetValue();
    });
    return checked;
}
