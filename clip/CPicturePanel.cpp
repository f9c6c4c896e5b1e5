// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CPicturePanel.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>

CPicturePanel::CPicturePanel(wxWindow* parent, wxWindowID id, const wxBitmap& picture,
                             const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxBORDER_SUNKEN), m_picture(picture) {
    // The paint handler covers every pixel itself, so the background is not erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CPicturePanel::OnPaint, this);
}

void CPicturePanel::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    // With no usable picture or an empty client area, the panel is just cleared to its background
    // colour.
    if (!m_picture.IsOk() || client.x <= 0 || client.y <= 0) {
        dc.SetBackground(GetBackgroundColour());
        dc.Clear();
        return;
    }
    // A picture already at the client size is drawn as it is, with no conversion.
    if (m_picture.GetSize() == client) {
        dc.DrawBitmap(m_picture, 0, 0);
        return;
    }
    // Otherwise it is stretched to fill the client area, aspect ratio not kept: a 320x240 picture
    // in a 400x200 panel is drawn 400x200.
    wxImage scaled = m_picture.ConvertToImage().Scale(client.x, client.y, wxIMAGE_QUALITY_HIGH);
    dc.DrawBitmap(wxBitmap(scaled), 0, 0);
}
