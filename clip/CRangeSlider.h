// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "RangeSliderGeometry.h"

#include <wx/control.h>
#include <wx/event.h>

// What a change of the selection was, carried in the event's GetInt().
constexpr int RANGE_LEFT_CHANGED = 0;
constexpr int RANGE_RIGHT_CHANGED = 1;
constexpr int RANGE_BOTH_CHANGED = 2;

/// Sent synchronously to the slider's parent on every change of the selection (drags, keys and
/// clamping); GetInt() holds the change code, GetId() the slider's id.
wxDECLARE_EVENT(EVT_RANGE_CHANGED, wxCommandEvent);

/// A horizontal slider with two thumbs selecting [left, right] of a range [min, max] of real
/// numbers. It paints itself, takes the mouse (either thumb, or the part between them to move
/// the whole selection) and the Left and Right arrow keys; Up and Down move nothing but keep
/// the focus. UI thread only.
class CRangeSlider : public wxControl {
public:
    CRangeSlider() = default;
    ~CRangeSlider() override;
    CRangeSlider(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

    /// The range is [smaller, larger] of the two; the selection is clamped into it.
    void SetBounds(double a, double b);
    /// Stores the two values as given (not reordered), then clamps them into the range.
    void SetSelection(double left, double right);
    void GetSelection(double& left, double& right) const;
    double GetMin() const { return m_dMin; }
    double GetMax() const { return m_dMax; }

    /// Paints the whole control for a client rectangle into dc (geometry from the rectangle's
    /// size, drawn from its top-left corner).
    void Draw(wxDC& dc, const wxRect& client) const;
    /// Paints the part clipBox of the control through a drawing buffer onto target.
    void PaintTo(wxDC& target, const wxRect& clipBox) const;

    /// Colours the slider paints with: its own on a light theme, readable theme colours on a
    /// dark one.
    struct Palette {
        wxColour track;
        wxColour selection;
        wxColour outline;
        wxColour arrow;
        wxColour focus;
    };
    static Palette GetPalette();

    /// The layout of the current state over the current client area.
    RangeSliderGeometry::Layout GetLayout() const;
    /// The part being dragged, or kNoPart.
    RangeSliderGeometry::Part GetDragPart() const {
        return m_bDragging ? m_nDragPart : RangeSliderGeometry::kNoPart;
    }

protected:
    wxSize DoGetBestClientSize() const override;
    /// The control draws its own outline.
    wxBorder GetDefaultBorder() const override { return wxBORDER_NONE; }

private:
    RangeSliderGeometry::Values GetValues() const;
    // Stores new ends; repaints when they differ from the old ones.
    void StoreSelection(double left, double right);
    void ClampSelection();
    void Notify(int code);
    void RefreshIfShown();
    void EndDrag();

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);

    bool m_bDragging = false;
    RangeSliderGeometry::Part m_nDragPart = RangeSliderGeometry::kNoPart;
    wxPoint m_ptGrabOffset;
    bool m_bFocused = false;

    wxDECLARE_DYNAMIC_CLASS(CRangeSlider);

protected:
    double m_dMin = 0.0;
    double m_dMax = 1.0;
    double m_dLeft = 0.0;
    double m_dRight = 1.0;
};
