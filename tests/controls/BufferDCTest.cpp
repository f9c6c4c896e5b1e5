// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The drawing buffer covers exactly its clip box and draws in the target's coordinates.

#include "CBufferDC.h"
#include "GuiTestSupport.h"

namespace {

// Paints a grey 100 by 80 target, then draws through a buffer clipped to x 30, y 20, 25 by 15. The
// buffer fills far past the clip in red and puts a 2 by 2 blue square at target point (31, 21).
// Every pixel outside the clip must stay grey, and inside it every pixel must be red except those
// four blue ones. That shows the buffer is only 25 by 15 yet takes target coordinates.
TEST(BufferDC, CoversOnlyTheClipBoxInTargetCoordinates) {
    const wxColour grey(200, 200, 200);
    const wxRect clip(30, 20, 25, 15);
    const wxImage image = PaintImage(wxSize(100, 80), [&](wxDC& target) {
        target.SetBackground(wxBrush(grey));
        target.Clear();
        CBufferDC buffer(target, clip);
        EXPECT_EQ(buffer.GetBufferSize(), wxSize(25, 15));
        buffer.SetPen(*wxTRANSPARENT_PEN);
        buffer.SetBrush(*wxRED_BRUSH);
        buffer.DrawRectangle(0, 0, 100, 80);
        buffer.SetBrush(*wxBLUE_BRUSH);
        buffer.DrawRectangle(31, 21, 2, 2);
    });
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 100; ++x) {
            wxColour expected = grey;
            if (clip.Contains(x, y)) {
                expected = (x == 31 || x == 32) && (y == 21 || y == 22) ? *wxBLUE : *wxRED;
            }
            ASSERT_EQ(PixelAt(image, x, y), expected) << x << "," << y;
        }
    }
}

// A zero-width clip gives an empty buffer that is not ok. The whole image must keep the colour it
// started with, because nothing reaches the target.
TEST(BufferDC, EmptyClipBoxChangesNothing) {
    const wxImage image = PaintImage(wxSize(20, 20), [](wxDC& target) {
        CBufferDC buffer(target, wxRect(5, 5, 0, 10));
        EXPECT_EQ(buffer.GetBufferSize(), wxSize());
        EXPECT_FALSE(buffer.IsOk());
    });
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(PixelAt(image, x, y), wxColour(255, 0, 255));
        }
    }
}

} // namespace
