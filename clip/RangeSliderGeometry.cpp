// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "RangeSliderGeometry.h"

#include <cmath>

namespace RangeSliderGeometry {

namespace {

// Pixel offsets are held to this distance, so that a value far outside the range still gives
// rectangles whose arithmetic stays inside an int.
constexpr double kFarPixel = 4.0e6;

// The integer part of a pixel position (truncated toward zero); not-a-number is 0.
int TruncatePixel(double position) {
    // Every comparison with NaN is false, so NaN must be caught here first; otherwise it would
    // fall through to the cast, which has no defined result for NaN.
    if (std::isnan(position)) {
        return 0;
    }
    // Clamping keeps the cast in range and keeps later sums such as x0 + a + t well inside an int.
    if (position > kFarPixel) {
        return static_cast<int>(kFarPixel);
    }
    if (position < -kFarPixel) {
        return -static_cast<int>(kFarPixel);
    }
    return static_cast<int>(position);
}

// Midpoint of a span, summed before halving: from 10 and length 5 give 25 / 2 = 12. Integer
// division truncates toward zero, so a negative sum rounds up.
int CentreOf(int from, int length) {
    return (from + from + length) / 2;
}

} // namespace

// For a client height of 20 this gives 60 / 4 = 15 pixels.
int ThumbWidth(int height) {
    return (3 * height) / 4;
}

// A 200 by 20 client gives 200 - 2 * 15 = 170 track pixels; a client narrower than both thumbs
// gives a negative length.
int TrackLength(int width, int height) {
    return width - 2 * ThumbWidth(height);
}

int ValueToPixel(double value, double min, double max, int trackLength) {
    const double span = max - min;
    // !(span > 0.0) also catches a NaN span.
    if (!(span > 0.0) || trackLength <= 0) {
        return 0;
    }
    // Adding 0.5 before truncation rounds offsets of zero or more to the nearest pixel: value 5 on
    // [0, 10] over 170 pixels gives 85 + 0.5, which truncates to 85.
    return TruncatePixel((value - min) / span * trackLength + 0.5);
}

// Worked case: client (0, 0, 200, 20) and selection [0, 10] of [0, 10] give T 15, L 170, a 0 and b
// 170, so leftThumb is (0, 0, 15, 20) and rightThumb is (185, 0, 15, 20).
Layout ComputeLayout(const wxRect& client, const Values& values, Part dragged) {
    Layout layout;
    const int h = client.height;
    const int t = ThumbWidth(h);
    layout.thumbWidth = t;
    layout.trackLength = TrackLength(client.width, h);
    const int a = ValueToPixel(values.left, values.min, values.max, layout.trackLength);
    const int b = ValueToPixel(values.right, values.min, values.max, layout.trackLength);
    layout.leftPixel = a;
    layout.rightPixel = b;

    const int x0 = client.x;
    const int y0 = client.y;
    layout.leftThumb = wxRect(x0 + a, y0, t, h);
    // The right thumb is offset by an extra T, so the two thumbs sit side by side even when a
    // equals b.
    layout.rightThumb = wxRect(x0 + b + t, y0, t, h);
    layout.leftHit = wxRect(x0 + a + 1, y0 + 1, t - 3, h - 3);
    // A dragged right thumb is grabbed by its whole rectangle; the left one always by the
    // shrunk one.
    layout.rightHit =
        dragged == kRightThumb ? layout.rightThumb : wxRect(x0 + b + t + 1, y0 + 1, t - 3, h - 3);
    // The middle spans from one pixel past the left hit rectangle to one pixel before the right
    // one; when those meet, its width is zero or less and it is empty.
    const int middleLeft = layout.leftHit.x + layout.leftHit.width + 1;
    const int middleRight = layout.rightHit.x - 1;
    layout.middle = wxRect(middleLeft, y0, middleRight - middleLeft, h);

    // When a equals b the width is -1, so the selection is empty.
    layout.selection = wxRect(x0 + a + t + 1, y0 + 1, b - a - 1, h - 2);
    layout.focus = wxRect(layout.selection.x + 3, layout.selection.y + 3,
                          layout.selection.width - 6, layout.selection.height - 6);

    // The left arrow has its upright edge at T / 3 and its tip at 2T / 3; the right arrow mirrors
    // it inside the right thumb.
    layout.leftTriangle = {wxPoint(x0 + a + t / 3, y0 + h / 3),
                           wxPoint(x0 + a + t / 3, y0 + (2 * h) / 3),
                           wxPoint(x0 + a + (2 * t) / 3, y0 + h / 2)};
    layout.rightTriangle = {wxPoint(x0 + b + t + (2 * t) / 3, y0 + h / 3),
                            wxPoint(x0 + b + t + (2 * t) / 3, y0 + (2 * h) / 3),
                            wxPoint(x0 + b + t + t / 3, y0 + h / 2)};
    return layout;
}

Part HitTest(const Layout& layout, const wxPoint& point) {
    // Left is tested first, so a point inside both hit rectangles grabs the left thumb.
    if (layout.leftHit.Contains(point)) {
        return kLeftThumb;
    }
    if (layout.rightHit.Contains(point)) {
        return kRightThumb;
    }
    if (layout.middle.Contains(point)) {
        return kMiddle;
    }
    return kNoPart;
}

wxPoint GrabCentre(const Layout& layout, Part part) {
    // Any part other than the two thumbs, kNoPart included, takes the middle rectangle.
    const wxRect& r = part == kLeftThumb    ? layout.leftHit
                      : part == kRightThumb ? layout.rightHit
                                            : layout.middle;
    return wxPoint(CentreOf(r.x, r.width), CentreOf(r.y, r.height));
}

Change Drag(Part part, int x, int thumbWidth, int trackLength, const Values& values) {
    // The code starts at 2 for the middle and 0 otherwise; only a right drag that moves the right
    // end changes it.
    Change change{values.left, values.right, part == kMiddle ? 2 : 0};
    // Without track pixels there is no pixel to value mapping: the drag holds still.
    if (trackLength <= 0 || part == kNoPart) {
        return change;
    }
    const double span = values.max - values.min;
    const double length = trackLength;
    switch (part) {
    case kLeftThumb: {
        // x - T / 2 is the left thumb's offset measured from its centre: T 15, L 170, range [0,
        // 10] and x 92 give 0 + 85 / 170 * 10 = 5.
        double left = values.min + (x - thumbWidth / 2) / length * span;
        // The test against the right end runs first, so when right is below min, min wins.
        if (left >= values.right) {
            left = values.right;
        }
        if (left <= values.min) {
            left = values.min;
        }
        change.left = left;
        break;
    }
    case kRightThumb: {
        // The right thumb's centre lies 3T / 2 past b (45 / 2 = 22 for T 15), so x 107 gives 85 /
        // 170 * 10 = 5.
        double right = values.min + (x - (3 * thumbWidth) / 2) / length * span;
        if (right <= values.left) {
            right = values.left;
        }
        if (right >= values.max) {
            right = values.max;
        }
        change.right = right;
        change.code = right != values.right ? 1 : 0;
        break;
    }
    case kMiddle: {
        const double width = values.right - values.left;
        // g is the pointer's value offset, taken from the middle of the selection, and the
        // selection keeps its width around it: [2, 6] with x 100 gives g 5 and so [3, 7].
        const double g = (x - thumbWidth) / length * span;
        double left = values.min + g - width / 2;
        double right = values.min + g + width / 2;
        if (left <= values.min) {
            left = values.min;
            right = values.min + width;
        }
        // This clamp runs after the one at min, so at the max end it has the last word.
        if (right >= values.max) {
            right = values.max;
            left = values.max - width;
        }
        change.left = left;
        change.right = right;
        break;
    }
    case kNoPart:
        break;
    }
    return change;
}

bool ArrowKey(int direction, bool shift, int trackLength, const Values& values, Change& change) {
    if (trackLength <= 0) {
        return false;
    }
    // Value per track pixel: range [0, 10] over 100 pixels gives 0.1; a NaN or empty range fails
    // the next test.
    const double pixel = (values.max - values.min) / trackLength;
    if (!(pixel > 0.0)) {
        return false;
    }
    // Both ends are snapped to whole pixels first: left 2.0 gives pl 20, right 5.0 gives pr 50,
    // and a plain right arrow gives [2.1, 5.1] with code 2.
    int pl = TruncatePixel((values.left - values.min) / pixel + 0.5);
    int pr = TruncatePixel((values.right - values.min) / pixel + 0.5);
    pr += direction;
    if (!shift) {
        pl += direction;
    }
    // With shift the code is 0 even though it is the right end that moves.
    change = Change{values.left, values.right, shift ? 0 : 2};
    // Shift only resizes: the right end stops at the left one, as a drag does.
    if (pl >= 0 && pr <= trackLength && (!shift || pr >= pl)) {
        // Ends are rebuilt from pixels, so after any key both lie on the pixel grid.
        change.left = pl * pixel + values.min;
        change.right = pr * pixel + values.min;
    }
    return true;
}

// Left is clamped before right: range [0, 10] with selection [-3, -1] gives [0, 0] and codes {0,
// 1}; a selection already inside the range gives no codes.
std::vector<int> ClampSelection(Values& values) {
    std::vector<int> codes;
    if (values.left < values.min) {
        values.left = values.min;
        codes.push_back(0);
        if (values.right < values.left) {
            values.right = values.left;
            codes.push_back(1);
        }
    }
    if (values.right > values.max) {
        values.right = values.max;
        codes.push_back(1);
        if (values.left > values.right) {
            values.left = values.right;
            codes.push_back(0);
        }
    }
    return codes;
}

} // namespace RangeSliderGeometry
