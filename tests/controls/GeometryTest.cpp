// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// Geometry and text rules of the custom controls, without a display.

#include "ControlGeometry.h"

#include <gtest/gtest.h>

using namespace ControlGeometry;

namespace {

// One row of the fill table: a bar `extent` pixels long showing `pos` within `lower..upper`,
// expected to fill `expected` pixels.
struct ShareCase {
    int extent, pos, lower, upper, expected;
};

TEST(ProgressGeometry, FilledWidthTruncatesNeverRounds) {
    // Worked rows: 2 of 3 over 200 is 133.3 and gives 133, and 1 of 2 over 199 is 99.5 and gives
    // 99, so the fraction is cut, not rounded. 60 in 50..150 over 200 is (60 - 50) * 200 / 100 =
    // 20. The empty range 5..5 yields 0 rather than dividing by zero. 29 of 100 checks that the
    // result is not 28, which a double product 0.29 * 100 would truncate to.
    const ShareCase cases[] = {
        {200, 50, 0, 100, 100},  {200, 2, 0, 3, 133},    {100, 29, 0, 100, 29},
        {300, 2, 0, 3, 200},     {199, 1, 0, 2, 99},     {200, 0, 0, 100, 0},
        {200, 100, 0, 100, 200}, {200, 60, 50, 150, 20}, {200, 5, 5, 5, 0},
    };
    for (const ShareCase& c : cases) {
        EXPECT_EQ(ProgressFilled(c.extent, c.pos, c.lower, c.upper), c.expected)
            << c.pos << " of " << c.lower << ".." << c.upper << " over " << c.extent;
    }
}

// An empty text gives the percentage, cut like the fill: 2 of 3 shows 66%, and 999 of 1000 shows
// 99% rather than 100%.
TEST(ProgressGeometry, CaptionIsTextOrTruncatedPercentage) {
    EXPECT_EQ(ProgressCaption("", 37, 0, 100), "37%");
    EXPECT_EQ(ProgressCaption("", 2, 0, 3), "66%");
    EXPECT_EQ(ProgressCaption("", 29, 0, 100), "29%");
    EXPECT_EQ(ProgressCaption("", 999, 0, 1000), "99%");
    // Any non-empty text is shown unchanged, even when it contradicts the position.
    EXPECT_EQ(ProgressCaption("0%", 50, 0, 100), "0%");
    EXPECT_EQ(ProgressCaption("Encoding 5 percent complete..", 5, 0, 100),
              "Encoding 5 percent complete..");
}

TEST(ProgressGeometry, SplitHorizontalAndVertical) {
    // Horizontal bars fill from the left: 50 of 100 over 200 pixels is 100 done, and the other 100
    // pixels are the rest.
    const ProgressParts h = SplitProgress(wxRect(0, 0, 200, 20), 50, 0, 100, false);
    EXPECT_EQ(h.done, wxRect(0, 0, 100, 20));
    EXPECT_EQ(h.rest, wxRect(100, 0, 100, 20));
    // Vertical bars fill from the bottom: 30 of 100 over a height of 100 is done from y = 70 with
    // height 30, and the rest runs from 0 to 70.
    const ProgressParts v = SplitProgress(wxRect(0, 0, 20, 100), 30, 0, 100, true);
    EXPECT_EQ(v.done, wxRect(0, 70, 20, 30));
    EXPECT_EQ(v.rest, wxRect(0, 0, 20, 70));
    // Positions outside the range never paint outside the bar.
    const ProgressParts over = SplitProgress(wxRect(0, 0, 200, 20), 150, 0, 100, false);
    EXPECT_EQ(over.done, wxRect(0, 0, 200, 20));
    EXPECT_TRUE(over.rest.IsEmpty());
}

TEST(ProgressGeometry, CopyTextCutsToTheBuffer) {
    char buffer[8];
    // The size counts the terminator, so a buffer of 4 takes 3 characters. The return value is the
    // number of bytes copied without the terminator.
    EXPECT_EQ(CopyTextToBuffer("Encoding", buffer, 4), 3);
    EXPECT_STREQ(buffer, "Enc");
    EXPECT_EQ(CopyTextToBuffer("50%", buffer, 8), 3);
    EXPECT_STREQ(buffer, "50%");
    // A buffer of size 1 holds only the terminator, and a null buffer copies nothing.
    EXPECT_EQ(CopyTextToBuffer("abc", buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(CopyTextToBuffer("abc", nullptr, 4), 0);
    // "é" is two bytes: a four-byte buffer holds one of them, never half of the second.
    EXPECT_EQ(CopyTextToBuffer(wxString::FromUTF8("\xC3\xA9\xC3\xA9"), buffer, 4), 2);
    EXPECT_STREQ(buffer, "\xC3\xA9");
}

// The fourth argument is subtracted from the row. Row 2 at 0 lies at 20 + 2 * 17 = 54, and row 2
// at 1 lies at 20 + (2 - 1) * 17 = 37. The x position is the sum of the earlier widths, 30 + 150 =
// 180. A row spans all widths, 255 in total. ColumnAt returns -1 at or past that total and for
// negative x.
TEST(ListGeometry, CellAndRowRectangles) {
    const std::vector<int> widths = {30, 150, 75};
    EXPECT_EQ(CellRect(widths, 20, 17, 0, 0, 0), wxRect(0, 20, 30, 17));
    EXPECT_EQ(CellRect(widths, 20, 17, 0, 2, 1), wxRect(30, 54, 150, 17));
    EXPECT_EQ(CellRect(widths, 20, 17, 1, 2, 2), wxRect(180, 37, 75, 17));
    EXPECT_EQ(RowRect(widths, 20, 17, 0, 1), wxRect(0, 37, 255, 17));
    EXPECT_EQ(ColumnAt(widths, 0), 0);
    EXPECT_EQ(ColumnAt(widths, 29), 0);
    EXPECT_EQ(ColumnAt(widths, 30), 1);
    EXPECT_EQ(ColumnAt(widths, 254), 2);
    EXPECT_EQ(ColumnAt(widths, 255), -1);
    EXPECT_EQ(ColumnAt(widths, -1), -1);
}

// In both cases the side is one less than the cell height: 21 gives 20, and 17 gives 16.
TEST(ListGeometry, CheckBoxSquareCentredOrNinePixelsIn) {
    // Cell 60 x 21 at (10, 30): side 20; centred left = 10 + 30 - 10 - 1.
    EXPECT_EQ(CheckBoxSquare(wxRect(10, 30, 60, 21), false), wxRect(29, 30, 20, 20));
    // With the flag set, the square sits nine pixels in from the cell's left edge, 10 + 9 = 19,
    // whatever the cell's width.
    EXPECT_EQ(CheckBoxSquare(wxRect(10, 30, 60, 21), true), wxRect(19, 30, 20, 20));
    // Odd halves: width 31, side 16 -> 0 + 15 - 8 - 1.
    EXPECT_EQ(CheckBoxSquare(wxRect(0, 0, 31, 17), false), wxRect(6, 0, 16, 16));
}

TEST(ListGeometry, TickIsSevenStrokes) {
    // From (100, 50) the points step down-left from (+9, +3) to (+5, +7), then up-left to (+3,
    // +5).
    const std::array<wxPoint, 7> strokes = TickStrokes(100, 50);
    const std::array<wxPoint, 7> expected = {wxPoint(109, 53), wxPoint(108, 54), wxPoint(107, 55),
                                             wxPoint(106, 56), wxPoint(105, 57), wxPoint(104, 56),
                                             wxPoint(103, 55)};
    EXPECT_EQ(strokes, expected);
    EXPECT_EQ(kTickStrokeHeight, 3);
}

TEST(ListGeometry, SelectionColours) {
    // Palette order: focused selection uses white text on blue, and unfocused selection uses black
    // on light grey.
    const SelectionPalette palette{*wxBLACK, *wxBLUE, *wxWHITE, *wxLIGHT_GREY};
    const CellColours cell{*wxRED, *wxYELLOW};
    struct Case {
        bool selected, fullRow;
        int column;
        bool focused, showAlways;
        wxColour text, back;
    };
    // Unselected cells keep their own colours. A full-row selection colours every column, while a
    // selection that is not full-row colours only column 0. An unfocused selection is coloured
    // only when showAlways is set.
    const Case cases[] = {
        {false, true, 0, true, true, *wxRED, *wxYELLOW},
        {true, true, 3, true, true, *wxWHITE, *wxBLUE},
        {true, false, 0, true, true, *wxWHITE, *wxBLUE},
        {true, false, 3, true, true, *wxRED, *wxYELLOW},
        {true, true, 3, false, true, *wxBLACK, *wxLIGHT_GREY},
        {true, true, 3, false, false, *wxRED, *wxYELLOW},
    };
    for (const Case& c : cases) {
        const CellColours out = ApplySelectionColours(cell, c.selected, c.fullRow, c.column,
                                                      c.focused, c.showAlways, palette);
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.back, c.back);
    }
}

TEST(ListGeometry, HeaderStateFollowsTheTicks) {
    // A first argument of 0 gives 0 even with 3 of 3. Equal second and third counts give 2,
    // including 0 of 0. A first argument of 2 with 2 of 3 gives 1.
    EXPECT_EQ(HeaderStateFor(0, 3, 3), 0);
    EXPECT_EQ(HeaderStateFor(1, 3, 3), 2);
    EXPECT_EQ(HeaderStateFor(2, 2, 3), 1);
    EXPECT_EQ(HeaderStateFor(1, 0, 0), 2);
}

TEST(HeaderGeometry, ItemsInDisplayOrderAndImagePlace) {
    const std::vector<int> widths = {40, 100, 60};
    EXPECT_EQ(HeaderItemRect(widths, {0, 1, 2}, 1, 24), wxRect(40, 0, 100, 24));
    // The third argument is a display position. In order {2, 0, 1}, position 1 follows column 2
    // (60 wide) and holds column 0 (40 wide).
    EXPECT_EQ(HeaderItemRect(widths, {2, 0, 1}, 1, 24), wxRect(60, 0, 40, 24));
    // The image is centred vertically with a cut half: (24 - 16) / 2 = 4, and (21 - 16) / 2 = 2.
    // Its width is clipped to a rect only 10 wide.
    EXPECT_EQ(HeaderImageRect(wxRect(6, 0, 28, 24), 16, 16), wxRect(6, 4, 16, 16));
    EXPECT_EQ(HeaderImageRect(wxRect(6, 0, 10, 21), 16, 16), wxRect(6, 2, 10, 16));
}

TEST(LinkText, ErrorBoxTexts) {
    const wxString prefix = "Unable to open hyperlink:\n\n";
    const struct {
        int result;
        const char* reason;
    } cases[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {26, "A sharing violation occurred. "},
        {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere "
             "being processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
        {99, "Unknown Error (99) occurred."},
        {-1, "Unknown Error (-1) occurred."},
    };
    // Each text is compared exactly, including the trailing space after code 26. Codes outside the
    // table, 99 and -1, print their own value.
    for (const auto& c : cases) {
        EXPECT_EQ(OpenErrorText(c.result), prefix + c.reason) << c.result;
    }
}

} // namespace
