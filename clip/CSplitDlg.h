// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "CPumpedThread.h"

#include <wx/datetime.h>
#include <wx/dialog.h>

#include <atomic>
#include <cstdint>

class CPicturePanel;
class CPreviewPlayer;
class CRangeSlider;
class wxButton;
class CTimeField;

// The marking states of the clip dialog.
constexpr int SPLIT_IDLE = 0;
constexpr int SPLIT_MARKING_START = 1; // the start follows playback
constexpr int SPLIT_MARKING_END = 2;   // the end follows playback
constexpr int SPLIT_MARKED = 3;        // both marked, playback goes on

/// Chooses the clip (start and end, in seconds) of one source file: a preview of the file, a
/// two-thumb slider over its length and two time fields. The user drags the thumbs, or plays the
/// file and presses the marking button where the clip is to start and again where it is to end.
/// After OK the caller reads m_dStart and m_dEnd.
class CSplitDlg : public wxDialog {
public:
    /// `player` is the program's preview player; it must outlive the dialog.
    CSplitDlg(wxWindow* parent, CPreviewPlayer& player);
    ~CSplitDlg() override;

    /// Takes the source's path (at most 1024 characters); a null or empty path changes nothing.
    void SetSourcePath(const char* path);

    /// Runs the opening steps, then the dialog.
    int ShowModal() override;
    /// The opening steps: the slider over the whole length, the fields, the preview paused on
    /// its first picture. ShowModal runs them; a test that shows the dialog without a modal loop
    /// calls them itself.
    void OnInitDialog();

    /// A time of day on a fixed date for the time fields: hours, minutes and seconds of `seconds`
    /// (24 hours or more roll over into the next day).
    static wxDateTime SecondsToPickerTime(int seconds);

    int32_t m_nDuration = 0; // the source's length in whole seconds, set by the caller
    double m_dRangeMin = 0.0;
    double m_dRangeMax = 0.0;
    double m_dStart = 0.0; // result, seconds
    double m_dEnd = 0.0;   // result, seconds
    std::atomic<int> m_nState{SPLIT_IDLE};
    char m_szSource[1025] = {};
    std::atomic<int> m_bEndLocked{0}; // the user moved the slider while the end followed playback

    // ---- handlers, reachable by tests ----
    void OnPlay(wxCommandEvent& event);
    void OnMark(wxCommandEvent& event);
    void OnRangeChanged(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    CRangeSlider* Slider() const { return m_slider; }
    CTimeField* StartPicker() const { return m_startPicker; }
    CTimeField* EndPicker() const { return m_endPicker; }
    wxButton* MarkButton() const { return m_markButton; }
    CPicturePanel* Picture() const { return m_picture; }
    /// True while a position poller runs.
    bool PollerRunning() const { return m_poller.Running(); }

private:
    void CreateControls();
    /// Follows playback every 100 ms: the start while marking it, then the end while marking it
    /// (until the user moves the slider). Its updates of the slider and fields run on the UI
    /// thread, which it waits for.
    void PollPositionThread();
    /// One pass of the poller for the start (`end` false) or the end.
    void FollowPlayback(bool end);
    /// Waits until the poller has ended, keeping the UI thread's events flowing meanwhile (the
    /// poller's updates need them); with `quit` it asks the poller to end first.
    void EndPoller(bool quit);
    void ShowTimes();
    void Finish(int result);

    CPreviewPlayer& m_player;
    CPicturePanel* m_picture = nullptr;
    CRangeSlider* m_slider = nullptr;
    CTimeField* m_startPicker = nullptr;
    CTimeField* m_endPicker = nullptr;
    wxButton* m_markButton = nullptr;

    CPumpedThread m_poller;
};
