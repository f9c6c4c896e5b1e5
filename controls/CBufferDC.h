// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

class wxWindow;

/// Off-screen drawing context of the self-painting controls: it takes all drawing in the
/// target's own coordinates and copies its clip box to the target when it goes out of scope.
class CBufferDC : public wxMemoryDC {
public:
    /// Buffers the part clipBox of target; an empty clip box buffers nothing.
    CBufferDC(wxDC& target, const wxRect& clipBox);
    ~CBufferDC() override;

    CBufferDC(const CBufferDC&) = delete;
    CBufferDC& operator=(const CBufferDC&) = delete;

    /// The part of the target this buffer covers.
    const wxRect& GetClipBox() const { return m_rcClip; }

    /// Size of the backing bitmap (the clip box's size).
    wxSize GetBufferSize() const { return m_bitmap.IsOk() ? m_bitmap.GetSize() : wxSize(); }

    /// The part of a window a paint handler has to redraw: its update region's bounding box
    /// within the client area.
    static wxRect PaintClipBox(const wxWindow& window);

private:
    wxDC& m_target;
    wxRect m_rcClip;
    wxBitmap m_bitmap;
};
