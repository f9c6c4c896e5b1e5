// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The controls' own paint handlers (paint DC, drawing buffer) put on the display exactly what
// their paint path draws into a bitmap.

#include "CCaptionProgressCtrl.h"
#include "CCheckListCtrl.h"
#include "CXHeaderCtrl.h"
#include "GuiTestSupport.h"
#include "ScreenGrab.h"

#include <memory>

namespace {

// What the display shows of a window's client area, from row `top` down.
wxImage GrabClient(wxWindow* window, int top = 0) {
    // The grab starts at client row top and is shortened by the same amount, so it ends at the
    // client area's bottom edge.
    const wxSize size = window->GetClientSize();
    return GrabScreen(
        wxRect(window->ClientToScreen(wxPoint(0, top)), wxSize(size.x, size.y - top)));
}

using ScreenPaintTest = GuiTest;

TEST_F(ScreenPaintTest, ProgressBarAndHeaderOnTheDisplay) {
    auto* bar = new CCaptionProgressCtrl(m_parent, wxID_ANY, wxPoint(10, 10), wxSize(200, 20),
                                         wxBORDER_NONE);
    bar->SetPos(50);
    // The unique_ptr keeps the image list alive for the whole test while the header draws from it.
    std::unique_ptr<wxImageList> images(CXHeaderCtrl::CreateCheckBoxImageList());
    auto* header = new CXHeaderCtrl(m_parent, wxID_ANY, wxPoint(10, 50), wxSize(300, 24));
    header->SetImageList(images.get());
    // A centred column with empty text that shows image 2 of the list.
    header->InsertItem(0, "", 40, wxLIST_FORMAT_CENTRE, 2);
    header->InsertItem(1, "Media File", 150);
    int paints = 0;
    bar->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++paints;
        e.Skip();
    });
    // Waits for the first paint, so the bar has reached the display before its pixels are grabbed.
    ASSERT_TRUE(WaitFor([&] { return paints > 0; }));

    const wxImage barExpected =
        PaintImage(wxSize(200, 20), [&](wxDC& dc) { bar->PaintTo(dc, wxRect(0, 0, 200, 20)); });
    // The screen is grabbed again and again until it matches or 5 s pass, because the display may
    // lag behind the paint.
    EXPECT_TRUE(WaitFor([&] { return SameImage(GrabClient(bar), barExpected); }, 5000));

    const wxImage headerExpected =
        PaintImage(wxSize(300, 24), [&](wxDC& dc) { header->PaintTo(dc, wxRect(0, 0, 300, 24)); });
    EXPECT_TRUE(WaitFor([&] { return SameImage(GrabClient(header), headerExpected); }, 5000));

    // A position change paints at once, before SetPos returns.
    const int before = paints;
    // The paint count must rise by exactly one before SetPos returns. The paint is not left to a
    // later event round.
    bar->SetPos(75);
    EXPECT_EQ(paints, before + 1);
    const wxImage moved =
        PaintImage(wxSize(200, 20), [&](wxDC& dc) { bar->PaintTo(dc, wxRect(0, 0, 200, 20)); });
    EXPECT_TRUE(WaitFor([&] { return SameImage(GrabClient(bar), moved); }, 5000));
}

TEST_F(ScreenPaintTest, FileListRowsOnTheDisplay) {
    auto* list =
        new CCheckListCtrl(m_parent, wxID_ANY, wxPoint(10, 100), wxSize(400, 150), wxBORDER_NONE);
    list->InsertColumn(0, "", wxLIST_FORMAT_CENTRE, 30);
    list->InsertColumn(1, "Media File", wxLIST_FORMAT_LEFT, 200);
    list->InsertColumn(2, "Status", wxLIST_FORMAT_CENTRE, 100);
    list->SetExtendedStyle(CCheckListCtrl::kGridLines | CCheckListCtrl::kFullRowSelect |
                           CCheckListCtrl::kShowSelAlways);
    for (int row = 0; row < 3; ++row) {
        list->InsertItem(row, "");
        list->SetCheckbox(row, 0, row % 2);
        list->SetItemText(row, 1, " /music/file.wav");
        list->SetItemText(row, 2, "Ready");
    }
    list->SelectItem(1);
    ASSERT_TRUE(WaitFor([&] { return list->IsShownOnScreen(); }));
    // The header rows are left out of both images, so only the rows' area below the header height
    // is compared.
    const int top = list->GetHeaderHeight();
    const wxSize size = list->GetClientSize();
    // Renders anew on each call, so text changed later shows in the expected image.
    const auto expected = [&] {
        return PaintImage(size, [&](wxDC& dc) { list->PaintTo(dc, wxRect(size)); })
            .GetSubImage(wxRect(0, top, size.x, size.y - top));
    };
    wxImage want = expected();
    EXPECT_TRUE(WaitFor([&] { return SameImage(GrabClient(list, top), want); }, 5000));

    // A worker-style status update reaches the display.
    list->SetItemText(2, 2, "Complete");
    // The expected image is rebuilt after the status change. The old image would never match the
    // display again.
    want = expected();
    EXPECT_TRUE(WaitFor([&] { return SameImage(GrabClient(list, top), want); }, 5000));
}

} // namespace
