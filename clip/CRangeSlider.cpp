// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CRangeSlider.h"

#include "Accessible.h"
#include "CBufferDC.h"
#include "ThemeColours.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/thread.h>

#include <algorithm>

using namespace RangeSliderGeometry;

wxDEFINE_EVENT(EVT_RANGE_CHANGED, wxCommandEvent);

// Known to the run-time class information as "CRangeSlider", so it can be built by name.
wxIMPLEMENT_DYNAMIC_CLASS(CRangeSlider, wxControl);

static_assert(RANGE_LEFT_CHANGED == kLeftThumb && RANGE_RIGHT_CHANGED == kRightThumb &&
                  RANGE_BOTH_CHANGED == kMiddle,
              "a drag's part is the code it reports");

namespace {

const wxColour kTrackGrey(128, 128, 128);

// Fills a run of pixels exactly, whatever the device's line rasterisation; empty runs draw
// nothing.
void FillRun(wxDC& dc, const wxColour& colour, const wxRect& run) {
    if (run.width <= 0 || run.height <= 0) {
        return;
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(run);
}

// A filled rectangle with a 1-pixel outline.
void OutlinedRect(wxDC& dc, const wxRect& rect, const wxColour& fill, const wxColour& outline) {
    FillRun(dc, outline, rect);
    if (rect.width > 2 && rect.height > 2) {
        FillRun(dc, fill, wxRect(rect).Deflate(1));
    }
}

// Light along the left and top, shadow along the right and bottom of the rectangle from
// (l, t) to (r, b): the highlight runs from the bottom-left corner up and across to the
// top-right one, the shadow from there down and back, each line without its last pixel.
void RaisedEdge(wxDC& dc, const wxRect& rect, const wxColour& light, const wxColour& shadow) {
    const int l = rect.x;
    const int t = rect.y;
    const int r = rect.x + rect.width;
    const int b = rect.y + rect.height;
    if (r <= l || b <= t) {
        return;
    }
    FillRun(dc, light, wxRect(l, t + 1, 1, b - t));
    FillRun(dc, light, wxRect(l, t, r - l, 1));
    FillRun(dc, shadow, wxRect(r, t, 1, b - t));
    FillRun(dc, shadow, wxRect(l + 1, b, r - l, 1));
}

void Triangle(wxDC& dc, const std::array<wxPoint, 3>& points, const wxColour& colour) {
    dc.SetPen(wxPen(colour));
    dc.SetBrush(wxBrush(colour));
    dc.DrawPolygon(static_cast<int>(points.size()), points.data());
}

// A dotted frame, every other pixel along the edges, the way a focus rectangle looks.
void DottedFrame(wxDC& dc, const wxRect& rect, const wxColour& colour) {
    if (rect.width <= 0 || rect.height <= 0) {
        return;
    }
    const int right = rect.x + rect.width - 1;
    const int bottom = rect.y + rect.height - 1;
    for (int x = rect.x; x <= right; x += 2) {
        FillRun(dc, colour, wxRect(x, rect.y, 1, 1));
        FillRun(dc, colour, wxRect(x, bottom, 1, 1));
    }
    for (int y = rect.y; y <= bottom; y += 2) {
        FillRun(dc, colour, wxRect(rect.x, y, 1, 1));
        FillRun(dc, colour, wxRect(right, y, 1, 1));
    }
}

} // namespace

CRangeSlider::CRangeSlider(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style) {
    Create(parent, id, pos, size, style);
}

CRangeSlider::~CRangeSlider() {
    if (HasCapture()) {
        ReleaseMouse();
    }
}

bool CRangeSlider::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                          long style) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE)) {
        return false;
    }
    Bind(wxEVT_PAINT, &CRangeSlider::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CRangeSlider::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CRangeSlider::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CRangeSlider::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CRangeSlider::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &CRangeSlider::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &CRangeSlider::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CRangeSlider::OnFocus, this);
    // A screen reader reads the left end as the value and both ends as its text.
    Accessible::ValueSource value;
    value.value = [this] { return m_dLeft; };
    value.minimum = [this] { return m_dMin; };
    value.maximum = [this] { return m_dMax; };
    value.text = [this] { return wxString::Format("%g - %g", m_dLeft, m_dRight); };
    Accessible::ExposeValue(*this, Accessible::Role::Slider, std::move(value));
    return true;
}

void CRangeSlider::SetBounds(double a, double b) {
    const Values before = GetValues();
    m_dMin = std::min(a, b);
    m_dMax = std::max(a, b);
    ClampSelection();
    const Values after = GetValues();
    if (after.min != before.min || after.max != before.max || after.left != before.left ||
        after.right != before.right) {
        RefreshIfShown();
    }
}

void CRangeSlider::SetSelection(double left, double right) {
    wxASSERT_MSG(wxIsMainThread(), "the range slider belongs to the UI thread");
    const double oldLeft = m_dLeft;
    const double oldRight = m_dRight;
    m_dLeft = left;
    m_dRight = right;
    ClampSelection();
    if (m_dLeft != oldLeft || m_dRight != oldRight) {
        RefreshIfShown();
    }
}

void CRangeSlider::GetSelection(double& left, double& right) const {
    left = m_dLeft;
    right = m_dRight;
}

Values CRangeSlider::GetValues() const {
    return Values{m_dMin, m_dMax, m_dLeft, m_dRight};
}

Layout CRangeSlider::GetLayout() const {
    return ComputeLayout(wxRect(GetClientSize()), GetValues(), GetDragPart());
}

void CRangeSlider::StoreSelection(double left, double right) {
    if (left != m_dLeft || right != m_dRight) {
        m_dLeft = left;
        m_dRight = right;
        RefreshIfShown();
    }
}

void CRangeSlider::ClampSelection() {
    Values values = GetValues();
    const std::vector<int> codes = RangeSliderGeometry::ClampSelection(values);
    m_dLeft = values.left;
    m_dRight = values.right;
    for (int code : codes) {
        Notify(code);
    }
}

void CRangeSlider::Notify(int code) {
    wxWindow* parent = GetParent();
    if (parent == nullptr) {
        return;
    }
    wxCommandEvent event(EVT_RANGE_CHANGED, GetId());
    event.SetEventObject(this);
    event.SetInt(code);
    parent->ProcessWindowEvent(event);
}

void CRangeSlider::RefreshIfShown() {
    if (GetHandle() != nullptr) {
        Accessible::NotifyChanged(*this);
        Refresh(false);
    }
}

wxSize CRangeSlider::DoGetBestClientSize() const {
    // The clip dialog's slider is 96 x 10 dialog units.
    return ConvertDialogToPixels(wxSize(96, 10));
}

void CRangeSlider::Draw(wxDC& dc, const wxRect& client) const {
    if (client.IsEmpty()) {
        return;
    }
    const Part dragged = GetDragPart();
    const RangeSliderGeometry::Layout layout = ComputeLayout(client, GetValues(), dragged);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const Palette colours = GetPalette();

    OutlinedRect(dc, client, colours.track, colours.outline);

    // A dragged thumb has no raised edge, so it looks pressed.
    OutlinedRect(dc, layout.leftThumb, face, colours.outline);
    if (dragged != kLeftThumb) {
        RaisedEdge(dc, layout.leftHit, light, shadow);
    }
    Triangle(dc, layout.leftTriangle, colours.arrow);

    OutlinedRect(dc, layout.rightThumb, face, colours.outline);
    if (dragged != kRightThumb) {
        RaisedEdge(dc, layout.rightHit, light, shadow);
    }
    Triangle(dc, layout.rightTriangle, colours.arrow);

    FillRun(dc, colours.selection, layout.selection);
    if (m_bFocused) {
        DottedFrame(dc, layout.focus, colours.focus);
    }
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

CRangeSlider::Palette CRangeSlider::GetPalette() {
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    Palette colours;
    if (!ThemeColours::IsDark(face)) {
        // The slider's own look: grey track, white selection, black outlines and arrows.
        colours.track = kTrackGrey;
        colours.selection = *wxWHITE;
        colours.outline = *wxBLACK;
        colours.arrow = *wxBLACK;
        colours.focus = *wxBLACK;
        return colours;
    }
    // A dark theme: a white selection with black marks on dark thumbs would glare and hide
    // the arrows, so the track and selection take the theme's field and selection colours and
    // every mark the text colour readable on what it is drawn over.
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    const wxColour windowText = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    colours.track = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    colours.selection = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    colours.outline = ThemeColours::Readable(face, {text, windowText});
    colours.arrow = colours.outline;
    colours.focus = ThemeColours::Readable(
        colours.selection, {wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT), windowText});
    return colours;
}

void CRangeSlider::PaintTo(wxDC& target, const wxRect& clipBox) const {
    if (clipBox.IsEmpty()) {
        return;
    }
    CBufferDC dc(target, clipBox);
    Draw(dc, wxRect(GetClientSize()));
}

void CRangeSlider::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    PaintTo(dc, CBufferDC::PaintClipBox(*this));
}

void CRangeSlider::OnLeftDown(wxMouseEvent& event) {
    SetFocus();
    Refresh(false);
    if (m_bDragging) {
        return;
    }
    const RangeSliderGeometry::Layout layout = GetLayout();
    const wxPoint point = event.GetPosition();
    const Part part = RangeSliderGeometry::HitTest(layout, point);
    if (part == kNoPart) {
        return;
    }
    m_bDragging = true;
    m_nDragPart = part;
    m_ptGrabOffset = point - GrabCentre(layout, part);
    CaptureMouse();
}

void CRangeSlider::OnMotion(wxMouseEvent& event) {
    if (!m_bDragging) {
        event.Skip();
        return;
    }
    const RangeSliderGeometry::Layout layout = GetLayout();
    const Change change = Drag(m_nDragPart, event.GetX() - m_ptGrabOffset.x, layout.thumbWidth,
                               layout.trackLength, GetValues());
    StoreSelection(change.left, change.right);
    Notify(change.code);
}

void CRangeSlider::OnLeftUp(wxMouseEvent& event) {
    if (!m_bDragging) {
        event.Skip();
        return;
    }
    EndDrag();
}

void CRangeSlider::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // The capture is already gone: end the drag as a release would, without releasing.
    m_bDragging = false;
    RefreshIfShown();
}

void CRangeSlider::EndDrag() {
    m_bDragging = false;
    if (HasCapture()) {
        ReleaseMouse();
    }
    RefreshIfShown();
}

void CRangeSlider::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    int direction = 0;
    if (key == WXK_RIGHT || key == WXK_NUMPAD_RIGHT) {
        direction = 1;
    } else if (key == WXK_LEFT || key == WXK_NUMPAD_LEFT) {
        direction = -1;
    } else if ((key == WXK_UP || key == WXK_NUMPAD_UP || key == WXK_DOWN ||
                key == WXK_NUMPAD_DOWN) &&
               !event.AltDown()) {
        // Up and Down move nothing on a horizontal slider, but they are the slider's keys:
        // passed on, the dialog would take them to move the focus to another control.
        return;
    }
    // Alt with an arrow is a system key, not a slider move.
    if (direction == 0 || event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    Change change;
    if (!ArrowKey(direction, event.ShiftDown(), GetLayout().trackLength, GetValues(), change)) {
        return;
    }
    StoreSelection(change.left, change.right);
    Notify(change.code);
}

void CRangeSlider::OnFocus(wxFocusEvent& event) {
    m_bFocused = event.GetEventType() == wxEVT_SET_FOCUS;
    RefreshIfShown();
    event.Skip();
}
