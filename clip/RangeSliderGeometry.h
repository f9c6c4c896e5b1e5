// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// Geometry and value rules of the range slider, kept free of windows so that painting,
// hit-testing, the mouse and key handlers and the tests share one definition. Rectangles follow
// wxRect (x, y, width, height); a rectangle of zero or negative width or height is empty.

#include <wx/gdicmn.h>

#include <array>
#include <vector>

namespace RangeSliderGeometry {

/// What a press grabbed: the left thumb, the right thumb or the part between them.
enum Part { kNoPart = -1, kLeftThumb = 0, kRightThumb = 1, kMiddle = 2 };

/// The range and the selection, as the slider holds them.
struct Values {
    double min = 0.0;
    double max = 1.0;
    double left = 0.0;
    double right = 1.0;
};

/// Width of each thumb for a client height: (3 * height) / 4.
int ThumbWidth(int height);

/// Pixels the range maps onto: the client width less both thumbs; may be 0 or negative.
int TrackLength(int width, int height);

/// Pixel offset of a value on the track, trunc((v - min) / (max - min) * track + 0.5). An empty
/// range (max <= min), a track of no pixels or a value that is not a number all map to 0, so
/// both thumbs sit at the left end; far-off values are held to a few million pixels.
int ValueToPixel(double value, double min, double max, int trackLength);

/// Everything painting and hit-testing need, for one client rectangle and one state.
struct Layout {
    int thumbWidth = 0;  // T
    int trackLength = 0; // L
    int leftPixel = 0;   // a = p(left)
    int rightPixel = 0;  // b = p(right)
    wxRect leftThumb;    // (a, 0) to (a + T, H)
    wxRect rightThumb;   // (b + T, 0) to (b + 2T, H)
    wxRect leftHit;      // left thumb shrunk by 1 at left and top, 2 at right and bottom
    wxRect rightHit;     // the same, or the whole right thumb while it is dragged
    wxRect middle;       // between the two hit rectangles, full height
    wxRect selection;    // the white part: (a + T + 1, 1) to (b + T, H - 1)
    wxRect focus;        // the selection shrunk by 3 on every side
    std::array<wxPoint, 3> leftTriangle;  // pointing right
    std::array<wxPoint, 3> rightTriangle; // pointing left
};

/// The layout for a client rectangle (coordinates are offset by its top-left corner); dragged is
/// the part being dragged, or kNoPart.
Layout ComputeLayout(const wxRect& client, const Values& values, Part dragged);

/// The part under a point: left hit rectangle, then right, then the middle; else kNoPart.
Part HitTest(const Layout& layout, const wxPoint& point);

/// Centre of the rectangle a part is grabbed by, as the press offset is measured from it.
wxPoint GrabCentre(const Layout& layout, Part part);

/// Result of one mouse move or key: new ends and the change code to report.
struct Change {
    double left = 0.0;
    double right = 0.0;
    int code = 0;
};

/// One mouse move while part is dragged; x is the pointer's x less the grab offset. A track of
/// no pixels keeps the values (and reports the code a move that changed nothing reports).
Change Drag(Part part, int x, int thumbWidth, int trackLength, const Values& values);

/// An arrow key: direction +1 (right) or -1 (left); with shift only the right end moves, and it
/// does not pass below the left end. Returns false, and leaves change alone, when the keys are
/// inert (an empty range or a track of no pixels); otherwise change holds the ends (unchanged
/// when the move would leave the track) and the code.
bool ArrowKey(int direction, bool shift, int trackLength, const Values& values, Change& change);

/// Clamps the selection into the range and returns the change codes in the order they are to
/// be reported.
std::vector<int> ClampSelection(Values& values);

} // namespace RangeSliderGeometry
