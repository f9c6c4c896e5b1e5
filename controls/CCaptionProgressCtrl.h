// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/control.h>

/// Self-painted progress bar with a caption across it, drawn in contrasting colours over the
/// filled and the empty part. Driven like a native progress bar (range, position, step).
class CCaptionProgressCtrl : public wxControl {
public:
    /// Window style: a vertical bar that fills from the bottom and shows no caption.
    static constexpr long kVertical = wxVERTICAL;

    /// Both bounds of the range.
    struct Range {
        int iLow = 0;
        int iHigh = 0;
    };

    CCaptionProgressCtrl() = default;
    CCaptionProgressCtrl(wxWindow* parent, wxWindowID id = wxID_ANY,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxBORDER_SUNKEN);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_SUNKEN);

    /// Range from two unsigned 16-bit values (only their low 16 bits count).
    void SetRange(int low, int high);
    void SetRange32(int low, int high);
    /// Stores the position and redraws at once when the filled extent (the width, or the
    /// height of a vertical bar) changes; returns the previous position, or -1 when the window
    /// does not exist.
    int SetPos(int pos);
    int DeltaPos(int delta);
    /// Returns the previous step.
    int SetStep(int step);
    int StepIt();
    /// The lower bound when wantLow, else the upper bound; fills range when given.
    int GetRange(bool wantLow, Range* range = nullptr) const;
    int GetPos() const { return m_nPos; }

    /// Colours return the previous one; an invalid colour (wxNullColour) is the default.
    wxColour SetBarColour(const wxColour& colour);
    wxColour SetBkColour(const wxColour& colour);
    wxColour SetTextColour(const wxColour& colour);
    void SetShowCaption(bool show);
    bool GetShowCaption() const { return m_bShowCaption; }

    /// The caption text; an empty caption shows the percentage.
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_strCaption; }
    /// Copies the caption into buffer (at most size - 1 bytes and a zero); returns the count.
    int GetCaptionText(char* buffer, int size) const;

    /// Paints the bar for the client rectangle into dc.
    void Draw(wxDC& dc, const wxRect& client);
    /// Paints the part clipBox of the bar through a drawing buffer onto target.
    void PaintTo(wxDC& target, const wxRect& clipBox);

    // ---- from the batch worker: run on the UI thread, the caller waits ----
    void SetRangeFromAnyThread(int low, int high);
    int SetPosFromAnyThread(int pos);
    void SetLabelFromAnyThread(const wxString& label);

    /// A progress bar never takes the keyboard focus.
    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestClientSize() const override;

private:
    bool IsVertical() const { return HasFlag(kVertical); }
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxColour m_clrText;
    int m_nPos = 0;
    int m_nStep = 1;
    int m_nUpper = 100;
    int m_nLower = 0;
    wxString m_strCaption;
    bool m_bShowCaption = true;
    int m_nLastBarWidth = -1;
    wxColour m_clrBar;
    wxColour m_clrBk;
};
