// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <chrono>

class wxButton;
class wxStaticText;

/// The user's last chance to keep the computer on after a batch: counts down the seconds left
/// before the power-off and ends with wxID_OK when they have run out; Cancel (or Escape, or the
/// close button) ends it with wxID_CANCEL and the computer stays on.
class CShutdownCountdownDlg : public wxDialog {
public:
    static constexpr int kDefaultSeconds = 60;

    CShutdownCountdownDlg(wxWindow* parent, int seconds = kDefaultSeconds);

    /// "The computer will shut down in 60 seconds" for 60, "... in 1 second" for 1.
    static wxString CountdownText(int seconds);

    int SecondsLeft() const { return m_secondsLeft; }
    wxButton* CancelButton() const { return m_cancel; }
    wxStaticText* Message() const { return m_message; }

private:
    void OnTick(wxTimerEvent& event);

    wxStaticText* m_message = nullptr;
    wxButton* m_cancel = nullptr;
    wxTimer m_timer;
    int m_seconds;
    int m_secondsLeft;
    /// Counted from the clock, not from the ticks: a busy window may deliver them late.
    std::chrono::steady_clock::time_point m_start;
};
