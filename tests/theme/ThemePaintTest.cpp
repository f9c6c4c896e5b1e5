// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The self-painted controls under the desktop theme the program runs with: the test program
// runs once with the default (light) theme and once with a dark one (GTK_THEME=Adwaita:dark).
// In a light theme the controls keep their own colours; in a dark one every text and mark they
// paint reaches 4.5:1 against what it is drawn over, measured on the painted pixels.

#include "CCaptionProgressCtrl.h"
#include "CCheckListCtrl.h"
#include "CLinkLabel.h"
#include "CRangeSlider.h"
#include "CXHeaderCtrl.h"
#include "ControlGeometry.h"
#include "GuiTestSupport.h"
#include "ThemeColours.h"

#include <wx/settings.h>

#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <string>

using ThemeColours::ContrastRatio;

namespace {

/// The theme this run was started for.
bool DarkThemeExpected() {
    const char* theme = std::getenv("GTK_THEME");
    return theme != nullptr && std::strstr(theme, ":dark") != nullptr;
}

wxColour System(wxSystemColour index) {
    return wxSystemSettings::GetColour(index);
}

/// The painted pixel in region that contrasts most with background.
struct Strongest {
    wxColour colour;
    double contrast = 1.0;
};

Strongest StrongestPixel(const wxImage& image, const wxRect& region, const wxColour& background) {
    Strongest best{background, 1.0};
    const wxRect area = region.Intersect(wxRect(image.GetSize()));
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const wxColour pixel = PixelAt(image, x, y);
            const double contrast = ContrastRatio(pixel, background);
            if (contrast > best.contrast) {
                best = {pixel, contrast};
            }
        }
    }
    return best;
}

/// The weakest contrast of the given pixels against background (every pixel of a mark counts).
double WeakestPixel(const wxImage& image, const std::vector<wxPoint>& points,
                    const wxColour& background) {
    double weakest = 21.0;
    for (const wxPoint& point : points) {
        weakest = std::min(weakest, ContrastRatio(PixelAt(image, point.x, point.y), background));
    }
    return weakest;
}

void Report(const char* what, double contrast) {
    std::cout << "[contrast] " << (DarkThemeExpected() ? "dark " : "light") << " " << what << " "
              << std::fixed << std::setprecision(2) << contrast << ":1\n";
}

/// In a dark theme a text or mark must read: at least 4.5:1.
void ExpectReadableInDark(const char* what, double contrast) {
    Report(what, contrast);
    if (DarkThemeExpected()) {
        EXPECT_GE(contrast, ThemeColours::kMinContrast) << what;
    }
}

/// In a light theme the control's own colour is painted unchanged.
void ExpectOwnColourInLight(const char* what, const wxColour& painted, const wxColour& own) {
    if (!DarkThemeExpected()) {
        EXPECT_LE(ColourDistance(painted, own), 24) << what;
    }
}

class ThemePaint : public GuiTest {};

} // namespace

TEST_F(ThemePaint, TheRunUsesTheThemeItWasStartedFor) {
    // Otherwise every other test here would check the wrong theme.
    EXPECT_EQ(ThemeColours::IsDark(System(wxSYS_COLOUR_BTNFACE)), DarkThemeExpected());
    EXPECT_EQ(ThemeColours::IsDark(System(wxSYS_COLOUR_WINDOW)), DarkThemeExpected());
}

TEST_F(ThemePaint, HeaderCaptions) {
    auto* header = new CXHeaderCtrl(m_parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 24));
    header->InsertItem(0, "Media File", 200);
    header->InsertItem(1, "Duration", 200);
    const wxImage image = PaintImage(header->GetClientSize(), [&](wxDC& dc) {
        header->Draw(dc, wxRect(header->GetClientSize()));
    });
    const wxColour face = System(wxSYS_COLOUR_BTNFACE);
    for (int item = 0; item < 2; ++item) {
        // Inside the item, clear of the frame and the etched dividers.
        const wxRect inside = header->GetItemRect(item).Deflate(header->GetSpacing(), 3);
        const Strongest text = StrongestPixel(image, inside, face);
        ExpectReadableInDark("header caption", text.contrast);
        ExpectOwnColourInLight("header caption", text.colour, wxColour(0, 0, 255));
    }
}

TEST_F(ThemePaint, FileListTextAndCheckBoxes) {
    auto* list = new CCheckListCtrl(m_parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 200));
    list->InsertColumn(0, "", wxLIST_FORMAT_CENTRE, 40);
    list->InsertColumn(1, "Media File", wxLIST_FORMAT_LEFT, 300);
    list->InsertItem(0, "");
    list->SetItemText(0, 1, " /music/one.wav");
    list->SetCheckbox(0, 0, 1);
    list->InsertItem(1, "");
    list->SetCheckbox(1, 0, 0);
    const wxImage image = PaintImage(
        list->GetClientSize(), [&](wxDC& dc) { list->Draw(dc, wxRect(list->GetClientSize())); });
    const wxColour window = System(wxSYS_COLOUR_WINDOW);

    wxRect cell;
    ASSERT_TRUE(list->GetCellRect(0, 1, cell));
    const Strongest text = StrongestPixel(image, cell.Deflate(1, 1), window);
    ExpectReadableInDark("list text", text.contrast);

    for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(list->GetCellRect(row, 0, cell));
        const wxRect box = ControlGeometry::CheckBoxSquare(cell, false);
        // The box's frame: its top and left edge (one pixel right of the square).
        std::vector<wxPoint> frame;
        for (int x = box.x + 1; x < box.x + box.width - 1; ++x) {
            frame.emplace_back(x, box.y);
        }
        for (int y = box.y; y < box.y + box.height - 1; ++y) {
            frame.emplace_back(box.x + 1, y);
        }
        const Strongest edge = StrongestPixel(image, box, window);
        ExpectReadableInDark("check box frame", WeakestPixel(image, frame, window));
        ExpectOwnColourInLight("check box frame", edge.colour, System(wxSYS_COLOUR_3DDKSHADOW));
        if (row == 0) {
            std::vector<wxPoint> tick;
            for (const wxPoint& stroke : ControlGeometry::TickStrokes(box.x + 1, box.y)) {
                for (int dy = 0; dy < ControlGeometry::kTickStrokeHeight; ++dy) {
                    tick.emplace_back(stroke.x, stroke.y + dy);
                }
            }
            ExpectReadableInDark("check box tick", WeakestPixel(image, tick, window));
            ExpectOwnColourInLight("check box tick", PixelAt(image, tick[0].x, tick[0].y),
                                   *wxBLACK);
        }
    }
}

TEST_F(ThemePaint, ProgressCaptionOverBothParts) {
    auto* progress = new CCaptionProgressCtrl(m_parent, wxID_ANY, wxPoint(0, 0), wxSize(200, 22));
    progress->SetRange(0, 100);
    progress->SetPos(50);
    progress->SetLabel("Encoding the third file");
    const wxRect client(progress->GetClientSize());
    const wxImage image =
        PaintImage(client.GetSize(), [&](wxDC& dc) { progress->Draw(dc, client); });
    const ControlGeometry::ProgressParts parts =
        ControlGeometry::SplitProgress(client, 50, 0, 100, false);
    const wxColour bar = System(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour back = System(wxSYS_COLOUR_WINDOW);

    const Strongest overBar = StrongestPixel(image, parts.done, bar);
    ExpectReadableInDark("progress caption over the bar", overBar.contrast);
    ExpectOwnColourInLight("progress caption over the bar", overBar.colour, back);
    const Strongest overBack = StrongestPixel(image, parts.rest, back);
    ExpectReadableInDark("progress caption over the rest", overBack.contrast);
    ExpectOwnColourInLight("progress caption over the rest", overBack.colour, bar);
}

TEST_F(ThemePaint, LinkLabelInEveryState) {
    auto* link = new CLinkLabel(m_parent, wxID_ANY, "Qel Software Homepage", "https://example.org/",
                                wxPoint(0, 0));
    const wxRect client(link->GetClientSize());
    const wxColour face = System(wxSYS_COLOUR_BTNFACE);
    struct State {
        const char* name;
        bool visited;
        wxColour own;
    };
    for (const State& state : {State{"link", false, link->GetLinkColour()},
                               State{"visited link", true, link->GetVisitedColour()}}) {
        link->SetVisited(state.visited);
        const wxImage image =
            PaintImage(client.GetSize(), [&](wxDC& dc) { link->Draw(dc, client); });
        const Strongest text = StrongestPixel(image, client, face);
        ExpectReadableInDark(state.name, text.contrast);
        ExpectOwnColourInLight(state.name, text.colour, state.own);
    }
    // The mouse over it: the hover colour (painted before the hover timer can end it).
    SendMouse(link, wxEVT_MOTION, wxPoint(2, 2));
    ASSERT_TRUE(link->IsHovering());
    const wxImage image = PaintImage(client.GetSize(), [&](wxDC& dc) { link->Draw(dc, client); });
    const Strongest text = StrongestPixel(image, client, face);
    ExpectReadableInDark("hovered link", text.contrast);
    ExpectOwnColourInLight("hovered link", text.colour, link->GetHoverColour());
}

TEST_F(ThemePaint, RangeSliderArrowsAndFocus) {
    auto* slider = new CRangeSlider(m_parent, wxID_ANY, wxPoint(0, 0), wxSize(240, 24));
    slider->SetBounds(0.0, 100.0);
    slider->SetSelection(20.0, 80.0);
    SendFocus(slider, true);
    const wxRect client(slider->GetClientSize());
    const wxImage image = PaintImage(client.GetSize(), [&](wxDC& dc) { slider->Draw(dc, client); });
    const RangeSliderGeometry::Layout layout = slider->GetLayout();
    const wxColour face = System(wxSYS_COLOUR_BTNFACE);

    for (const auto& triangle : {layout.leftTriangle, layout.rightTriangle}) {
        const wxPoint centre((triangle[0].x + triangle[1].x + triangle[2].x) / 3,
                             (triangle[0].y + triangle[1].y + triangle[2].y) / 3);
        const wxColour arrow = PixelAt(image, centre.x, centre.y);
        ExpectReadableInDark("slider arrow", ContrastRatio(arrow, face));
        ExpectOwnColourInLight("slider arrow", arrow, *wxBLACK);
    }
    // The thumb's outline against its face.
    const wxColour outline = PixelAt(image, layout.leftThumb.x, layout.leftThumb.y + 2);
    ExpectReadableInDark("slider outline", ContrastRatio(outline, face));

    // The selection's colour, just inside it and clear of the focus dots.
    const wxColour selection = PixelAt(image, layout.selection.x + 1, layout.selection.y + 1);
    ExpectOwnColourInLight("slider selection", selection, *wxWHITE);
    const wxColour dot = PixelAt(image, layout.focus.x, layout.focus.y);
    ExpectReadableInDark("slider focus dots", ContrastRatio(dot, selection));
    ExpectOwnColourInLight("slider focus dots", dot, *wxBLACK);
}
