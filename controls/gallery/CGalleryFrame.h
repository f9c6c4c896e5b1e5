// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>

class CCaptionProgressCtrl;
class CCheckListCtrl;
class CXHeaderCtrl;
class wxImageList;

/// Window that shows every custom control with sample content, and can save a picture of
/// itself for a look at the controls on a headless display.
class CGalleryFrame : public wxFrame {
public:
    /// screenshotPath: when not empty, the frame saves its picture there and closes.
    explicit CGalleryFrame(const wxString& screenshotPath);
    ~CGalleryFrame() override;

private:
    void FillFileList();
    void OnScreenshotTimer(wxTimerEvent& event);
    bool SaveScreenshot();

    wxString m_strScreenshot;
    wxTimer m_timer;
    std::unique_ptr<wxImageList> m_listImages;
    std::unique_ptr<wxImageList> m_headerImages;
    CCheckListCtrl* m_list = nullptr;
    CXHeaderCtrl* m_header = nullptr;
    CCaptionProgressCtrl* m_progress = nullptr;
};
