// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>

/// The clip dialog's picture area: shows its own picture scaled to its size, and is the window
/// a video plays in. A window of its own (not a static picture) so that a player can draw into
/// it; when the player lets go, a repaint brings the picture back.
class CPicturePanel : public wxPanel {
public:
    CPicturePanel(wxWindow* parent, wxWindowID id, const wxBitmap& picture, const wxPoint& pos,
                  const wxSize& size);

    const wxBitmap& Picture() const { return m_picture; }

private:
    void OnPaint(wxPaintEvent& event);

    wxBitmap m_picture;
};
