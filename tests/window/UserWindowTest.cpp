// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "UserWindowTest.h"

#include "RealInput.h"

#include <algorithm>

void UserWindowTest::SetUp() {
    ConverterWindowTest::SetUp();
    // Real pointer and key input only reaches a window that is on the display, so each test starts
    // with the window shown and given time to draw.
    ShowOnScreen();
    Settle(200);
}

void UserWindowTest::ClickTab(int tab) {
    // Steps across the strip 2 pixels at a time on a row 8 pixels down; the first hit is the tab's
    // left edge, so the click lands 6 pixels inside it, e.g. an edge at x=90 clicks (96, 8).
    for (int x = 2; x < Tabs().GetClientSize().x; x += 2) {
        if (Tabs().HitTest(wxPoint(x, 8)) == tab) {
            RealInput::Click(&Tabs(), wxPoint(x + 6, 8));
            return;
        }
    }
    // A missing tab fails the test but lets it go on.
    ADD_FAILURE() << "no tab " << tab << " on the strip";
}

void UserWindowTest::DragVolumeTo(double fraction) {
    const wxSize size = Volume().GetClientSize();
    const double at = static_cast<double>(Volume().GetValue()) / Volume().GetMax();
    const int margin = 10; // the knob's half width, about
    // Maps a fraction onto the trough between the margins: a width of 220 and 0.5 give 10 + 0.5 *
    // 200 = 110.
    const auto x = [&](double f) { return margin + static_cast<int>(f * (size.x - 2 * margin)); };
    RealInput::Drag(&Volume(), wxPoint(x(at), size.y / 2), wxPoint(x(fraction), size.y / 2), 4);
}

void UserWindowTest::SavePicture(const char* name) {
    // The picture is read from the display, so the window is raised above anything covering it.
    Dlg().Raise();
    // Drawn when two pictures in a row, a moment apart, are the same.
    wxImage last;
    const wxImage picture = WaitForPicture(Dlg(), [&last](const wxImage& shown) {
        // The first grab never passes because last is not yet valid; each later one is compared
        // byte by byte over its RGB data (3 bytes a pixel) with the grab before.
        const bool same =
            last.IsOk() && last.GetSize() == shown.GetSize() &&
            std::equal(shown.GetData(), shown.GetData() + shown.GetWidth() * shown.GetHeight() * 3,
                       last.GetData());
        last = shown.Copy();
        Settle(100);
        return same;
    });
    ASSERT_TRUE(picture.IsOk());
    EXPECT_TRUE(picture.SaveFile(std::string(QEL_WINDOW_PICTURES "/") + name, wxBITMAP_TYPE_PNG));
}
