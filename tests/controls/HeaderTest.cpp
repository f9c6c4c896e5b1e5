// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The self-painted header: blue centred captions, images 6 pixels in, etched dividers between
// columns only, a frame over the columns' width, and item clicks reported to the parent.

#include "CXHeaderCtrl.h"
#include "GuiTestSupport.h"

#include <wx/settings.h>

#include <algorithm>
#include <memory>

namespace {

bool IsCaptionBlue(const wxColour& c) {
    return c.Blue() > 150 && c.Red() < 100 && c.Green() < 100;
}

class HeaderTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        m_images.reset(CXHeaderCtrl::CreateCheckBoxImageList());
        m_header = new CXHeaderCtrl(m_parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 24));
        m_header->SetImageList(m_images.get());
        m_header->InsertItem(0, "", 40, wxLIST_FORMAT_CENTRE, 1);
        m_header->InsertItem(1, "Media File", 150, wxLIST_FORMAT_LEFT, 0);
        m_header->InsertItem(2, "A caption far too long for this column", 100, wxLIST_FORMAT_CENTRE,
                             0);
        m_face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        m_highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
        m_shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    }
    wxImage Paint() {
        return PaintImage(wxSize(400, 24),
                          [this](wxDC& dc) { m_header->PaintTo(dc, wxRect(0, 0, 400, 24)); });
    }
    // Horizontal extent of blue caption pixels between two x positions (exclusive right).
    std::pair<int, int> BlueSpan(const wxImage& image, int from, int to) {
        int first = -1;
        int last = -1;
        for (int x = from; x < to; ++x) {
            for (int y = 0; y < image.GetHeight(); ++y) {
                if (IsCaptionBlue(PixelAt(image, x, y))) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            }
        }
        return {first, last};
    }

    std::unique_ptr<wxImageList> m_images;
    CXHeaderCtrl* m_header = nullptr;
    wxColour m_face, m_highlight, m_shadow;
};

TEST_F(HeaderTest, ImageStripHasThreeImages) {
    EXPECT_EQ(m_images->GetImageCount(), 3);
    int w = 0;
    int h = 0;
    m_images->GetSize(0, w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
}

TEST_F(HeaderTest, CaptionIsBlueAndCentredBetweenMargins) {
    const wxImage image = Paint();
    // Column 1 spans 40..190; its content 46..184.
    const auto [first, last] = BlueSpan(image, 40, 190);
    ASSERT_GE(first, 46);
    ASSERT_LE(last, 183);
    const int centre = (first + last + 1) / 2;
    EXPECT_NEAR(centre, (46 + 184) / 2, 2);
    // No caption pixels in the image column (it has no text).
    EXPECT_EQ(BlueSpan(image, 0, 40).first, -1);
}

TEST_F(HeaderTest, LongCaptionEndsInAnEllipsisInsideItsMargins) {
    const wxImage image = Paint();
    // Column 2 spans 190..290; content 196..284.
    const auto [first, last] = BlueSpan(image, 190, 300);
    ASSERT_GE(first, 196);
    EXPECT_LE(last, 283);
    // It ends in an ellipsis: the last glyph is a dot, a few pixels tall below the middle.
    int top = image.GetHeight();
    int bottom = -1;
    for (int x = last - 1; x <= last; ++x) {
        for (int y = 0; y < image.GetHeight(); ++y) {
            if (IsCaptionBlue(PixelAt(image, x, y))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_LE(bottom - top, 2);
    EXPECT_GT(top, image.GetHeight() / 2);
}

TEST_F(HeaderTest, BoxImageSixPixelsFromTheLeft) {
    const wxImage image = Paint();
    // Image at x = 6, y = 24 / 2 - 8 = 4; the strip's box starts one pixel into the image with
    // its grey outer edge.
    const wxColour edge(128, 128, 128);
    EXPECT_EQ(PixelAt(image, 7, 5), edge);
    EXPECT_EQ(PixelAt(image, 7, 17), edge);
    EXPECT_EQ(PixelAt(image, 19, 5), edge);
    EXPECT_EQ(PixelAt(image, 6, 10), m_face);
    EXPECT_EQ(PixelAt(image, 7, 4), m_face);
    EXPECT_EQ(PixelAt(image, 12, 10), wxColour(255, 255, 255));

    m_header->SetItemImage(0, 2);
    const wxImage ticked = Paint();
    // Tick strokes of the ticked image: a black pixel where the empty box is white.
    EXPECT_EQ(PixelAt(ticked, 7 + 9, 5 + 3), *wxBLACK);
    EXPECT_EQ(PixelAt(image, 7 + 9, 5 + 3), wxColour(255, 255, 255));
}

TEST_F(HeaderTest, EtchedDividersButNoneAfterTheLastColumn) {
    const wxImage image = Paint();
    for (int y = 2; y < 22; ++y) {
        EXPECT_EQ(PixelAt(image, 39, y), m_shadow) << y;
        EXPECT_EQ(PixelAt(image, 40, y), m_highlight) << y;
        EXPECT_EQ(PixelAt(image, 189, y), m_shadow) << y;
        EXPECT_EQ(PixelAt(image, 190, y), m_highlight) << y;
    }
    // Divider spans y = top + 2 .. bottom - 2 (exclusive): rows 1 and 22 are plain face.
    EXPECT_EQ(PixelAt(image, 40, 1), m_face);
    EXPECT_EQ(PixelAt(image, 40, 22), m_face);
    // The last column ends at 290 with the frame's shadow edge, not with a divider.
    for (int y = 1; y < 23; ++y) {
        EXPECT_EQ(PixelAt(image, 289, y), m_shadow) << y;
        EXPECT_EQ(PixelAt(image, 290, y), m_face) << y;
    }
}

TEST_F(HeaderTest, FrameSpansExactlyTheColumns) {
    const wxImage image = Paint();
    EXPECT_EQ(PixelAt(image, 0, 10), m_highlight);
    EXPECT_EQ(PixelAt(image, 100, 0), m_highlight);
    EXPECT_EQ(PixelAt(image, 100, 23), m_shadow);
    EXPECT_EQ(PixelAt(image, 289, 23), m_shadow);
    for (int x = 290; x < 400; ++x) {
        EXPECT_EQ(PixelAt(image, x, 0), m_face) << x;
        EXPECT_EQ(PixelAt(image, x, 23), m_face) << x;
    }
}

TEST_F(HeaderTest, ItemClickReachesTheParent) {
    int clicked = -1;
    int count = 0;
    m_parent->Bind(EVT_XHEADER_ITEM_CLICK, [&](wxCommandEvent& event) {
        clicked = event.GetInt();
        ++count;
    });
    Click(m_header, wxPoint(100, 10));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(clicked, 1);
    Click(m_header, wxPoint(350, 10)); // past the last column
    EXPECT_EQ(count, 1);
    // Pressing on one item and releasing on another is no click.
    SendMouse(m_header, wxEVT_LEFT_DOWN, wxPoint(10, 10));
    SendMouse(m_header, wxEVT_LEFT_UP, wxPoint(100, 10));
    EXPECT_EQ(count, 1);
}

TEST_F(HeaderTest, CreatableByClassName) {
    wxObject* object = wxCreateDynamicObject("CXHeaderCtrl");
    ASSERT_NE(object, nullptr);
    auto* header = wxDynamicCast(object, CXHeaderCtrl);
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(header->Create(m_parent, wxID_ANY, wxPoint(0, 40), wxSize(200, 24)));
    EXPECT_EQ(header->GetSpacing(), 6);
    EXPECT_EQ(header->GetItemCount(), 0);
}

TEST_F(HeaderTest, InvalidItemsAreRefused) {
    EXPECT_EQ(m_header->GetItemImage(3), -1);
    EXPECT_FALSE(m_header->SetItemImage(-1, 1));
    EXPECT_EQ(m_header->GetItemRect(5), wxRect());
    EXPECT_EQ(m_header->HitTest(290), -1);
    EXPECT_EQ(m_header->HitTest(289), 2);
}

} // namespace
