// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CSplitDlg.h"

#include "Accessible.h"

#include "CPicturePanel.h"
#include "CPreviewPlayer.h"
#include "CRangeSlider.h"
#include "CTimeField.h"
#include "CUiThreadCall.h"
#include "DialogUnits.h"
#include "ResourceIds.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/stattext.h>

#include <chrono>
#include <cstring>

#include "player-picture.xpm"

using namespace ResourceIds;

namespace {

constexpr DialogItemRect kOk{99, 93, 39, 14};
constexpr DialogItemRect kCancel{150, 93, 39, 14};
constexpr DialogItemRect kSlider{2, 116, 96, 10};
constexpr DialogItemRect kStartLabel{99, 11, 36, 8};
constexpr DialogItemRect kEndLabel{99, 29, 34, 8};
constexpr DialogItemRect kStartPicker{146, 11, 43, 13};
constexpr DialogItemRect kEndPicker{146, 29, 43, 13};
constexpr DialogItemRect kPicture{4, 1, 91, 114};
constexpr DialogItemRect kPlay{99, 70, 39, 14};
constexpr DialogItemRect kMark{150, 70, 39, 14};
constexpr int kWidthDu = 206;
constexpr int kHeightDu = 129;

constexpr std::chrono::milliseconds kPollPeriod{100};

// Whole seconds of a time, cut towards zero.
int WholeSeconds(double seconds) {
    if (!(seconds > -2147483648.0 && seconds < 2147483648.0)) {
        return 0;
    }
    return static_cast<int>(seconds);
}

} // namespace

CSplitDlg::CSplitDlg(wxWindow* parent, CPreviewPlayer& player)
    : wxDialog(parent, IDD_SPLIT, _("Split"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_player(player) {
    CreateControls();
    Bind(wxEVT_BUTTON, &CSplitDlg::OnPlay, this, IDC_PLAY);
    Bind(wxEVT_BUTTON, &CSplitDlg::OnMark, this, IDC_MARK);
    Bind(wxEVT_BUTTON, &CSplitDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CSplitDlg::OnCancel, this, wxID_CANCEL);
    Bind(EVT_RANGE_CHANGED, &CSplitDlg::OnRangeChanged, this, IDC_RANGE_SLIDER);
    // The title bar's close button cancels, through the same path as Cancel.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        OnCancel(cancel);
    });
}

CSplitDlg::~CSplitDlg() {
    // Nothing of the poller may outlive the controls it updates.
    EndPoller(true);
}

void CSplitDlg::CreateControls() {
    SetClientSize(DialogUnitsToPixels(*this, kWidthDu, kHeightDu));
    auto button = [this](int id, const wxString& text, const DialogItemRect& r) {
        const wxRect place = DialogUnitsToPixels(*this, r);
        return new wxButton(this, id, text, place.GetPosition(), place.GetSize());
    };
    wxButton* ok = button(wxID_OK, _("OK"), kOk);
    ok->SetDefault();
    button(wxID_CANCEL, _("Cancel"), kCancel);
    button(IDC_PLAY, _("Play"), kPlay);
    m_markButton = button(IDC_MARK, _("Pause"), kMark);

    wxRect r = DialogUnitsToPixels(*this, kStartLabel);
    wxStaticText* startLabel =
        new wxStaticText(this, wxID_ANY, _("Start Time"), r.GetPosition(), r.GetSize());
    r = DialogUnitsToPixels(*this, kEndLabel);
    wxStaticText* endLabel =
        new wxStaticText(this, wxID_ANY, _("End Time"), r.GetPosition(), r.GetSize());

    // The fields only show times: what is typed into them is never read.
    r = DialogUnitsToPixels(*this, kStartPicker);
    m_startPicker =
        new CTimeField(this, IDC_START_TIME, SecondsToPickerTime(0), r.GetPosition(), r.GetSize());
    r = DialogUnitsToPixels(*this, kEndPicker);
    m_endPicker =
        new CTimeField(this, IDC_END_TIME, SecondsToPickerTime(0), r.GetPosition(), r.GetSize());

    r = DialogUnitsToPixels(*this, kPicture);
    m_picture = new CPicturePanel(this, IDC_PICTURE, wxBitmap(player_picture_xpm), r.GetPosition(),
                                  r.GetSize());
    r = DialogUnitsToPixels(*this, kSlider);
    m_slider = new CRangeSlider(this, IDC_RANGE_SLIDER, r.GetPosition(), r.GetSize());

    // What a screen reader says for the fields and the slider; the picture is only a picture.
    Accessible::SetName(*m_startPicker, _("Start Time"));
    Accessible::SetLabelledBy(*m_startPicker, *startLabel);
    Accessible::SetName(*m_endPicker, _("End Time"));
    Accessible::SetLabelledBy(*m_endPicker, *endLabel);
    Accessible::SetName(*m_slider, _("Clip"));
}

wxDateTime CSplitDlg::SecondsToPickerTime(int seconds) {
    wxDateTime time(30, wxDateTime::Sep, 1977, 0, 0, 0);
    time.Add(wxTimeSpan(seconds / 3600, (seconds % 3600) / 60, seconds % 60));
    return time;
}

void CSplitDlg::SetSourcePath(const char* path) {
    if (!path || !*path) {
        return;
    }
    std::strncpy(m_szSource, path, sizeof m_szSource - 1);
}

int CSplitDlg::ShowModal() {
    OnInitDialog();
    return wxDialog::ShowModal();
}

void CSplitDlg::OnInitDialog() {
    m_dRangeMax = m_nDuration;
    m_slider->SetBounds(m_dRangeMin, m_dRangeMax);
    m_slider->SetSelection(m_dRangeMin, m_dRangeMax);
    m_startPicker->SetTime(SecondsToPickerTime(0));
    m_endPicker->SetTime(SecondsToPickerTime(m_nDuration));
    if (m_szSource[0] != '\0') {
        // A video shows its first picture, paused.
        m_player.Open(m_szSource, m_picture);
        m_player.Seek(0.0);
    }
    m_slider->GetSelection(m_dStart, m_dEnd);
}

void CSplitDlg::OnPlay(wxCommandEvent&) {
    if (m_nState != SPLIT_IDLE) {
        return;
    }
    m_nState = SPLIT_MARKING_START;
    // The poller of an earlier cycle has seen the state leave its loops; it is gone or going.
    EndPoller(false);
    m_player.Open(m_szSource, m_picture);
    m_player.Seek(m_dStart);
    m_player.Play();
    m_poller.Start([this] { PollPositionThread(); });
    m_markButton->SetLabel(_("Mark Start"));
}

void CSplitDlg::OnMark(wxCommandEvent&) {
    switch (m_nState) {
    case SPLIT_MARKING_START:
        m_markButton->SetLabel(_("Mark End"));
        m_nState = SPLIT_MARKING_END;
        break;
    case SPLIT_MARKING_END:
        m_markButton->SetLabel(_("Stop"));
        m_nState = SPLIT_MARKED;
        break;
    case SPLIT_MARKED:
        m_nState = SPLIT_IDLE;
        EndPoller(false);
        m_player.Close();
        break;
    default:
        break;
    }
}

void CSplitDlg::ShowTimes() {
    m_startPicker->SetTime(SecondsToPickerTime(WholeSeconds(m_dStart)));
    m_endPicker->SetTime(SecondsToPickerTime(WholeSeconds(m_dEnd)));
}

void CSplitDlg::OnRangeChanged(wxCommandEvent& event) {
    m_slider->GetSelection(m_dStart, m_dEnd);
    ShowTimes();
    if (m_szSource[0] == '\0') {
        return;
    }
    // The seeks below do not wait for their picture, and a drag's seeks are merged by the
    // player: the dialog stays responsive however fast the thumb moves.
    if (m_nState == SPLIT_IDLE) {
        // Before Play (and after a marking cycle) the paused picture follows the thumb that
        // moves, so the user sees where the clip starts or ends.
        if (!m_player.IsOpen()) {
            m_player.Open(m_szSource, m_picture);
        }
        m_player.Seek(event.GetInt() == RANGE_RIGHT_CHANGED ? m_dEnd : m_dStart);
    } else if (m_nState == SPLIT_MARKING_START) {
        // Playback jumps to the new start and goes on from there.
        m_player.Seek(m_dStart);
    } else if (m_nState == SPLIT_MARKING_END) {
        // The end stays where the user put it.
        m_bEndLocked = 1;
    }
}

void CSplitDlg::FollowPlayback(bool end) {
    double position = 0.0;
    const bool known = m_player.GetPosition(&position) == 1;
    CUiThreadCall::Run(*this, [this, end, known, position] {
        double& value = end ? m_dEnd : m_dStart;
        if (known) {
            value = position;
        }
        m_slider->SetSelection(m_dStart, m_dEnd);
        (end ? m_endPicker : m_startPicker)->SetTime(SecondsToPickerTime(WholeSeconds(value)));
    });
    m_poller.Pause(kPollPeriod);
}

void CSplitDlg::PollPositionThread() {
    while (m_nState == SPLIT_MARKING_START && !m_poller.QuitAsked()) {
        FollowPlayback(false);
    }
    while (m_nState == SPLIT_MARKING_END && m_bEndLocked == 0 && !m_poller.QuitAsked()) {
        FollowPlayback(true);
    }
}

void CSplitDlg::EndPoller(bool quit) {
    if (quit) {
        m_poller.AskToQuit();
    }
    // The poller may be waiting for the UI thread to carry out its update: its queued calls
    // run (without user input) until it is done.
    m_poller.Wait(CPumpedThread::WaitStyle::QueuedCalls);
}

void CSplitDlg::Finish(int result) {
    EndPoller(true);
    if (m_nState != SPLIT_IDLE) {
        m_player.Close();
    }
    if (IsModal()) {
        EndModal(result);
    } else {
        SetReturnCode(result);
        Hide();
    }
}

void CSplitDlg::OnOK(wxCommandEvent&) {
    Finish(wxID_OK);
}

void CSplitDlg::OnCancel(wxCommandEvent&) {
    Finish(wxID_CANCEL);
}
