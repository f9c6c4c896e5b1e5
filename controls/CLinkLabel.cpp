// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CLinkLabel.h"

#include "Accessible.h"
#include "CBufferDC.h"
#include "ControlGeometry.h"
#include "ThemeColours.h"
#include "WebAddressOpener.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <string>

// All setup lives in Create, so a default-constructed label followed by an explicit Create call
// ends in the same state as this constructor.
CLinkLabel::CLinkLabel(wxWindow* parent, wxWindowID id, const wxString& label,
                       const wxString& address, const wxPoint& pos, const wxSize& size,
                       long style) {
    Create(parent, id, label, address, pos, size, style);
}

bool CLinkLabel::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                        const wxString& address, const wxPoint& pos, const wxSize& size,
                        long style) {
    // The background style has to be chosen before the native window exists; with wxBG_STYLE_PAINT
    // the toolkit does no erasing of its own, and Draw fills the whole client area with the button
    // face instead.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE)) {
        return false;
    }
    // The two empty cases feed each other: label L with an empty address gives address L and shows
    // L, while an empty label with address A shows A.
    m_strAddress = address.empty() ? label : address;
    wxControl::SetLabel(label.empty() ? m_strAddress : label);

    // Falls back from the control's own font to the default GUI font and then to the
    // variable-width ANSI font, so both stored fonts come from a valid base when any of the three
    // is available.
    wxFont base = GetFont();
    if (!base.IsOk()) {
        base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    }
    if (!base.IsOk()) {
        base = wxSystemSettings::GetFont(wxSYS_ANSI_VAR_FONT);
    }
    m_fontNormal = base;
    // OnMotion and OnTimer swap between these two fonts, and DoGetBestClientSize measures with the
    // underlined one, so the fitted size already allows for the hover look.
    m_fontUnderline = base.Underlined();

    // Must run after the label and both fonts are set, because it measures the label text.
    FitToText();
    SetCursor(wxCursor(wxCURSOR_HAND));
    SetToolTip(m_strAddress);
    Accessible::SetRole(*this, Accessible::Role::Link);
    Accessible::SetName(*this, GetLabelText());

    // The timer reports to this window under kTimerId, and the Bind below filters on the same id,
    // so ticks from other timers never reach OnTimer.
    m_timer.SetOwner(this, kTimerId);
    Bind(wxEVT_PAINT, &CLinkLabel::OnPaint, this);
    Bind(wxEVT_MOTION, &CLinkLabel::OnMotion, this);
    Bind(wxEVT_LEFT_DOWN, &CLinkLabel::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CLinkLabel::OnLeftUp, this);
    Bind(wxEVT_TIMER, &CLinkLabel::OnTimer, this, kTimerId);
    return true;
}

CLinkLabel::~CLinkLabel() {
    // Stops the hover poll before the window goes away, so no further tick is delivered to this
    // label.
    m_timer.Stop();
}

// Before Create there is no native window, so the address is only stored; after it, the size is
// refitted and the tool tip updated. The shown label itself is not changed.
void CLinkLabel::SetURL(const wxString& address) {
    m_strAddress = address;
    if (GetHandle() != nullptr) {
        FitToText();
        SetToolTip(m_strAddress);
    }
}

void CLinkLabel::SetVisited(bool visited) {
    m_bVisited = visited;
    if (GetHandle() != nullptr) {
        Refresh(false);
    }
}

void CLinkLabel::SetLabel(const wxString& label) {
    wxControl::SetLabel(label);
    Accessible::SetName(*this, GetLabelText());
    Refresh(false);
}

wxColour CLinkLabel::GetCurrentColour() const {
    // Hover wins over visited, and visited wins over the plain link colour.
    if (m_bHovering) {
        return m_clrHover;
    }
    return m_bVisited ? m_clrVisited : m_clrLink;
}

wxSize CLinkLabel::DoGetBestClientSize() const {
    int width = 0;
    int height = 0;
    // Measures with the underlined font whenever it is valid, and with the window's current font
    // otherwise (nullptr).
    GetTextExtent(GetLabelText(), &width, &height, nullptr, nullptr,
                  m_fontUnderline.IsOk() ? &m_fontUnderline : nullptr);
    return wxSize(width, height);
}

void CLinkLabel::FitToText() {
    const wxRect window = GetRect();
    // The border's share of the window: adding it to the best client size gives the whole window
    // size the text needs.
    const wxSize frame = GetSize() - GetClientSize();
    const wxSize needed = DoGetBestClientSize() + frame;
    wxRect fitted = window;
    // A centred label shrinks by the same whole number of pixels on both sides, so an odd
    // difference leaves it one pixel larger than its text.
    if (HasFlag(wxALIGN_CENTRE_VERTICAL)) {
        const int shrink = (window.height - needed.y) / 2;
        fitted.y += shrink;
        fitted.height = window.height - 2 * shrink;
    } else {
        fitted.height = needed.y;
    }
    if (HasFlag(wxALIGN_CENTRE_HORIZONTAL)) {
        // Example: width 100 and needed 61 give shrink 19, so x moves by 19 and the width becomes
        // 62. When the window is too small, the shrink is negative and grows it instead: 10 and 15
        // give (-5)/2 = -2 and a width of 14.
        const int shrink = (window.width - needed.x) / 2;
        fitted.x += shrink;
        fitted.width = window.width - 2 * shrink;
    } else if (HasFlag(wxALIGN_RIGHT)) {
        // Right alignment keeps the right edge where it was and moves the left edge instead.
        fitted.x = window.x + window.width - needed.x;
        fitted.width = needed.x;
    } else {
        fitted.width = needed.x;
    }
    SetSize(fitted);
    // The minimum size stops a sizer from squeezing the label below its text.
    SetMinSize(fitted.GetSize());
}

wxColour CLinkLabel::GetDrawnColour() const {
    const wxColour own = GetCurrentColour();
    // On a dark face the link keeps its hue, lightened until it reads, before it falls back to
    // the theme's plain text colour.
    return ThemeColours::ForBackground(own, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE),
                                       {own.ChangeLightness(160), own.ChangeLightness(180),
                                        wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)});
}

// The font comes from GetFont, which OnMotion and OnTimer switch, so the underline shows only
// while hovering. Text is always centred vertically; the horizontal alignment follows the window
// style.
void CLinkLabel::Draw(wxDC& dc, const wxRect& client) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(client);
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(GetDrawnColour());
    int align = wxALIGN_LEFT;
    if (HasFlag(wxALIGN_CENTRE_HORIZONTAL)) {
        align = wxALIGN_CENTRE_HORIZONTAL;
    } else if (HasFlag(wxALIGN_RIGHT)) {
        align = wxALIGN_RIGHT;
    }
    dc.DrawLabel(GetLabelText(), client, align | wxALIGN_CENTRE_VERTICAL);
}

void CLinkLabel::OnPaint(wxPaintEvent&) {
    // The paint DC is created even when nothing is drawn, as a paint handler needs; the buffered
    // DC then covers only the invalid part, while Draw is given the whole client rectangle.
    wxPaintDC target(this);
    const wxRect clip = CBufferDC::PaintClipBox(*this);
    if (clip.IsEmpty()) {
        return;
    }
    CBufferDC dc(target, clip);
    Draw(dc, wxRect(GetClientSize()));
}

void CLinkLabel::OnMotion(wxMouseEvent& event) {
    // Only the first motion starts the hover. No leave event is used: the timer polls the pointer
    // every kTimerPeriodMs until it leaves.
    if (!m_bHovering) {
        m_bHovering = true;
        SetFont(m_fontUnderline);
        Refresh(false);
        m_timer.Start(kTimerPeriodMs);
    }
    event.Skip();
}

void CLinkLabel::OnTimer(wxTimerEvent&) {
    // The pointer is converted to client coordinates, so the test checks the label's own
    // rectangle; while the pointer is inside, the poll keeps running.
    const wxPoint cursor = ScreenToClient(wxGetMousePosition());
    if (wxRect(GetClientSize()).Contains(cursor)) {
        return;
    }
    m_bHovering = false;
    m_timer.Stop();
    SetFont(m_fontNormal);
    Refresh(false);
}

void CLinkLabel::OnLeftDown(wxMouseEvent& event) {
    // A release counts as a click only after a press on this label; OnLeftUp checks this flag.
    m_bPressed = true;
    event.Skip();
}

void CLinkLabel::OnLeftUp(wxMouseEvent& event) {
    // The flag is cleared whatever happens, and the release position must still be inside, so
    // pressing and dragging off the label before releasing follows nothing.
    const bool pressed = m_bPressed;
    m_bPressed = false;
    event.Skip();
    if (pressed && wxRect(GetClientSize()).Contains(event.GetPosition())) {
        Follow();
    }
}

void CLinkLabel::Follow() {
    // Clears the hover flag so the colour goes back to visited or link at the next repaint.
    m_bHovering = false;
    const int result = m_opener ? m_opener(m_strAddress) : OpenWithDesktop(m_strAddress);
    // Once followed, a link stays visited: a later failed open does not take that back.
    if (result > 32) {
        SetVisited(true);
        return;
    }
    // On failure the label is repainted without the hover colour before the error is reported.
    Refresh(false);
    const wxString text = ControlGeometry::OpenErrorText(result);
    if (m_reportError) {
        m_reportError(text);
        return;
    }
    wxBell();
    // Without an application object the box has an empty caption.
    const wxString caption = wxTheApp != nullptr ? wxTheApp->GetAppDisplayName() : wxString();
    wxMessageBox(text, caption, wxOK | wxICON_EXCLAMATION, wxGetTopLevelParent(this));
}

int CLinkLabel::OpenWithDesktop(const wxString& address) {
    // Takes the desktop's steps and replaces only the default-browser step with the toolkit's
    // launcher, so the UTF-8 address is converted back to a wxString for that call.
    WebAddressOpener::OpenSteps steps = WebAddressOpener::DesktopSteps();
    steps.launchDefault = [](const std::string& url) {
        return wxLaunchDefaultBrowser(wxString::FromUTF8(url));
    };
    return WebAddressOpener::OpenAddressWith(address.utf8_string(), steps);
}
