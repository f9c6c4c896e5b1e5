// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CShutdownCountdownDlg.h"

#include "AppIcon.h"
#include "DialogUnits.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/stattext.h>

namespace {

// In dialog units.
constexpr int kWidth = 200;
constexpr int kHeight = 58;
constexpr DialogItemRect kMessage = {10, 12, 180, 10};
constexpr DialogItemRect kCancel = {75, 34, 50, 14};

// Often enough that the seconds shown never lag by a whole one.
constexpr int kTickMs = 250;

} // namespace

CShutdownCountdownDlg::CShutdownCountdownDlg(wxWindow* parent, int seconds)
    : wxDialog(parent, wxID_ANY, "Qel Audio Converter", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_timer(this), m_seconds(seconds > 0 ? seconds : 0), m_secondsLeft(m_seconds) {
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    SetClientSize(DialogUnitsToPixels(*this, kWidth, kHeight));
    m_message = new wxStaticText(this, wxID_ANY, CountdownText(m_secondsLeft), wxDefaultPosition,
                                 wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_message->SetSize(DialogUnitsToPixels(*this, kMessage));
    m_cancel = new wxButton(this, wxID_CANCEL, _("Cancel"));
    m_cancel->SetSize(DialogUnitsToPixels(*this, kCancel));
    // Enter, like Escape, keeps the computer on: no key ever hurries the power-off.
    m_cancel->SetDefault();
    m_cancel->SetFocus();
    SetIcons(AppIconBundle());
    CentreOnParent();

    Bind(wxEVT_TIMER, &CShutdownCountdownDlg::OnTick, this);
    m_start = std::chrono::steady_clock::now();
    m_timer.Start(kTickMs);
}

wxString CShutdownCountdownDlg::CountdownText(int seconds) {
    return wxString::Format(wxPLURAL("The computer will shut down in %d second",
                                     "The computer will shut down in %d seconds", seconds),
                            seconds);
}

void CShutdownCountdownDlg::OnTick(wxTimerEvent&) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - m_start)
                             .count();
    // Whole seconds left, rounded up: the text says 60 for the whole first second.
    const long left = (static_cast<long>(m_seconds) * 1000 - elapsed + 999) / 1000;
    const int secondsLeft = left > 0 ? static_cast<int>(left) : 0;
    if (secondsLeft != m_secondsLeft) {
        m_secondsLeft = secondsLeft;
        m_message->SetLabel(CountdownText(m_secondsLeft));
    }
    if (m_secondsLeft == 0 && IsModal()) {
        m_timer.Stop();
        EndModal(wxID_OK);
    }
}
