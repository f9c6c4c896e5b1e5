// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CBufferDC.h"

#include <wx/window.h>

CBufferDC::CBufferDC(wxDC& target, const wxRect& clipBox) : m_target(target), m_rcClip(clipBox) {
    if (m_rcClip.IsEmpty()) {
        return;
    }
    m_bitmap.Create(m_rcClip.width, m_rcClip.height, target);
    SelectObject(m_bitmap);
    // Callers draw in the target's coordinates: the clip box's corner is the buffer's origin.
    SetDeviceOrigin(-m_rcClip.x, -m_rcClip.y);
    SetFont(target.GetFont());
}

CBufferDC::~CBufferDC() {
    if (!m_bitmap.IsOk()) {
        return;
    }
    DestroyClippingRegion();
    SetDeviceOrigin(-m_rcClip.x, -m_rcClip.y);
    m_target.Blit(m_rcClip.x, m_rcClip.y, m_rcClip.width, m_rcClip.height, this, m_rcClip.x,
                  m_rcClip.y, wxCOPY);
    SelectObject(wxNullBitmap);
}

wxRect CBufferDC::PaintClipBox(const wxWindow& window) {
    wxRect box = window.GetUpdateRegion().GetBox();
    return box.Intersect(wxRect(window.GetClientSize()));
}
