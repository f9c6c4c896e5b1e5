// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The file list: check boxes in cells, the header box mirroring column 0, clicks, selection
// colours, keyboard selection and refused arguments; cut names, cell tips, Space and column
// widths dragged in the header, the last through the display's own pointer and keys.

#include "CCheckListCtrl.h"
#include "ControlGeometry.h"
#include "GuiTestSupport.h"
#include "RealInput.h"

#include <wx/settings.h>

#include <algorithm>
#include <memory>

namespace {

// Exercises the check-box list control through a fixture that builds a 500 by 240 list with the
// main window's six columns. It sets a check-box image list on the header, gives column 0 a header
// box, and records every check-box click event the list sends to its parent. Most tests send
// synthetic clicks and focus changes, then paint the list into an image with PaintTo and read
// pixels. Keyboard, pointer-tip, Space and divider tests instead go through RealInput and use
// WaitFor, because the display delivers those events later. As the tests expect it, the header
// state is 2 when every row is ticked, 1 otherwise, 0 for a column without a box and -1 for a
// column that does not exist.
class CheckListTest : public GuiTest {
protected:
    void SetUp() override {
        // This must run first, because the list is created as a child of the m_parent it provides.
        GuiTest::SetUp();
        m_list =
            new CCheckListCtrl(m_parent, wxID_ANY, wxPoint(0, 0), wxSize(500, 240), wxBORDER_NONE);
        // m_images keeps the image list alive for the whole fixture; the header only gets its
        // pointer.
        m_images.reset(CXHeaderCtrl::CreateCheckBoxImageList());
        m_list->GetHeaderCtrl().SetImageList(m_images.get());
        // The main window's layout for W = 498: 31, 155, 77, 93, 77 and the rest.
        const int w = 498;
        // Integer division truncates, e.g. 4 * 498 / 64 = 1992 / 64 = 31.
        const int widths[] = {4 * w / 64, 20 * w / 64, 10 * w / 64, 12 * w / 64, 10 * w / 64};
        m_list->InsertColumn(0, "", wxLIST_FORMAT_CENTRE, widths[0]);
        m_list->InsertColumn(1, "Media File", wxLIST_FORMAT_LEFT, widths[1]);
        m_list->InsertColumn(2, "Duration", wxLIST_FORMAT_CENTRE, widths[2]);
        m_list->InsertColumn(3, "Start Time", wxLIST_FORMAT_CENTRE, widths[3]);
        m_list->InsertColumn(4, "End Time", wxLIST_FORMAT_CENTRE, widths[4]);
        // The status column takes what is left: 498 - 31 - 155 - 77 - 93 - 77 - 2 = 63.
        m_list->InsertColumn(5, "Status", wxLIST_FORMAT_CENTRE,
                             w - widths[0] - widths[1] - widths[2] - widths[3] - widths[4] - 2);
        // Only column 0 gets a header box. The other columns stay at state 0, which later tests
        // show ignore header clicks.
        m_list->SetHeaderCheckedState(0, 1);
        m_list->SetExtendedStyle(CCheckListCtrl::kGridLines | CCheckListCtrl::kFullRowSelect |
                                 CCheckListCtrl::kShowSelAlways);
        // Each event is stored as (row, column), taken from GetInt and GetExtraLong. The tests
        // compare these pairs against the cell they clicked, and the event must name the list
        // itself as its source.
        m_parent->Bind(EVT_XLISTCTRL_CHECKBOX_CLICKED, [this](wxCommandEvent& event) {
            m_events.push_back({event.GetInt(), static_cast<int>(event.GetExtraLong())});
            EXPECT_EQ(event.GetEventObject(), m_list);
        });
    }

    // A row as the main window adds it: ticked box in column 0, texts in 1 to 5.
    int AddRow(int ticked = 1) {
        // Inserting at the current count appends, so the returned index is the new last row;
        // ticked sets column 0's box to 1 or 0.
        const int row = m_list->InsertItem(m_list->GetItemCount(), "");
        m_list->SetCheckbox(row, 0, ticked);
        m_list->SetItemText(row, 1, " /music/track.flac");
        m_list->SetItemText(row, 2, "00:04:05");
        m_list->SetItemText(row, 3, "00:00:00");
        m_list->SetItemText(row, 4, "00:04:05");
        m_list->SetItemText(row, 5, "Ready");
        return row;
    }

    wxRect Cell(int row, int column) {
        wxRect rect;
        // EXPECT rather than ASSERT, so a failed lookup still returns a rectangle (an empty one)
        // and the test carries on.
        EXPECT_TRUE(m_list->GetCellRect(row, column, rect));
        return rect;
    }

    wxImage Paint() {
        // Paints the whole client area through PaintTo into an image, so pixels can be checked
        // without reading the screen.
        const wxSize size = m_list->GetClientSize();
        return PaintImage(size, [&](wxDC& dc) { m_list->PaintTo(dc, wxRect(size)); });
    }

    // Created as a child of m_parent and never deleted by the fixture itself.
    CCheckListCtrl* m_list = nullptr;
    std::unique_ptr<wxImageList> m_images;
    // Pairs of (row, column) in the order the events arrived.
    std::vector<std::pair<int, int>> m_events;
};

TEST_F(CheckListTest, NewRowShowsCentredTickedBox) {
    AddRow();
    const wxRect cell = Cell(0, 0);
    ASSERT_EQ(cell.width, 31);
    // The square is one pixel shorter than the row. For a 17-pixel row, side 16 gives left =
    // cell.x + 15 - 8 - 1 = cell.x + 6 and the edge x at cell.x + 7.
    const int side = cell.height - 1;
    // Centred: left = L + 31 / 2 - side / 2 - 1; the sunken edge starts one pixel further.
    const int left = cell.x + 15 - side / 2 - 1;
    const int x = left + 1;
    const int y = cell.y;
    const wxImage image = Paint();
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    // The sunken edge is shadow coloured, while the two columns left of it are window coloured, so
    // the box starts exactly where the formula says.
    EXPECT_EQ(PixelAt(image, x, y + 5), shadow);
    EXPECT_EQ(PixelAt(image, left, y + 5), window);
    EXPECT_EQ(PixelAt(image, left - 1, y + 5), window);
    // The seven three-pixel strokes, and white just beside them.
    const int strokes[7][2] = {{9, 3}, {8, 4}, {7, 5}, {6, 6}, {5, 7}, {4, 6}, {3, 5}};
    for (const auto& s : strokes) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(PixelAt(image, x + s[0], y + s[1] + k), *wxBLACK) << s[0] << "," << s[1];
        }
        // The pixel just below and just above each stroke must not be black, so every stroke is
        // exactly three pixels tall.
        EXPECT_NE(PixelAt(image, x + s[0], y + s[1] + 3), *wxBLACK);
        EXPECT_NE(PixelAt(image, x + s[0], y + s[1] - 1), *wxBLACK);
    }
    // Right of the top stroke and left of the leftmost stroke stay window coloured, so the tick is
    // no wider than the seven strokes.
    EXPECT_EQ(PixelAt(image, x + 10, y + 3), window);
    EXPECT_EQ(PixelAt(image, x + 2, y + 5), window);

    // Unticking must clear the middle pixel of every stroke.
    m_list->SetCheckbox(0, 0, 0);
    const wxImage empty = Paint();
    for (const auto& s : strokes) {
        EXPECT_EQ(PixelAt(empty, x + s[0], y + s[1] + 1), window);
    }
}

TEST_F(CheckListTest, BoxBesideTextSitsNinePixelsIn) {
    AddRow();
    m_list->SetCheckbox(0, 3, 1);
    const wxRect cell = Cell(0, 3);
    const wxImage image = Paint();
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    // The edge at cell.x + 10 and the top stroke at edge + (9, 3) follow the same tick layout as
    // the centred box, shifted to the left of the cell.
    EXPECT_EQ(PixelAt(image, cell.x + 10, cell.y + 5), shadow);
    EXPECT_EQ(PixelAt(image, cell.x + 10 + 9, cell.y + 3), *wxBLACK);
}

TEST_F(CheckListTest, CellColoursAndTextPlacement) {
    // A separate list with one column per format, placed below the fixture's list so the two do
    // not overlap.
    auto* list =
        new CCheckListCtrl(m_parent, wxID_ANY, wxPoint(0, 250), wxSize(420, 100), wxBORDER_NONE);
    list->InsertColumn(0, "Left", wxLIST_FORMAT_LEFT, 100);
    list->InsertColumn(1, "Centre", wxLIST_FORMAT_CENTRE, 100);
    list->InsertColumn(2, "Right", wxLIST_FORMAT_RIGHT, 100);
    list->InsertColumn(3, "Box", wxLIST_FORMAT_CENTRE, 100);
    const wxColour yellow(255, 255, 0);
    ASSERT_EQ(list->InsertItem(0, "Wav", *wxRED, yellow), 0);
    for (int column = 1; column < 4; ++column) {
        list->SetItemText(0, column, "Wav");
    }
    list->SetCheckbox(0, 3, 1);
    const wxSize size = list->GetClientSize();
    const wxImage image = PaintImage(size, [&](wxDC& dc) { list->PaintTo(dc, wxRect(size)); });
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);

    // Leftmost and rightmost ink (pixels unlike the cell's fill) between two x positions.
    const auto inkSpan = [&](const wxRect& cell, int from, int to, const wxColour& back) {
        // Both stay -1 when no pixel in the range is more than 100 from the fill. first keeps the
        // smallest x because x only grows.
        int first = -1;
        int last = -1;
        for (int x = from; x < to; ++x) {
            for (int y = cell.y; y < cell.y + cell.height; ++y) {
                if (ColourDistance(PixelAt(image, x, y), back) > 100) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            }
        }
        return std::make_pair(first, last);
    };
    wxRect cells[4];
    for (int column = 0; column < 4; ++column) {
        ASSERT_TRUE(list->GetCellRect(0, column, cells[column]));
    }

    // Cell 0 has the colours it was inserted with; the other cells the window's.
    EXPECT_EQ(PixelAt(image, cells[0].GetRight() - 1, cells[0].y + 1), yellow);
    EXPECT_EQ(PixelAt(image, cells[1].x + 1, cells[1].y + 1), window);
    bool redInk = false;
    // Any pixel within 60 of pure red in the first 40 pixels of cell 0 shows that the inserted
    // text colour was used.
    for (int y = cells[0].y; y < cells[0].GetBottom(); ++y) {
        for (int x = cells[0].x; x < cells[0].x + 40; ++x) {
            redInk = redInk || ColourDistance(PixelAt(image, x, y), *wxRED) < 60;
        }
    }
    EXPECT_TRUE(redInk);

    // The column's format places the text: left, centred, right.
    const auto left = inkSpan(cells[0], cells[0].x, cells[0].GetRight() + 1, yellow);
    EXPECT_GE(left.first, cells[0].x);
    // Left-aligned text starts within two pixels of the cell's edge.
    EXPECT_LE(left.first, cells[0].x + 2);
    const auto centre = inkSpan(cells[1], cells[1].x, cells[1].GetRight() + 1, window);
    // ASSERT, so a -1 from an empty cell cannot pass as a centre position.
    ASSERT_GE(centre.first, 0);
    // The ink's midpoint must lie within 2 of the cell's middle; e.g. a cell at 100 of width 100
    // with ink from 130 to 169 gives (130 + 169 + 1) / 2 = 150.
    EXPECT_NEAR((centre.first + centre.second + 1) / 2, cells[1].x + cells[1].width / 2, 2);
    const auto right = inkSpan(cells[2], cells[2].x, cells[2].GetRight() + 1, window);
    // Right-aligned text must end within two pixels of the cell's right edge.
    EXPECT_LE(right.second, cells[2].GetRight());
    EXPECT_GE(right.second, cells[2].GetRight() - 2);

    // Beside a box the text is left-aligned 4 pixels right of the box, whatever the format.
    const wxRect box = ControlGeometry::CheckBoxSquare(cells[3], true);
    const int boxRight = box.x + box.width;
    // The search starts at the box's right edge, so the box's own pixels are not counted as text.
    const auto beside = inkSpan(cells[3], boxRight, cells[3].GetRight() + 1, window);
    EXPECT_GE(beside.first, boxRight + 4);
    EXPECT_LE(beside.first, boxRight + 6);
}

TEST_F(CheckListTest, HeaderShowsTickedBoxOnceEveryRowIsTicked) {
    // One ticked row gives 2, an unticked one drops it to 1, and ticking that row brings it back
    // to 2. Column 1 has no header box, and CountCheckedItems counts column 0's ticked boxes.
    AddRow();
    EXPECT_EQ(m_list->GetHeaderCheckedState(0), 2);
    AddRow(0);
    EXPECT_EQ(m_list->GetHeaderCheckedState(0), 1);
    m_list->SetCheckbox(1, 0, 1);
    EXPECT_EQ(m_list->GetHeaderCheckedState(0), 2);
    EXPECT_EQ(m_list->GetHeaderCheckedState(1), 0);
    EXPECT_EQ(m_list->CountCheckedItems(0), 2);
}

TEST_F(CheckListTest, ClickAnywhereInTheCellTogglesSelectsAndNotifies) {
    for (int i = 0; i < 3; ++i) {
        AddRow();
    }
    ASSERT_EQ(m_list->GetHeaderCheckedState(0), 2);
    const wxRect cell = Cell(1, 0);
    // Corners of the cell, away from the painted square.
    Click(m_list, wxPoint(cell.x + 1, cell.y + cell.height - 1));
    // A click toggles the box, selects the row, lowers the header to 1 and sends exactly one event
    // for row 1, column 0.
    EXPECT_EQ(m_list->GetCheckbox(1, 0), 0);
    EXPECT_EQ(m_list->GetSelectedItem(), 1);
    EXPECT_EQ(m_list->GetHeaderCheckedState(0), 1);
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0], std::make_pair(1, 0));

    // The opposite corner toggles the box back and sends a second event.
    Click(m_list, wxPoint(cell.x + cell.width - 1, cell.y));
    EXPECT_EQ(m_list->GetCheckbox(1, 0), 1);
    EXPECT_EQ(m_list->GetHeaderCheckedState(0), 2);
    EXPECT_EQ(m_events.size(), 2u);

    // A text cell only selects.
    const wxRect text = Cell(2, 1);
    Click(m_list, text.GetPosition() + wxPoint(5, 5));
    EXPECT_EQ(m_list->GetSelectedItem(), 2);
    EXPECT_EQ(m_list->GetCheckbox(2, 0), 1);
    EXPECT_EQ(m_events.size(), 2u);

    // Below the rows: nothing toggles and the selection is cleared.
    Click(m_list, wxPoint(10, Cell(2, 0).GetBottom() + 20));
    EXPECT_EQ(m_list->GetSelectedItem(), -1);
    EXPECT_EQ(m_events.size(), 2u);
}

TEST_F(CheckListTest, HeaderClickTicksAndUnticksAllRows) {
    AddRow();
    AddRow(0);
    AddRow();
    // -1 marks a cell as having no box at all.
    m_list->SetCheckbox(2, 2, -1); // a cell without a box stays without one
    ASSERT_EQ(m_list->GetHeaderCheckedState(0), 1);
    CXHeaderCtrl& header = m_list->GetHeaderCtrl();
    // Eight pixels into header item 0 lies inside its box.
    const wxPoint inBox = header.GetItemRect(0).GetPosition() + wxPoint(8, 8);

    Click(&header, inBox);
    EXPECT_EQ(m_list->GetHeaderCheckedState(0), 2);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(m_list->GetCheckbox(row, 0), 1) << row;
    }
    Click(&header, inBox);
    EXPECT_EQ(m_list->GetHeaderCheckedState(0), 1);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(m_list->GetCheckbox(row, 0), 0) << row;
    }
    EXPECT_EQ(m_list->GetCheckbox(2, 2), -1);
    // Header clicks change every row without sending the per-cell click event.
    EXPECT_TRUE(m_events.empty());

    // A column whose header shows no box ignores clicks.
    Click(&header, header.GetItemRect(2).GetPosition() + wxPoint(8, 8));
    EXPECT_EQ(m_list->GetHeaderCheckedState(2), 0);
}

TEST_F(CheckListTest, HeaderClickWithNoRowsFlipsTheBox) {
    // With no rows, a header click only flips the box between 2 and 1.
    CXHeaderCtrl& header = m_list->GetHeaderCtrl();
    Click(&header, wxPoint(8, 8));
    EXPECT_EQ(m_list->GetHeaderCheckedState(0), 2);
    Click(&header, wxPoint(8, 8));
    EXPECT_EQ(m_list->GetHeaderCheckedState(0), 1);
}

TEST_F(CheckListTest, DeletingTheUntickedRowLeavesTheHeaderEmpty) {
    AddRow();
    AddRow(0);
    AddRow();
    // DeleteItem returns 1 on success. Both rows left are ticked, and the header state stays at 1
    // while the count is 2.
    EXPECT_EQ(m_list->DeleteItem(1), 1);
    EXPECT_EQ(m_list->GetItemCount(), 2);
    EXPECT_EQ(m_list->GetHeaderCheckedState(0), 1);
    EXPECT_EQ(m_list->CountCheckedItems(0), 2);
}

TEST_F(CheckListTest, InvalidRowsAndColumnsAreRefused) {
    // Column 6 and row 1 are one past the last, so each call must refuse them. Setters return 0,
    // GetCheckbox returns -1, InsertItem returns -1 and GetCellRect returns false, and nothing
    // changes.
    AddRow();
    EXPECT_EQ(m_list->SetItemText(0, 6, "x"), 0);
    EXPECT_EQ(m_list->SetItemText(-1, 1, "x"), 0);
    EXPECT_EQ(m_list->SetItemText(1, 1, "x"), 0);
    EXPECT_EQ(m_list->GetItemText(0, 1), " /music/track.flac");
    EXPECT_EQ(m_list->GetCheckbox(1, 0), -1);
    EXPECT_EQ(m_list->GetCheckbox(0, 6), -1);
    EXPECT_EQ(m_list->GetCheckbox(0, -1), -1);
    EXPECT_EQ(m_list->SetCheckbox(0, 6, 1), 0);
    EXPECT_EQ(m_list->SetCheckbox(3, 0, 1), 0);
    EXPECT_EQ(m_list->DeleteItem(1), 0);
    EXPECT_EQ(m_list->DeleteItem(-1), 0);
    EXPECT_EQ(m_list->GetHeaderCheckedState(6), -1);
    EXPECT_EQ(m_list->SetHeaderCheckedState(-1, 1), 0);
    EXPECT_EQ(m_list->CountCheckedItems(6), 0);
    EXPECT_EQ(m_list->InsertItem(-1, ""), -1);
    EXPECT_EQ(m_list->GetItemCount(), 1);
    EXPECT_EQ(m_list->GetColumns(), 6);
    wxRect rect;
    EXPECT_FALSE(m_list->GetCellRect(0, 6, rect));
}

TEST_F(CheckListTest, SelectedRowColoursWithAndWithoutFocus) {
    AddRow();
    AddRow();
    m_list->SelectItem(1);
    EXPECT_EQ(m_list->GetSelectedItem(), 1);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour windowText = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour highlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    // If the two colours were equal, the focused and unfocused checks below could not tell the two
    // states apart.
    ASSERT_NE(face, highlight);

    // The darkest / most text-like pixel of a text cell tells the text colour.
    const auto textColourIn = [](const wxImage& image, const wxRect& cell, const wxColour& back) {
        // Starting from the background, a cell with no ink returns the background itself.
        // GetBottom and GetRight are inclusive, so the < comparisons leave out the cell's last row
        // and column.
        wxColour best = back;
        for (int y = cell.y; y < cell.GetBottom(); ++y) {
            for (int x = cell.x; x < cell.GetRight(); ++x) {
                const wxColour c = PixelAt(image, x, y);
                if (ColourDistance(c, back) > ColourDistance(best, back)) {
                    best = c;
                }
            }
        }
        return best;
    };

    // A synthetic focus loss before painting: the selected row must use the button-face colour,
    // and the other row keeps the window colour.
    SendFocus(m_list, false);
    const wxImage unfocused = Paint();
    for (int column = 0; column < 6; ++column) {
        const wxRect cell = Cell(1, column);
        EXPECT_EQ(PixelAt(unfocused, cell.x + 1, cell.y + 1), face) << column;
        EXPECT_EQ(PixelAt(unfocused, Cell(0, column).x + 1, Cell(0, column).y + 1), window);
    }
    // Text in the selected row's status cell must be within 60 of the normal window text colour
    // while unfocused.
    EXPECT_LT(ColourDistance(textColourIn(unfocused, Cell(1, 5), face), windowText), 60);

    SendFocus(m_list, true);
    const wxImage focused = Paint();
    for (int column = 0; column < 6; ++column) {
        const wxRect cell = Cell(1, column);
        EXPECT_EQ(PixelAt(focused, cell.x + 1, cell.y + 1), highlight) << column;
    }
    // Once focused, the highlight background comes with the highlight text colour.
    EXPECT_LT(ColourDistance(textColourIn(focused, Cell(1, 5), highlight), highlightText), 60);
}

TEST_F(CheckListTest, KeyboardMovesTheSelection) {
    for (int i = 0; i < 20; ++i) {
        AddRow();
    }
    m_list->SelectItem(0);
    // The keys come from the display's keyboard, to the focused list as a user's would.
    ASSERT_TRUE(WaitFor([this] { return m_list->IsShownOnScreen(); }));
    ASSERT_TRUE(RealInput::Focus(m_list));
    const auto selected = [this](int row) {
        return WaitFor([this, row] { return m_list->GetSelectedItem() == row; });
    };
    RealInput::Key(WXK_DOWN);
    RealInput::Key(WXK_DOWN);
    EXPECT_TRUE(selected(2)) << m_list->GetSelectedItem();
    RealInput::Key(WXK_UP);
    EXPECT_TRUE(selected(1)) << m_list->GetSelectedItem();
    RealInput::Key(WXK_END);
    EXPECT_TRUE(selected(19)) << m_list->GetSelectedItem();
    // The last row was scrolled into view.
    EXPECT_GT(m_list->GetTopRow(), 0);
    wxRect last = Cell(19, 0);
    // The bottom of the last row is within the client height, so that row is visible.
    EXPECT_LE(last.GetBottom(), m_list->GetClientSize().y);
    RealInput::Key(WXK_DOWN);
    // Nothing is expected to change, so there is nothing for WaitFor to wait on; Settle gives the
    // key time to arrive before the check.
    Settle(100);
    EXPECT_EQ(m_list->GetSelectedItem(), 19);
    RealInput::Key(WXK_HOME);
    EXPECT_TRUE(selected(0)) << m_list->GetSelectedItem();
    EXPECT_EQ(m_list->GetTopRow(), 0);
}

TEST_F(CheckListTest, RowWithoutCellRecordsIgnoresClicks) {
    // This row is inserted before any column exists. Its cells then take no box, and a click on it
    // selects nothing.
    auto* bare = new CCheckListCtrl(m_parent, wxID_ANY, wxPoint(0, 250), wxSize(300, 150));
    ASSERT_EQ(bare->InsertItem(0, "made before the columns"), 0);
    bare->InsertColumn(0, "A", wxLIST_FORMAT_LEFT, 100);
    bare->InsertColumn(1, "B", wxLIST_FORMAT_LEFT, 100);
    EXPECT_EQ(bare->GetCheckbox(0, 0), -1);
    EXPECT_EQ(bare->SetCheckbox(0, 0, 1), 0);
    wxRect cell;
    ASSERT_TRUE(bare->GetCellRect(0, 0, cell));
    Click(bare, cell.GetPosition() + wxPoint(3, 3));
    EXPECT_EQ(bare->GetSelectedItem(), -1);
    EXPECT_EQ(bare->GetItemText(0), "made before the columns");
}

TEST_F(CheckListTest, DeleteAllItemsEmptiesTheList) {
    AddRow();
    AddRow();
    m_list->SelectItem(1);
    // Clears the rows and the selection, so the next row added gets index 0 again.
    m_list->DeleteAllItems();
    EXPECT_EQ(m_list->GetItemCount(), 0);
    EXPECT_EQ(m_list->GetSelectedItem(), -1);
    EXPECT_EQ(AddRow(), 0);
}

// ---- names cut in the middle, tips, Space and widened columns ----

/// Ink of text: far from the window colour.
bool IsInk(const wxColour& colour) {
    // A stricter threshold than the 100 used for ink spans, so only strong text pixels count.
    return ColourDistance(colour, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)) > 150;
}

/// The part of an image inside a rectangle.
wxImage Part(const wxImage& image, const wxRect& rect) {
    return image.GetSubImage(rect);
}

/// Pixels whose ink differs between two images of the same size.
int InkDifferences(const wxImage& a, const wxImage& b) {
    // Compares ink or no ink rather than exact colours, so small shading changes do not count. The
    // loop runs over a's size, so b must be at least as large.
    int differences = 0;
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x) {
            differences += IsInk(PixelAt(a, x, y)) != IsInk(PixelAt(b, x, y)) ? 1 : 0;
        }
    }
    return differences;
}

int InkIn(const wxImage& image, const wxRect& rect) {
    int ink = 0;
    // The + 1 makes GetRight and GetBottom inclusive, so the whole rectangle is counted.
    for (int y = rect.y; y < rect.GetBottom() + 1; ++y) {
        for (int x = rect.x; x < rect.GetRight() + 1; ++x) {
            ink += IsInk(PixelAt(image, x, y)) ? 1 : 0;
        }
    }
    return ink;
}

TEST_F(CheckListTest, LongNamesAreCutInTheMiddleInsideTheirColumn) {
    const wxString tail = "WXYZ.mp3";
    const wxString name = " a_very_long_recording_from_the_concert_hall_in_" + tail;
    AddRow();
    // The label is what gets drawn, while the item text stays unchanged.
    m_list->SetItemLabel(0, 1, name);
    EXPECT_EQ(m_list->GetItemText(0, 1), " /music/track.flac") << "the text stays as it was";
    EXPECT_EQ(m_list->GetItemLabel(0, 1), name);
    const wxRect cell = Cell(0, 1);
    ASSERT_GT(m_list->GetTextExtent(name).x, cell.width) << "the name does not fit";

    const wxImage clipped = Paint(); // the default: cut at the column's edge
    ASSERT_TRUE(m_list->SetColumnEllipsize(1, wxELLIPSIZE_MIDDLE));
    const wxImage cut = Paint();

    // The name runs into the column's edge when clipped; cut, it ends before it.
    const wxRect edge(cell.GetRight() - 3, cell.y, 3, cell.height - 1);
    EXPECT_GT(InkIn(clipped, edge), 0) << "the clipped name reaches the edge";
    EXPECT_EQ(InkIn(cut, edge), 0) << "the cut name stays inside its column";
    // Nothing spills into the next column.
    EXPECT_EQ(SameImage(Part(clipped, Cell(0, 2)), Part(cut, Cell(0, 2))), true);

    // The start of the name is drawn as it was ...
    const wxRect head(cell.x, cell.y, 30, cell.height - 1);
    EXPECT_EQ(InkDifferences(Part(clipped, head), Part(cut, head)), 0);
    // ... and the end of it, the type included, shows at the right of the cell.
    const wxImage tailAlone = PaintImage(wxSize(cell.width, cell.height), [&](wxDC& dc) {
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
        dc.Clear();
        dc.SetFont(m_list->GetFont());
        dc.SetTextForeground(*wxBLACK);
        dc.DrawLabel(tail, wxRect(0, 0, cell.width, cell.height), wxALIGN_CENTRE_VERTICAL);
    });
    const int tailWidth = m_list->GetTextExtent(tail).x;
    const wxImage tailInk = tailAlone.GetSubImage(wxRect(0, 0, tailWidth, cell.height - 1));
    // The largest possible difference, so any position tried can only lower it.
    int best = tailWidth * cell.height;
    // The tail is slid across the right half of the cut cell; at most four differing pixels counts
    // as a match.
    for (int x = cell.x + cell.width / 2; x + tailWidth <= cell.GetRight(); ++x) {
        best =
            std::min(best, InkDifferences(Part(cut, wxRect(x, cell.y, tailWidth, cell.height - 1)),
                                          tailInk));
    }
    EXPECT_LE(best, 4) << "the name's end was found in the right half of the cell";
    best = tailWidth * cell.height;
    // In the clipped painting no position anywhere in the cell may match, because the end of the
    // name was cut off.
    for (int x = cell.x; x + tailWidth <= cell.GetRight(); ++x) {
        best = std::min(
            best,
            InkDifferences(Part(clipped, wxRect(x, cell.y, tailWidth, cell.height - 1)), tailInk));
    }
    EXPECT_GT(best, 4) << "clipped, the name's end is not shown";

    // A name that fits is drawn whole, as before.
    m_list->SetItemLabel(0, 1, " short.mp3");
    // A name that fits must look the same with middle cutting and with none.
    const wxImage shortCut = Paint();
    m_list->SetColumnEllipsize(1, wxELLIPSIZE_NONE);
    EXPECT_TRUE(SameImage(Part(shortCut, cell), Part(Paint(), cell)));
    EXPECT_FALSE(m_list->SetColumnEllipsize(6, wxELLIPSIZE_MIDDLE));
}

TEST_F(CheckListTest, TheCellUnderThePointerShowsItsTip) {
    AddRow();
    AddRow();
    // Row 1 exists and takes the tip; row 2 does not exist, so that call returns 0.
    ASSERT_EQ(m_list->SetItemToolTip(1, 1, "/music/a long folder/track.flac"), 1);
    EXPECT_EQ(m_list->SetItemToolTip(2, 1, "x"), 0);
    ASSERT_TRUE(WaitFor([this] { return m_list->IsShownOnScreen(); }));
    const wxRect withTip = Cell(1, 1);
    RealInput::MoveTo(m_list, withTip.GetPosition() + wxPoint(20, 4));
    EXPECT_TRUE(
        WaitFor([this] { return m_list->GetToolTipText() == "/music/a long folder/track.flac"; }));
    // Another cell has no tip.
    RealInput::MoveTo(m_list, Cell(0, 1).GetPosition() + wxPoint(20, 4));
    EXPECT_TRUE(WaitFor([this] { return m_list->GetToolTipText().empty(); }));
    RealInput::MoveTo(m_list, withTip.GetPosition() + wxPoint(40, 4));
    EXPECT_TRUE(WaitFor([this] { return !m_list->GetToolTipText().empty(); }));
    RealInput::MoveTo(m_list, Cell(1, 3).GetPosition() + wxPoint(10, 4));
    EXPECT_TRUE(WaitFor([this] { return m_list->GetToolTipText().empty(); }));
}

TEST_F(CheckListTest, SpaceTicksAndUnticksTheSelectedRow) {
    for (int i = 0; i < 3; ++i) {
        AddRow();
    }
    ASSERT_TRUE(WaitFor([this] { return m_list->IsShownOnScreen(); }));
    // A click on the row's name selects it and gives the list the focus.
    RealInput::Click(m_list, Cell(1, 1).GetPosition() + wxPoint(30, 5));
    ASSERT_EQ(m_list->GetSelectedItem(), 1);
    ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == m_list; }));
    ASSERT_TRUE(m_events.empty());

    // Space toggles column 0 of the selected row only and sends the same (row, column) event as a
    // click.
    RealInput::Key(WXK_SPACE);
    EXPECT_TRUE(WaitFor([this] { return m_list->GetCheckbox(1, 0) == 0; }));
    EXPECT_EQ(m_list->GetCheckbox(0, 0), 1);
    EXPECT_EQ(m_list->GetCheckbox(2, 0), 1);
    EXPECT_EQ(m_list->GetHeaderCheckedState(0), 1);
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0], std::make_pair(1, 0)) << "the parent hears of it as of a click";

    // After each arrow key, Space acts on the newly selected row. After three presses in all, the
    // selection is back on row 1.
    RealInput::Key(WXK_DOWN);
    RealInput::Key(WXK_SPACE);
    EXPECT_TRUE(WaitFor([this] { return m_list->GetCheckbox(2, 0) == 0; }));
    RealInput::Key(WXK_UP);
    RealInput::Key(WXK_SPACE);
    EXPECT_TRUE(WaitFor([this] { return m_list->GetCheckbox(1, 0) == 1; }));
    EXPECT_EQ(m_events.size(), 3u);
    EXPECT_EQ(m_list->GetSelectedItem(), 1);
}

TEST_F(CheckListTest, DraggingAHeaderDividerWidensTheColumnAndItsCells) {
    AddRow();
    ASSERT_TRUE(WaitFor([this] { return m_list->IsShownOnScreen(); }));
    CXHeaderCtrl& header = m_list->GetHeaderCtrl();
    const int before = m_list->GetColumnWidth(1);
    const int nextBefore = Cell(0, 2).x;
    const wxRect item = header.GetItemRect(1);
    const int y = item.height / 2;
    // DividerAt returns the column whose right edge lies at x, and -1 in the middle of an item.
    EXPECT_EQ(header.DividerAt(item.GetRight() + 1), 1);
    EXPECT_EQ(header.DividerAt(item.x + item.width / 2), -1);

    // Dragging from the right edge of column 1 by 60 pixels must widen that column by exactly 60
    // and shift column 2's cells by 60.
    RealInput::Drag(&header, wxPoint(item.GetRight(), y), wxPoint(item.GetRight() + 60, y));
    EXPECT_TRUE(WaitFor([&] { return m_list->GetColumnWidth(1) == before + 60; }))
        << m_list->GetColumnWidth(1);
    EXPECT_EQ(Cell(0, 2).x, nextBefore + 60) << "the cells follow the header";
    EXPECT_FALSE(header.IsResizing());
    // The drag must end the resize and must not count as a header click, so the box and rows stay
    // ticked.
    EXPECT_EQ(m_list->GetHeaderCheckedState(0), 2) << "a drag is no click";
    EXPECT_EQ(m_list->GetCheckbox(0, 0), 1);

    // A press away from the dividers is still a click.
    const wxRect first = header.GetItemRect(0);
    // A press in the middle of item 0 is away from any divider, so it toggles like a click.
    RealInput::Click(&header, wxPoint(first.x + first.width / 2, y));
    EXPECT_TRUE(WaitFor([this] { return m_list->GetHeaderCheckedState(0) == 1; }));
    EXPECT_EQ(m_list->GetCheckbox(0, 0), 0);

    // Narrowed past nothing, the column stops at no width, and can be pulled out again.
    RealInput::Drag(&header, wxPoint(first.GetRight() + 1, y), wxPoint(0, y));
    EXPECT_TRUE(WaitFor([this] { return m_list->GetColumnWidth(0) == 0; }))
        << m_list->GetColumnWidth(0);
    EXPECT_EQ(m_list->GetColumnWidth(1), before + 60);
    // The divider of a zero-width column at x 0 can still be grabbed and pulled out to 25.
    RealInput::Drag(&header, wxPoint(0, y), wxPoint(25, y));
    EXPECT_TRUE(WaitFor([this] { return m_list->GetColumnWidth(0) == 25; }))
        << m_list->GetColumnWidth(0);
}

} // namespace
