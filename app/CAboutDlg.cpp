// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CAboutDlg.h"

#include "QelVersion.h"

#include "AppIcon.h"
#include "CLinkLabel.h"
#include "DialogUnits.h"
#include "ResourceIds.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

// Template 100, in dialog units.
constexpr int kWidth = 235;
constexpr int kHeight = 116;
constexpr DialogItemRect kIcon = {11, 14, 21, 20};
constexpr DialogItemRect kVersion = {40, 14, 119, 8};
constexpr DialogItemRect kAboutLine = {40, 28, 186, 8};
constexpr DialogItemRect kOk = {178, 7, 50, 14};
constexpr DialogItemRect kHomePage = {40, 56, 120, 10};
constexpr DialogItemRect kSupport = {40, 76, 120, 10};

} // namespace

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, ResourceIds::IDD_ABOUTBOX, _("About QelAudioConverter"), wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // Dialog units are converted against the window's font, so the font is set before any size or
    // position is taken from them.
    SetClientSize(DialogUnitsToPixels(*this, kWidth, kHeight));
    // Sizes and positions a control from its dialog-unit rect in one step.
    const auto place = [this](wxWindow* control, const DialogItemRect& rect) {
        control->SetSize(DialogUnitsToPixels(*this, rect));
    };

    auto* icon = new wxStaticBitmap(this, wxID_ANY, AppIcon(32));
    wxRect iconRect = DialogUnitsToPixels(*this, kIcon);
    // The icon keeps the template's position but gets a fixed 32 by 32 pixel size, the size asked
    // of AppIcon, instead of the template's scaled size.
    icon->SetSize(wxRect(iconRect.GetPosition(), wxSize(32, 32)));
    place(new wxStaticText(this, wxID_ANY,
                           wxString::Format(_("QelAudioConverter Version %s"), QEL_VERSION)),
          kVersion);
    place(new wxStaticText(this, wxID_ANY, _("Batch conversion to MP3, WMA, AAC and M4A.")),
          kAboutLine);
    auto* ok = new wxButton(this, ResourceIds::IDC_ABOUT_OK, _("OK"));
    place(ok, kOk);
    // Enter presses OK.
    ok->SetDefault();
    // The OK button (id 1) ends the box, from a click, Enter or Escape alike.
    SetAffirmativeId(ResourceIds::IDC_ABOUT_OK);
    SetEscapeId(ResourceIds::IDC_ABOUT_OK);
    // Ending the modal loop with the OK id makes ShowModal return IDC_ABOUT_OK whichever way the
    // box was left.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(ResourceIds::IDC_ABOUT_OK); },
        ResourceIds::IDC_ABOUT_OK);

    m_homePage = new CLinkLabel(this, ResourceIds::IDC_HOMEPAGE, _("Qel Software Homepage"));
    // The links are only moved, so each keeps the size it chose for its own text.
    m_homePage->Move(DialogUnitsToPixels(*this, kHomePage).GetPosition());
    m_support = new CLinkLabel(this, ResourceIds::IDC_SUPPORT, _("Qel Support"));
    m_support->Move(DialogUnitsToPixels(*this, kSupport).GetPosition());

    SetIcons(AppIconBundle());
    // Runs after both links exist: earlier, its calls would go through null pointers.
    OnInitDialog();
    CentreOnParent();
}

// Gives each link its address from the class's constants.
void CAboutDlg::OnInitDialog() {
    m_homePage->SetURL(kHomePageAddress);
    m_support->SetURL(kSupportAddress);
}
