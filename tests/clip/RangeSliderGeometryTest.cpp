// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The range slider's geometry and value rules, without a display.

#include "RangeSliderGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using namespace RangeSliderGeometry;

// Tests the RangeSliderGeometry functions, which need no window, with worked numbers. They cover
// track length and thumb width, value-to-pixel mapping, and the Layout of thumbs, hit rectangles,
// middle, selection, focus box and triangles. They also cover hit testing, grab centres, and the
// Change that a drag, an arrow key or ClampSelection yields. Most cases use a 230 x 20 client over
// 0..100 selected 25..75, where one track pixel is worth 0.5. This PrintTo overload lets gtest
// show a wxRect in failure messages.
inline void PrintTo(const wxRect& rect, std::ostream* out) {
    *out << "(" << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << ")";
}

namespace {

// A 230 x 20 client: thumbs 15 wide, a 200-pixel track.
const wxRect kClient(0, 0, 230, 20);

Values Range(double min, double max, double left, double right) {
    return Values{min, max, left, right};
}

// The heights fit three quarters of the height rounded down: 20 gives 15, and 10 gives 7.5, cut to
// 7. The track is the width less two thumbs, 230 - 2 * 15 = 200, and it is not kept from going
// negative.
TEST(RangeSliderGeometry, ThumbWidthAndTrackLength) {
    EXPECT_EQ(ThumbWidth(20), 15);
    EXPECT_EQ(ThumbWidth(10), 7);
    EXPECT_EQ(ThumbWidth(1), 0);
    EXPECT_EQ(TrackLength(230, 20), 200);
    EXPECT_EQ(TrackLength(30, 20), 0);
    EXPECT_EQ(TrackLength(20, 20), -10);
}

// Pixel = (value - min) / (max - min) * track, plus a half, truncated. So 0.25 gives 0.5 + 0.5 =
// 1, while 0.2 gives 0.4 + 0.5 = 0. A value of -1.0 gives -2 + 0.5 = -1.5, which truncates to -1.
TEST(RangeSliderGeometry, ValueToPixelRoundsHalfUp) {
    EXPECT_EQ(ValueToPixel(25.0, 0.0, 100.0, 200), 50);
    EXPECT_EQ(ValueToPixel(100.0, 0.0, 100.0, 200), 200);
    EXPECT_EQ(ValueToPixel(0.25, 0.0, 100.0, 200), 1);
    EXPECT_EQ(ValueToPixel(0.2, 0.0, 100.0, 200), 0);
    EXPECT_EQ(ValueToPixel(15.0, 10.0, 20.0, 100), 50);
    // Below the range the integer part truncates toward zero.
    EXPECT_EQ(ValueToPixel(-1.0, 0.0, 100.0, 200), -1);
}

// Equal bounds, a track of zero or less and NaN all map to pixel 0. Huge and infinite values come
// back bounded at plus or minus 4000000 for this track rather than as an out-of-range int.
TEST(RangeSliderGeometry, ValueToPixelWithoutAMappingIsZero) {
    EXPECT_EQ(ValueToPixel(7.0, 5.0, 5.0, 200), 0);
    EXPECT_EQ(ValueToPixel(50.0, 0.0, 100.0, 0), 0);
    EXPECT_EQ(ValueToPixel(50.0, 0.0, 100.0, -10), 0);
    EXPECT_EQ(ValueToPixel(std::nan(""), 0.0, 100.0, 200), 0);
    EXPECT_EQ(ValueToPixel(1e300, 0.0, 1.0, 200), 4000000);
    EXPECT_EQ(ValueToPixel(-1e300, 0.0, 1.0, 200), -4000000);
    EXPECT_EQ(ValueToPixel(std::numeric_limits<double>::infinity(), 0.0, 1.0, 200), 4000000);
}

// The left thumb starts at leftPixel 50 and the right one at rightPixel + thumbWidth = 165, so the
// two never overlap. Each hit rectangle drops the thumb's first column and row and its last two,
// which leaves out the outline and the shadow.
TEST(RangeSliderGeometry, LayoutOfAQuarterToThreeQuarters) {
    const Layout l = ComputeLayout(kClient, Range(0, 100, 25, 75), kNoPart);
    EXPECT_EQ(l.thumbWidth, 15);
    EXPECT_EQ(l.trackLength, 200);
    EXPECT_EQ(l.leftPixel, 50);
    EXPECT_EQ(l.rightPixel, 150);
    EXPECT_EQ(l.leftThumb, wxRect(50, 0, 15, 20));
    EXPECT_EQ(l.rightThumb, wxRect(165, 0, 15, 20));
    EXPECT_EQ(l.leftHit, wxRect(51, 1, 12, 17));
    EXPECT_EQ(l.rightHit, wxRect(166, 1, 12, 17));
    // The middle spans 64..164, from the left thumb's last column to just before the right thumb.
    // The selection starts at 66 and loses the top and bottom rows. The focus box insets the
    // selection by 3 on each side: 66 + 3 = 69 and 99 - 6 = 93.
    EXPECT_EQ(l.middle, wxRect(64, 0, 101, 20));
    EXPECT_EQ(l.selection, wxRect(66, 1, 99, 18));
    EXPECT_EQ(l.focus, wxRect(69, 4, 93, 12));
    // Each triangle spans rows 6..13 with its point on row 10. It lies 5 to 10 columns into its
    // thumb, pointing inward.
    EXPECT_EQ(l.leftTriangle[0], wxPoint(55, 6));
    EXPECT_EQ(l.leftTriangle[1], wxPoint(55, 13));
    EXPECT_EQ(l.leftTriangle[2], wxPoint(60, 10));
    EXPECT_EQ(l.rightTriangle[0], wxPoint(175, 6));
    EXPECT_EQ(l.rightTriangle[1], wxPoint(175, 13));
    EXPECT_EQ(l.rightTriangle[2], wxPoint(170, 10));
}

// While the right thumb is dragged, its hit rectangle grows to the whole thumb and the middle
// loses one column. A dragged left thumb keeps its inset hit rectangle.
TEST(RangeSliderGeometry, DraggedRightThumbIsGrabbedByItsWholeRectangle) {
    const Layout right = ComputeLayout(kClient, Range(0, 100, 25, 75), kRightThumb);
    EXPECT_EQ(right.rightHit, wxRect(165, 0, 15, 20));
    EXPECT_EQ(right.middle, wxRect(64, 0, 100, 20));
    const Layout left = ComputeLayout(kClient, Range(0, 100, 25, 75), kLeftThumb);
    EXPECT_EQ(left.leftHit, wxRect(51, 1, 12, 17));
}

TEST(RangeSliderGeometry, LayoutFollowsTheClientCorner) {
    const Layout l = ComputeLayout(wxRect(10, 5, 230, 20), Range(0, 100, 25, 75), kNoPart);
    EXPECT_EQ(l.leftThumb, wxRect(60, 5, 15, 20));
    EXPECT_EQ(l.selection, wxRect(76, 6, 99, 18));
    EXPECT_EQ(l.rightTriangle[2], wxPoint(180, 15));
}

// When left equals right the thumbs sit side by side and the selection and focus box are empty.
// The middle shrinks to column 114, the left thumb's last column.
TEST(RangeSliderGeometry, TouchingThumbsLeaveNoSelection) {
    const Layout l = ComputeLayout(kClient, Range(0, 100, 50, 50), kNoPart);
    EXPECT_EQ(l.leftThumb, wxRect(100, 0, 15, 20));
    EXPECT_EQ(l.rightThumb, wxRect(115, 0, 15, 20));
    EXPECT_TRUE(l.selection.IsEmpty());
    EXPECT_TRUE(l.focus.IsEmpty());
    EXPECT_EQ(l.middle, wxRect(114, 0, 1, 20));
}

// Without a value-to-pixel mapping both pixels are 0. The thumbs are then placed as for a
// selection at the minimum, even when the track is negative.
TEST(RangeSliderGeometry, EqualBoundsAndNoTrackPutBothThumbsAtTheLeft) {
    const Layout same = ComputeLayout(kClient, Range(5, 5, 5, 5), kNoPart);
    EXPECT_EQ(same.leftThumb, wxRect(0, 0, 15, 20));
    EXPECT_EQ(same.rightThumb, wxRect(15, 0, 15, 20));
    const Layout narrow = ComputeLayout(wxRect(0, 0, 20, 20), Range(0, 100, 25, 75), kNoPart);
    EXPECT_EQ(narrow.trackLength, -10);
    EXPECT_EQ(narrow.leftThumb, wxRect(0, 0, 15, 20));
    EXPECT_EQ(narrow.rightThumb, wxRect(15, 0, 15, 20));
}

// Only the hit rectangles and the middle respond. The left outline (50), the shadow column (63),
// the right outline (165) and bare track on either side all give kNoPart.
TEST(RangeSliderGeometry, HitTestOrderAndEdges) {
    const Layout l = ComputeLayout(kClient, Range(0, 100, 25, 75), kNoPart);
    EXPECT_EQ(HitTest(l, wxPoint(51, 1)), kLeftThumb);
    EXPECT_EQ(HitTest(l, wxPoint(62, 17)), kLeftThumb);
    EXPECT_EQ(HitTest(l, wxPoint(50, 10)), kNoPart); // the thumb's outline
    EXPECT_EQ(HitTest(l, wxPoint(57, 18)), kNoPart); // below the hit rectangle
    EXPECT_EQ(HitTest(l, wxPoint(63, 10)), kNoPart); // its shadow column
    EXPECT_EQ(HitTest(l, wxPoint(64, 0)), kMiddle);
    EXPECT_EQ(HitTest(l, wxPoint(164, 19)), kMiddle);
    EXPECT_EQ(HitTest(l, wxPoint(165, 10)), kNoPart);
    EXPECT_EQ(HitTest(l, wxPoint(166, 1)), kRightThumb);
    EXPECT_EQ(HitTest(l, wxPoint(177, 17)), kRightThumb);
    EXPECT_EQ(HitTest(l, wxPoint(10, 10)), kNoPart);
    EXPECT_EQ(HitTest(l, wxPoint(200, 10)), kNoPart);
}

// Grab centres use integer halves of the hit rectangles: 51 + 12 / 2 = 57 and 1 + 17 / 2 = 9. For
// the middle the centre is 64 + 101 / 2 = 114.
TEST(RangeSliderGeometry, GrabCentres) {
    const Layout l = ComputeLayout(kClient, Range(0, 100, 25, 75), kNoPart);
    EXPECT_EQ(GrabCentre(l, kLeftThumb), wxPoint(57, 9));
    EXPECT_EQ(GrabCentre(l, kRightThumb), wxPoint(172, 9));
    EXPECT_EQ(GrabCentre(l, kMiddle), wxPoint(114, 10));
}

struct DragCase {
    Part part;
    int x;
    double left, right;
    int code;
};

// The cases fit left = (x - 7) / 200 * 100 and right = (x - 22) / 200 * 100. A middle drag takes g
// = (x - 15) / 200 * 100 as the new midpoint, 50 at the start, and keeps the width of 50 against
// either end. Left drags give code 0 and middle drags code 2. Right drags give 1, but 0 when the
// value is unchanged.
TEST(RangeSliderGeometry, DragsStopAtTheOtherThumbAndTheEnds) {
    // 0..100 selected 25..75, thumbs 15 wide over 200 pixels.
    const DragCase cases[] = {
        {kLeftThumb, 107, 50, 75, 0},    // (107 - 7) / 200 * 100
        {kLeftThumb, 300, 75, 75, 0},    // stops at the right thumb
        {kLeftThumb, -100, 0, 75, 0},    // stops at the lower end
        {kLeftThumb, 57, 25, 75, 0},     // unchanged, still code 0
        {kRightThumb, 122, 25, 50, 1},   // (122 - 22) / 200 * 100
        {kRightThumb, 0, 25, 25, 1},     // stops at the left thumb
        {kRightThumb, 1000, 25, 100, 1}, // stops at the upper end
        {kRightThumb, 172, 25, 75, 0},   // unchanged: code 0
        {kMiddle, 115, 25, 75, 2},       // g = 50: unchanged, code 2
        {kMiddle, 135, 35, 85, 2},       // g = 60
        {kMiddle, 1000, 50, 100, 2},     // keeps the width at the upper end
        {kMiddle, -1000, 0, 50, 2},      // and at the lower end
    };
    for (const DragCase& c : cases) {
        const Change change = Drag(c.part, c.x, 15, 200, Range(0, 100, 25, 75));
        EXPECT_DOUBLE_EQ(change.left, c.left) << "part " << c.part << " to " << c.x;
        EXPECT_DOUBLE_EQ(change.right, c.right) << "part " << c.part << " to " << c.x;
        EXPECT_EQ(change.code, c.code) << "part " << c.part << " to " << c.x;
    }
}

// A track of zero or less changes no value. The unchanged right thumb then reports 0 and the
// middle still reports 2. With equal bounds every drag lands on the single value.
TEST(RangeSliderGeometry, DragsWithoutTrackOrSpanKeepTheValues) {
    for (int track : {0, -10}) {
        const Change left = Drag(kLeftThumb, 500, 15, track, Range(0, 100, 25, 75));
        EXPECT_EQ(left.left, 25);
        EXPECT_EQ(left.right, 75);
        EXPECT_EQ(left.code, 0);
        const Change right = Drag(kRightThumb, -500, 15, track, Range(0, 100, 25, 75));
        EXPECT_EQ(right.right, 75);
        EXPECT_EQ(right.code, 0);
        const Change middle = Drag(kMiddle, 500, 15, track, Range(0, 100, 25, 75));
        EXPECT_EQ(middle.left, 25);
        EXPECT_EQ(middle.right, 75);
        EXPECT_EQ(middle.code, 2);
    }
    // Equal bounds: every drag lands on the one value.
    const Change left = Drag(kLeftThumb, 500, 15, 200, Range(5, 5, 5, 5));
    EXPECT_EQ(left.left, 5);
    const Change middle = Drag(kMiddle, -500, 15, 200, Range(5, 5, 5, 5));
    EXPECT_EQ(middle.left, 5);
    EXPECT_EQ(middle.right, 5);
}

struct KeyCase {
    int direction;
    bool shift;
    double left, right;
    double newLeft, newRight;
    int code;
};

TEST(RangeSliderGeometry, ArrowKeysMoveByOnePixelAndSnap) {
    // 0..100 over 200 pixels: a pixel is 0.5.
    const KeyCase cases[] = {
        {+1, false, 10.2, 30.3, 10.5, 31.0, 2}, {-1, false, 10.2, 30.3, 9.5, 30.0, 2},
        {+1, true, 25, 75, 25, 75.5, 0},        {-1, true, 25, 75, 25, 74.5, 0},
        {+1, true, 10.2, 30.3, 10.0, 31.0, 0}, // the left end snaps too
        {-1, false, 0, 50, 0, 50, 2},          // would leave the track: unchanged
        {+1, false, 50, 100, 50, 100, 2},       {+1, true, 20, 100, 20, 100, 0},
        {-1, true, 40, 40, 40, 40, 0}, // shift does not carry the right end below the left
        {+1, false, 99.5, 99.5, 100, 100, 2},
    };
    for (const KeyCase& c : cases) {
        Change change;
        ASSERT_TRUE(ArrowKey(c.direction, c.shift, 200, Range(0, 100, c.left, c.right), change));
        EXPECT_DOUBLE_EQ(change.left, c.newLeft) << c.direction << c.shift << " " << c.left;
        EXPECT_DOUBLE_EQ(change.right, c.newRight) << c.direction << c.shift << " " << c.right;
        EXPECT_EQ(change.code, c.code);
    }
}

// With no pixel value, from equal bounds or a track of zero or less, ArrowKey returns false. The
// -1 sentinels show that it leaves the Change untouched.
TEST(RangeSliderGeometry, ArrowKeysAreInertWithoutAPixelValue) {
    Change change{-1, -1, -1};
    EXPECT_FALSE(ArrowKey(+1, false, 200, Range(5, 5, 5, 5), change));
    EXPECT_FALSE(ArrowKey(+1, false, 0, Range(0, 100, 25, 75), change));
    EXPECT_FALSE(ArrowKey(-1, true, -10, Range(0, 100, 25, 75), change));
    EXPECT_EQ(change.left, -1);
    EXPECT_EQ(change.code, -1);
}

struct ClampCase {
    double left, right;
    double newLeft, newRight;
    std::vector<int> codes;
};

// Only a left end below the minimum and a right end above the maximum are clamped. After such a
// clamp, the other end moves onto it if it lies beyond. The codes follow the order of change, so
// {12, 15} gives right to 10 (code 1), then left to 10 (code 0). Unordered pairs inside the bounds
// are left as they are.
TEST(RangeSliderGeometry, ClampSelectionOrderAndCodes) {
    const ClampCase cases[] = {
        {-1, 20, 0, 10, {0, 1}}, {-1, -5, 0, 0, {0, 1}}, {12, 15, 10, 10, {1, 0}},
        {2, 8, 2, 8, {}},        {8, 2, 8, 2, {}},   // stored unordered
        {12, 5, 12, 5, {}},      {5, -1, 5, -1, {}}, // left above, right below: not corrected
        {-3, 5, 0, 5, {0}},      {3, 11, 3, 10, {1}},
    };
    for (const ClampCase& c : cases) {
        Values values = Range(0, 10, c.left, c.right);
        const std::vector<int> codes = ClampSelection(values);
        EXPECT_EQ(values.left, c.newLeft) << c.left << ", " << c.right;
        EXPECT_EQ(values.right, c.newRight) << c.left << ", " << c.right;
        EXPECT_EQ(codes, c.codes) << c.left << ", " << c.right;
    }
}

} // namespace
