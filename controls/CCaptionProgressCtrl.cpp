// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CCaptionProgressCtrl.h"

#include "Accessible.h"
#include "CBufferDC.h"
#include "CUiThreadCall.h"
#include "ControlGeometry.h"
#include "ThemeColours.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

CCaptionProgressCtrl::CCaptionProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style) {
    Create(parent, id, pos, size, style);
}

bool CCaptionProgressCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                  const wxSize& size, long style) {
    // The paint handler covers the whole client area through a buffer, so the toolkit is told not
    // to erase the background first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, style)) {
        return false;
    }
    Bind(wxEVT_PAINT, &CCaptionProgressCtrl::OnPaint, this);
    Bind(wxEVT_SIZE, &CCaptionProgressCtrl::OnSize, this);
    // A screen reader reads the position in the range, and the caption as drawn.
    Accessible::ValueSource value;
    // Each lambda reads the members at the moment a screen reader asks, so they capture this. The
    // text is the same caption Draw paints, and with an empty caption that is the percentage.
    value.value = [this] { return static_cast<double>(m_nPos); };
    value.minimum = [this] { return static_cast<double>(m_nLower); };
    value.maximum = [this] { return static_cast<double>(m_nUpper); };
    value.text = [this] {
        return ControlGeometry::ProgressCaption(m_strCaption, m_nPos, m_nLower, m_nUpper);
    };
    Accessible::ExposeValue(*this, Accessible::Role::ProgressBar, std::move(value));
    return true;
}

void CCaptionProgressCtrl::SetRange(int low, int high) {
    // Only the low 16 bits of each bound are kept: SetRange(0, 70000) stores 0 and 4464, and a
    // bound of -1 becomes 65535.
    SetRange32(low & 0xFFFF, high & 0xFFFF);
}

void CCaptionProgressCtrl::SetRange32(int low, int high) {
    m_nLower = low;
    m_nUpper = high;
}

int CCaptionProgressCtrl::SetPos(int pos) {
    // Before the window exists the call returns -1 and does not store the position.
    if (GetHandle() == nullptr) {
        return -1;
    }
    const int previous = m_nPos;
    m_nPos = pos;
    // Screen readers hear of a change only when the value moves; setting the same position again
    // is silent.
    if (pos != previous) {
        Accessible::NotifyChanged(*this);
    }
    // The filled extent along the bar: a vertical bar grows in height, so its width would
    // leave most position changes unpainted.
    const wxSize client = GetClientSize();
    const int extent = IsVertical() ? client.y : client.x;
    const int filled = ControlGeometry::ProgressFilled(extent, m_nPos, m_nLower, m_nUpper);
    // The last painted extent is remembered, so a position change that keeps the same filled
    // extent repaints nothing. When it does change, Update paints at once rather than at the next
    // paint from the event loop. OnSize resets it to -1, so the next SetPos after a resize always
    // repaints.
    if (filled != m_nLastBarWidth) {
        m_nLastBarWidth = filled;
        Refresh(false);
        Update();
    }
    return previous;
}

int CCaptionProgressCtrl::DeltaPos(int delta) {
    // Goes through SetPos, so it returns the previous position (or -1 before the window exists)
    // and is not clamped to the range.
    return SetPos(m_nPos + delta);
}

int CCaptionProgressCtrl::SetStep(int step) {
    const int previous = m_nStep;
    m_nStep = step;
    return previous;
}

int CCaptionProgressCtrl::StepIt() {
    return SetPos(m_nPos + m_nStep);
}

int CCaptionProgressCtrl::GetRange(bool wantLow, Range* range) const {
    if (range != nullptr) {
        range->iLow = m_nLower;
        range->iHigh = m_nUpper;
    }
    // range may be null; the return value is one bound either way.
    return wantLow ? m_nLower : m_nUpper;
}

wxColour CCaptionProgressCtrl::SetBarColour(const wxColour& colour) {
    // Refresh only queues a repaint, which runs after the new colour is stored.
    Refresh(false);
    const wxColour previous = m_clrBar;
    m_clrBar = colour;
    return previous;
}

wxColour CCaptionProgressCtrl::SetBkColour(const wxColour& colour) {
    Refresh(false);
    const wxColour previous = m_clrBk;
    m_clrBk = colour;
    return previous;
}

wxColour CCaptionProgressCtrl::SetTextColour(const wxColour& colour) {
    Refresh(false);
    const wxColour previous = m_clrText;
    m_clrText = colour;
    return previous;
}

void CCaptionProgressCtrl::SetShowCaption(bool show) {
    const bool changed = show != m_bShowCaption;
    m_bShowCaption = show;
    // Repaints only for a real change on a window that exists.
    if (changed && GetHandle() != nullptr) {
        Refresh(false);
    }
}

void CCaptionProgressCtrl::SetLabel(const wxString& label) {
    if (label != m_strCaption) {
        m_strCaption = label;
        Refresh(false);
        Accessible::NotifyChanged(*this);
    }
}

int CCaptionProgressCtrl::GetCaptionText(char* buffer, int size) const {
    return ControlGeometry::CopyTextToBuffer(m_strCaption, buffer, size);
}

wxSize CCaptionProgressCtrl::DoGetBestClientSize() const {
    // One line of text plus 4 pixels thick: with a character height of 15, that is 200 by 19 when
    // horizontal and 19 by 100 when vertical.
    return IsVertical() ? wxSize(GetCharHeight() + 4, 100) : wxSize(200, GetCharHeight() + 4);
}

void CCaptionProgressCtrl::Draw(wxDC& dc, const wxRect& client) {
    // An empty or inverted range, such as lower 50 and upper 50, draws nothing at all.
    if (m_nLower >= m_nUpper) {
        return;
    }
    // An invalid colour means the default, so each fill falls back to the system highlight or
    // window colour.
    const wxColour bar =
        m_clrBar.IsOk() ? m_clrBar : wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour back =
        m_clrBk.IsOk() ? m_clrBk : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const ControlGeometry::ProgressParts parts =
        ControlGeometry::SplitProgress(client, m_nPos, m_nLower, m_nUpper, IsVertical());

    dc.SetPen(*wxTRANSPARENT_PEN);
    if (!parts.done.IsEmpty()) {
        dc.SetBrush(wxBrush(bar));
        dc.DrawRectangle(parts.done);
    }
    if (!parts.rest.IsEmpty()) {
        dc.SetBrush(wxBrush(back));
        dc.DrawRectangle(parts.rest);
    }
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);

    // A vertical bar never shows the caption, whatever SetShowCaption was given.
    if (!m_bShowCaption || IsVertical()) {
        return;
    }
    // The caption takes the parent's font when there is a parent, else the control's own.
    dc.SetFont(GetParent() != nullptr ? GetParent()->GetFont() : GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxString caption =
        ControlGeometry::ProgressCaption(m_strCaption, m_nPos, m_nLower, m_nUpper);
    // The same caption twice, each half clipped to its part in the other part's colour. In a
    // dark theme the two parts are both dark, so the other part's colour is no contrast: a
    // readable theme colour takes its place there. A caption colour set by the program stays.
    if (!parts.done.IsEmpty()) {
        wxDCClipper clip(dc, parts.done);
        dc.SetTextForeground(m_clrText.IsOk()
                                 ? m_clrText
                                 : ThemeColours::ForBackground(
                                       back, bar,
                                       {wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT),
                                        wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)}));
        // Each copy is centred on the whole client rectangle, so the two clipped halves line up
        // into one caption.
        dc.DrawLabel(caption, client, wxALIGN_CENTRE);
    }
    if (!parts.rest.IsEmpty()) {
        wxDCClipper clip(dc, parts.rest);
        dc.SetTextForeground(
            m_clrText.IsOk()
                ? m_clrText
                : ThemeColours::ForBackground(
                      bar, back, {wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)}));
        dc.DrawLabel(caption, client, wxALIGN_CENTRE);
    }
}

void CCaptionProgressCtrl::PaintTo(wxDC& target, const wxRect& clipBox) {
    // An empty range paints nothing at all, not even the buffer.
    if (clipBox.IsEmpty() || m_nLower >= m_nUpper) {
        return;
    }
    CBufferDC dc(target, clipBox);
    // Draw is given the whole client rectangle; only the clip box part reaches the target, because
    // the buffer covers no more.
    Draw(dc, wxRect(GetClientSize()));
}

void CCaptionProgressCtrl::OnPaint(wxPaintEvent&) {
    // The paint DC completes the paint request even when an empty range draws nothing.
    wxPaintDC dc(this);
    PaintTo(dc, CBufferDC::PaintClipBox(*this));
}

void CCaptionProgressCtrl::OnSize(wxSizeEvent& event) {
    // The filled extent for the same position changes with the size, so the remembered one is
    // dropped.
    m_nLastBarWidth = -1;
    Refresh(false);
    event.Skip();
}

void CCaptionProgressCtrl::SetRangeFromAnyThread(int low, int high) {
    // Capturing by reference holds because the caller waits until the call has run on the UI
    // thread.
    CUiThreadCall::Run(*this, [&]() { SetRange(low, high); });
}

int CCaptionProgressCtrl::SetPosFromAnyThread(int pos) {
    // Stays -1 when the lambda does not run.
    int previous = -1;
    CUiThreadCall::Run(*this, [&]() { previous = SetPos(pos); });
    return previous;
}

void CCaptionProgressCtrl::SetLabelFromAnyThread(const wxString& label) {
    CUiThreadCall::Run(*this, [&]() { SetLabel(label); });
}
