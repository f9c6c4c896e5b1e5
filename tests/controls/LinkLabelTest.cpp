// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The link label on screen: its text and tool tip, colours, hover underline and leave timer,
// and a click through a replaced opener (no browser is ever started here).

#include "CLinkLabel.h"
#include "GuiTestSupport.h"

#include <wx/settings.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

namespace {

// Each test gets one link whose opener records every address it is asked to open and returns
// m_nOpenResult. Its error reporter collects each error text.
class LinkLabelTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        m_link = new CLinkLabel(m_parent, wxID_ANY, "Qel Support", "https://qel.example/support",
                                wxPoint(20, 20));
        m_link->SetOpener([this](const wxString& address) {
            m_opened.Add(address);
            return m_nOpenResult;
        });
        m_link->SetErrorReporter([this](const wxString& text) { m_errors.Add(text); });
    }
    // The image is the client size. PaintImage prefills it with magenta, so any pixel the link
    // leaves unpainted stays magenta.
    wxImage Paint() {
        const wxSize size = m_link->GetClientSize();
        return PaintImage(size, [&](wxDC& dc) { m_link->Draw(dc, wxRect(size)); });
    }
    // Number of pixels within a small distance of a colour.
    static int CountNear(const wxImage& image, const wxColour& colour) {
        int count = 0;
        for (int y = 0; y < image.GetHeight(); ++y) {
            for (int x = 0; x < image.GetWidth(); ++x) {
                count += ColourDistance(PixelAt(image, x, y), colour) < 40 ? 1 : 0;
            }
        }
        return count;
    }

    CLinkLabel* m_link = nullptr;
    // The tests treat 42 as a successful open. They set 2, 5 and 31 to make opens fail.
    int m_nOpenResult = 42;
    wxArrayString m_opened;
    wxArrayString m_errors;
};

TEST_F(LinkLabelTest, EmptyTextShowsTheAddress) {
    // With empty text, the label shows the address. With an empty address, the text is used as the
    // address.
    auto* bare = new CLinkLabel(m_parent, wxID_ANY, "", "https://qel.example/", wxPoint(20, 60));
    EXPECT_EQ(bare->GetLabel(), "https://qel.example/");
    auto* self = new CLinkLabel(m_parent, wxID_ANY, "https://qel.example/faq", "", wxPoint(20, 90));
    EXPECT_EQ(self->GetURL(), "https://qel.example/faq");
}

TEST_F(LinkLabelTest, ToolTipCursorAndFittedSize) {
    ASSERT_NE(m_link->GetToolTip(), nullptr);
    EXPECT_EQ(m_link->GetToolTipText(), "https://qel.example/support");
    EXPECT_TRUE(m_link->GetCursor().IsOk());
    wxCoord w = 0;
    wxCoord h = 0;
    const wxFont underlined = m_link->GetFont().Underlined();
    m_link->GetTextExtent("Qel Support", &w, &h, nullptr, nullptr, &underlined);
    // The control is sized to the text measured in the underlined font, with no padding.
    EXPECT_EQ(m_link->GetSize(), wxSize(w, h));

    // The tool tip follows a later SetURL.
    m_link->SetURL("https://qel.example/other");
    EXPECT_EQ(m_link->GetToolTipText(), "https://qel.example/other");
}

TEST_F(LinkLabelTest, FitsItsTextAsItsAlignmentSays) {
    wxCoord w = 0;
    wxCoord h = 0;
    const wxFont underlined = m_link->GetFont().Underlined();
    m_link->GetTextExtent("Qel Support", &w, &h, nullptr, nullptr, &underlined);
    // Created 31 pixels wider and 11 higher than the text: centring shrinks by 15 and 5 on
    // each side.
    const wxRect created(300, 100, w + 31, h + 11);
    const struct {
        long style;
        wxRect fitted;
    } cases[] = {
        {0, wxRect(300, 100, w, h)},
        {wxALIGN_RIGHT, wxRect(331, 100, w, h)},
        {wxALIGN_CENTRE_HORIZONTAL, wxRect(315, 100, w + 1, h)},
        {wxALIGN_CENTRE_VERTICAL, wxRect(300, 105, w, h + 1)},
        {wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL, wxRect(315, 105, w + 1, h + 1)},
    };
    for (const auto& c : cases) {
        auto* link = new CLinkLabel(m_parent, wxID_ANY, "Qel Support", "https://qel.example/",
                                    created.GetPosition(), created.GetSize(), c.style);
        EXPECT_EQ(link->GetRect(), c.fitted) << c.style;
        link->Destroy();
    }
}

TEST_F(LinkLabelTest, ColoursFollowTheState) {
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxImage normal = Paint();
    EXPECT_EQ(PixelAt(normal, 0, 0), face);
    EXPECT_GT(CountNear(normal, wxColour(0, 0, 238)), 5);
    EXPECT_EQ(CountNear(normal, wxColour(255, 0, 0)), 0);

    // A single motion event inside switches the link to hover: it is underlined and painted red
    // instead of blue.
    SendMouse(m_link, wxEVT_MOTION, wxPoint(3, 3));
    EXPECT_TRUE(m_link->IsHovering());
    EXPECT_TRUE(m_link->GetFont().GetUnderlined());
    const wxImage hover = Paint();
    EXPECT_GT(CountNear(hover, wxColour(255, 0, 0)), 5);
    EXPECT_EQ(CountNear(hover, wxColour(0, 0, 238)), 0);
}

TEST_F(LinkLabelTest, LeavingRestoresColourAndFontWithinTheTimer) {
    wxUIActionSimulator mouse;
    const wxRect screen = m_link->GetScreenRect();
    // The pointer enters the link for real, then leaves it.
    ASSERT_TRUE(WaitFor([&] { return m_link->IsShownOnScreen(); }));
    mouse.MouseMove(screen.GetPosition() + wxPoint(4, screen.height / 2));
    const bool realPointer = WaitFor([&] { return m_link->IsHovering(); }, 3000);
    // Records whether hover came from the display or from the handler, since the display may
    // deliver no pointer motion.
    RecordProperty("pointer", realPointer ? "display" : "handler");
    if (!realPointer) {
        // No pointer motion arrived from the display: enter through the handler instead.
        SendMouse(m_link, wxEVT_MOTION, wxPoint(3, 3));
    }
    ASSERT_TRUE(m_link->IsHovering());
    EXPECT_TRUE(m_link->GetFont().GetUnderlined());
    // Still hovering after the timer has looked a few times with the pointer inside.
    wxStopWatch watch;
    WaitFor([&] { return watch.Time() > 350; });
    EXPECT_TRUE(m_link->IsHovering());
    // Moves the real pointer 200 pixels past the bottom-right corner. The leave timer must then
    // drop the hover within 3 seconds and restore the plain font and the unvisited blue.
    mouse.MouseMove(screen.GetBottomRight() + wxPoint(200, 200));
    ASSERT_TRUE(WaitFor([&] { return !m_link->IsHovering(); }, 3000));
    EXPECT_FALSE(m_link->GetFont().GetUnderlined());
    EXPECT_EQ(m_link->GetCurrentColour(), wxColour(0, 0, 238));
}

TEST_F(LinkLabelTest, SuccessfulClickMarksTheLinkVisited) {
    Click(m_link, wxPoint(3, 3));
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], "https://qel.example/support");
    EXPECT_TRUE(m_link->GetVisited());
    EXPECT_TRUE(m_errors.empty());
    const wxImage visited = Paint();
    // The visited colour replaces the unvisited blue entirely.
    EXPECT_GT(CountNear(visited, wxColour(85, 26, 139)), 5);
    EXPECT_EQ(CountNear(visited, wxColour(0, 0, 238)), 0);
    // A later failed open reports its error and leaves the link visited.
    m_nOpenResult = 2;
    Click(m_link, wxPoint(3, 3));
    EXPECT_EQ(m_errors.size(), 1u);
    EXPECT_TRUE(m_link->GetVisited());
    EXPECT_EQ(m_link->GetCurrentColour(), wxColour(85, 26, 139));
}

TEST_F(LinkLabelTest, FailedOpenShowsTheErrorAndStaysUnvisited) {
    // Both failed opens still reach the opener, so m_opened holds two addresses by the end.
    m_nOpenResult = 31;
    Click(m_link, wxPoint(3, 3));
    EXPECT_FALSE(m_link->GetVisited());
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0], "Unable to open hyperlink:\n\nThere is no application associated\n"
                           "with the given filename extension.");
    m_nOpenResult = 5;
    Click(m_link, wxPoint(3, 3));
    ASSERT_EQ(m_errors.size(), 2u);
    EXPECT_EQ(m_errors[1], "Unable to open hyperlink:\n\nThe operating system denied\naccess to "
                           "the specified file.");
    // A press outside followed by a release inside is no click.
    SendMouse(m_link, wxEVT_LEFT_UP, wxPoint(3, 3));
    EXPECT_EQ(m_opened.size(), 2u);
}

} // namespace
