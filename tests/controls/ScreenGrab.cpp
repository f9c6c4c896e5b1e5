// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ScreenGrab.h"

// Xlib last: its macros (None, Bool, Status) would clash with the toolkit's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Returns how far a channel mask must be shifted down, which is the index of its lowest set bit;
// for example, 0xFF0000 gives 16. A zero mask returns 0 because the builtin is undefined for 0.
int Shift(unsigned long mask) {
    return mask == 0 ? 0 : __builtin_ctzl(mask);
}

} // namespace

wxImage GrabScreen(const wxRect& area) {
    // A connection of its own for each call, closed at the end, so each grab reads the server
    // afresh.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return wxImage();
    }
    XImage* pixels = XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                               static_cast<unsigned>(area.width),
                               static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    wxImage image;
    if (pixels != nullptr) {
        image.Create(area.width, area.height);
        const int rs = Shift(pixels->red_mask);
        const int gs = Shift(pixels->green_mask);
        const int bs = Shift(pixels->blue_mask);
        for (int y = 0; y < area.height; ++y) {
            for (int x = 0; x < area.width; ++x) {
                // Each channel is masked and shifted down to the bottom, and the cast keeps its
                // low 8 bits.
                const unsigned long p = XGetPixel(pixels, x, y);
                image.SetRGB(x, y, static_cast<unsigned char>((p & pixels->red_mask) >> rs),
                             static_cast<unsigned char>((p & pixels->green_mask) >> gs),
                             static_cast<unsigned char>((p & pixels->blue_mask) >> bs));
            }
        }
        // Frees the pixel data fetched by XGetImage; the display is closed whether or not an image
        // came.
        XDestroyImage(pixels);
    }
    XCloseDisplay(display);
    return image;
}
