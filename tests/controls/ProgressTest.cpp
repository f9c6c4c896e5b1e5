// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The captioned progress bar: exact split, contrasting caption halves, truncated percentages,
// repaint only on a changed pixel width, vertical bars, and the bounded caption read.

#include "CCaptionProgressCtrl.h"
#include "GuiTestSupport.h"

#include <wx/settings.h>

namespace {

/// Counts the repaint requests the bar makes.
class CountingProgress : public CCaptionProgressCtrl {
public:
    using CCaptionProgressCtrl::CCaptionProgressCtrl;
    // Counts each repaint request and then passes it on, so the bar still invalidates as usual
    // while the tests read how many times it asked.
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override {
        ++m_nRefreshes;
        CCaptionProgressCtrl::Refresh(erase, rect);
    }
    // Tests set this back to 0 just before the step they measure, because building and sizing the
    // bar may already have asked for repaints.
    int m_nRefreshes = 0;
};

class ProgressTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // No border, so the client area is the full 200x20 and a pixel's x is its offset into the
        // bar; the first test asserts this size before it checks any pixel.
        m_bar = new CountingProgress(m_parent, wxID_ANY, wxPoint(10, 10), wxSize(200, 20),
                                     wxBORDER_NONE);
        // The bar's fill and background are expected in these two system colours when no own
        // colours are set.
        m_highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
        m_window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    }
    // Draws the bar through its own paint path into an off-screen image of its client size, so
    // pixels can be checked without the display; with no argument it paints the shared bar.
    wxImage Paint(CCaptionProgressCtrl* bar = nullptr) {
        bar = bar != nullptr ? bar : m_bar;
        const wxSize size = bar->GetClientSize();
        return PaintImage(size, [&](wxDC& dc) { bar->PaintTo(dc, wxRect(size)); });
    }
    // Is c a mix of a and b (as anti-aliased text over a background is)?
    static bool IsBlendOf(const wxColour& c, const wxColour& a, const wxColour& b) {
        // c lies between a and b when going a to c to b is hardly longer than going a to b
        // directly. For example, a grey midway between black and white gives equal sums, and the
        // slack of 12 absorbs rounding in the blend.
        return ColourDistance(a, c) + ColourDistance(c, b) <= ColourDistance(a, b) + 12;
    }

    CountingProgress* m_bar = nullptr;
    wxColour m_highlight, m_window;
};

TEST_F(ProgressTest, HalfwayFillsExactlyHalfWithSwappedCaptionColours) {
    ASSERT_EQ(m_bar->GetClientSize(), wxSize(200, 20));
    ASSERT_NE(m_highlight, m_window);
    m_bar->SetPos(50);
    const wxImage image = Paint();
    // With the default range, position 50 fills x 0 to 99. Rows 0 and 19 lie above and below the
    // caption's ink, so they must show the pure split.
    for (int x = 0; x < 200; ++x) {
        EXPECT_EQ(PixelAt(image, x, 0), x < 100 ? m_highlight : m_window) << x;
        EXPECT_EQ(PixelAt(image, x, 19), x < 100 ? m_highlight : m_window) << x;
    }
    // The caption "50%" straddles the split: window-coloured ink on the left, highlight ink on
    // the right, and nothing but the two colours anywhere.
    int leftInk = 0;
    int rightInk = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 200; ++x) {
            const wxColour c = PixelAt(image, x, y);
            ASSERT_TRUE(IsBlendOf(c, m_highlight, m_window)) << x << "," << y;
            // Ink is counted where a pixel comes near the opposite half's colour, within 60: on
            // the filled left, that is the window colour.
            if (x < 100 && ColourDistance(c, m_window) < 60) {
                ++leftInk;
            }
            if (x >= 100 && ColourDistance(c, m_highlight) < 60) {
                ++rightInk;
            }
        }
    }
    EXPECT_GT(leftInk, 5);
    EXPECT_GT(rightInk, 5);
}

TEST_F(ProgressTest, PercentagesTruncate) {
    const struct {
        int low, high, pos;
        const char* shown;
        const char* notShown;
    } cases[] = {{0, 100, 37, "37%", "38%"}, {0, 3, 2, "66%", "67%"}};
    for (const auto& c : cases) {
        // An empty label makes the bar draw its own percentage. The same state is then drawn with
        // each explicit label, and the images are compared.
        m_bar->SetLabel("");
        m_bar->SetRange(c.low, c.high);
        m_bar->SetPos(c.pos);
        const wxImage computed = Paint();
        m_bar->SetLabel(c.shown);
        const wxImage expected = Paint();
        m_bar->SetLabel(c.notShown);
        const wxImage other = Paint();
        EXPECT_TRUE(SameImage(computed, expected)) << c.shown;
        EXPECT_FALSE(SameImage(computed, other)) << c.notShown;
    }
}

TEST_F(ProgressTest, RepaintsOnlyWhenThePixelWidthChanges) {
    m_bar->m_nRefreshes = 0;
    // SetPos returns the previous position, 0 and then 50. Repeating 50 leaves the fill width
    // unchanged, so the count stays at 1.
    EXPECT_EQ(m_bar->SetPos(50), 0);
    EXPECT_EQ(m_bar->m_nRefreshes, 1);
    EXPECT_EQ(m_bar->SetPos(50), 50);
    EXPECT_EQ(m_bar->m_nRefreshes, 1);
    // 0..1000: 500 and 501 both fill 100 of 200 pixels.
    m_bar->SetRange32(0, 1000);
    m_bar->m_nRefreshes = 0;
    m_bar->SetPos(500);
    m_bar->SetPos(501);
    EXPECT_EQ(m_bar->m_nRefreshes, 0);
    m_bar->SetPos(505);
    EXPECT_EQ(m_bar->m_nRefreshes, 1);
    // The position still follows every call, even those that were not repainted.
    EXPECT_EQ(m_bar->GetPos(), 505);
}

TEST_F(ProgressTest, ResizeForcesTheNextRepaint) {
    m_bar->SetRange(0, 2);
    m_bar->SetPos(1); // 100 of 200 pixels
    int sizeEvents = 0;
    m_bar->Bind(wxEVT_SIZE, [&](wxSizeEvent& event) {
        ++sizeEvents;
        event.Skip();
    });
    m_bar->SetSize(wxSize(201, 20));
    // Waits until the size event has been handled and the client width really is 201, so the bar
    // has seen the resize before the next SetPos.
    ASSERT_TRUE(WaitFor([&] { return sizeEvents > 0 && m_bar->GetClientSize().x == 201; }));
    m_bar->m_nRefreshes = 0;
    // 1 of 0..2 across 201 pixels is 100.5, truncated to the same 100 pixels as before. One
    // repaint is still expected, because the resize forces it.
    m_bar->SetPos(1); // still 100 of 201 pixels
    EXPECT_EQ(m_bar->m_nRefreshes, 1);
}

TEST_F(ProgressTest, VerticalBarFillsFromTheBottomWithoutCaption) {
    auto* bar = new CountingProgress(m_parent, wxID_ANY, wxPoint(300, 10), wxSize(20, 100),
                                     wxBORDER_NONE | CCaptionProgressCtrl::kVertical);
    ASSERT_EQ(bar->GetClientSize(), wxSize(20, 100));
    bar->SetPos(30);
    const wxImage image = Paint(bar);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Position 30 of the default range fills 30 of 100 rows from the bottom, rows 70 to
            // 99. Above that is background, and there is no caption ink anywhere.
            ASSERT_EQ(PixelAt(image, x, y), y >= 70 ? m_highlight : m_window) << x << "," << y;
        }
    }
    // The filled height decides the repaint: 30 and 34 fill 6 of 20 pixels across but 30 and
    // 34 of 100 pixels upwards.
    bar->m_nRefreshes = 0;
    bar->SetPos(34);
    EXPECT_EQ(bar->m_nRefreshes, 1);
    bar->SetPos(34);
    EXPECT_EQ(bar->m_nRefreshes, 1);
}

TEST_F(ProgressTest, EmptyRangeDrawsNothing) {
    // With low equal to high there is no span to divide. The test expects the middle row to keep
    // its magenta, meaning nothing is drawn over the image.
    m_bar->SetRange32(5, 5);
    const wxImage image = Paint();
    for (int x = 0; x < 200; ++x) {
        ASSERT_EQ(PixelAt(image, x, 10), wxColour(255, 0, 255));
    }
}

TEST_F(ProgressTest, CaptionReadIsCutToTheBuffer) {
    m_bar->SetLabel("Encoding 12 percent complete..");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // A buffer of 4 takes 3 characters plus the terminator. The return value is the number of
    // characters copied.
    EXPECT_EQ(m_bar->GetCaptionText(buffer, 4), 3);
    EXPECT_STREQ(buffer, "Enc");
    // A null buffer gives 0.
    EXPECT_EQ(m_bar->GetCaptionText(nullptr, 4), 0);
    // Reading the caption leaves the label itself unchanged.
    EXPECT_EQ(m_bar->GetLabel(), "Encoding 12 percent complete..");
}

TEST_F(ProgressTest, NativeStyleOperations) {
    // A default-constructed bar has no window, and SetPos answers -1.
    CCaptionProgressCtrl detached;
    EXPECT_EQ(detached.SetPos(10), -1);

    m_bar->SetRange(0x10005, 0x20064); // only the low 16 bits count
    CCaptionProgressCtrl::Range range;
    // GetRange(true) gives the low end and GetRange(false) the high end. Masked to 16 bits,
    // 0x10005 becomes 5 and 0x20064 becomes 0x64, which is 100.
    EXPECT_EQ(m_bar->GetRange(true, &range), 5);
    EXPECT_EQ(m_bar->GetRange(false), 100);
    EXPECT_EQ(range.iLow, 5);
    EXPECT_EQ(range.iHigh, 100);
    m_bar->SetPos(10);
    // DeltaPos returns the old position, 10, and moves the bar to 15.
    EXPECT_EQ(m_bar->DeltaPos(5), 10);
    EXPECT_EQ(m_bar->GetPos(), 15);
    // SetStep returns the previous step, 1, which is the step before any change.
    EXPECT_EQ(m_bar->SetStep(10), 1);
    // StepIt returns the old position, 15, and adds the step of 10.
    EXPECT_EQ(m_bar->StepIt(), 15);
    EXPECT_EQ(m_bar->GetPos(), 25);
    // SetBarColour returns the colour it replaces. None was set, so the first result is invalid,
    // and the next call hands back red.
    EXPECT_FALSE(m_bar->SetBarColour(*wxRED).IsOk());
    EXPECT_EQ(m_bar->SetBarColour(wxNullColour), *wxRED);
}

TEST_F(ProgressTest, OwnColoursAndHiddenCaption) {
    m_bar->SetPos(50);
    // Own colours replace the system ones. With the caption hidden, every row shows the exact
    // split.
    m_bar->SetBarColour(*wxRED);
    m_bar->SetBkColour(*wxGREEN);
    m_bar->SetShowCaption(false);
    const wxImage image = Paint();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 200; ++x) {
            ASSERT_EQ(PixelAt(image, x, y), x < 100 ? *wxRED : *wxGREEN) << x << "," << y;
        }
    }

    // An own text colour writes both halves of the caption in that colour.
    EXPECT_FALSE(m_bar->SetTextColour(*wxBLACK).IsOk());
    // The text colour set above now applies to the caption.
    m_bar->SetShowCaption(true);
    const wxImage captioned = Paint();
    int leftInk = 0;
    int rightInk = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 200; ++x) {
            const wxColour back = x < 100 ? *wxRED : *wxGREEN;
            const wxColour c = PixelAt(captioned, x, y);
            // Each pixel must be a blend of its own half's background and black, never of the
            // other half's colour.
            ASSERT_TRUE(IsBlendOf(c, back, *wxBLACK)) << x << "," << y;
            if (ColourDistance(c, *wxBLACK) < 60) {
                // Black ink on both sides shows that an own text colour stops the halves from
                // swapping colours.
                ++(x < 100 ? leftInk : rightInk);
            }
        }
    }
    EXPECT_GT(leftInk, 5);
    EXPECT_GT(rightInk, 5);
}

} // namespace
