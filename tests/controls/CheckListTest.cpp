// The file list: check boxes in cells, the header box mirroring column 0, clicks, selection
// colours, keyboard selection and refused arguments.

#include "CCheckListCtrl.h"
#include "ControlGeometry.h"
#include "GuiTestSupport.h"

#include <wx/settings.h>

#include <memory>

namespace {

class CheckListTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        m_list =
            new CCheckListCtrl(m_parent, wxID_ANY, wxPoint(0, 0), wxSize(500, 240), wxBORDER_NONE);
        m_images.reset(CXHeaderCtrl::CreateCheckBoxImageList());
        m_list->GetHeaderCtrl().SetImageList(m_images.get());
        // The main window's layout for W = 498: 31, 155, 77, 93, 77 and the rest.
        const int w = 498;
        const int widths[] = {4 * w / 64, 20 * w / 64, 10 * w / 64, 12 * w / 64, 10 * w / 64};
        m_list->InsertColumn(0, "", wxLIST_FORMAT_CENTRE, widths[0]);
        m_list->InsertColumn(1, "Media File", wxLIST_FORMAT_LEFT, widths[1]);
        m_list->InsertColumn(2, "Duration", wxLIST_FORMAT_CENTRE, widths[2]);
        m_list->InsertColumn(3, "Start Time", wxLIST_FORMAT_CENTRE, widths[3]);
        m_list->InsertColumn(4, "End Time", wxLIST_FORMAT_CENTRE, widths[4]);
        m_list->InsertColumn(5, "Status", wxLIST_FORMAT_CENTRE,
                             w - widths[0] - widths[1] - widths[2] - widths[3] - widths[4] - 2);
        m_list->SetHeaderCheckedState(0, 1);
        m_list->SetExtendedStyle(CCheckListCtrl::kGridLines | CCheckListCtrl::kFullRowSelect |
                                 CCheckListCtrl::kShowSelAlways);
        m_parent->Bind(EVT_XLISTCTRL_CHECKBOX_CLICKED, [this](wxCommandEvent& event) {
            m_events.push_back({event.GetInt(), static_cast<int>(event.GetExtraLong())});
            EXPECT_EQ(event.GetEventObject(), m_list);
        });
    }

    // A row as the main window adds it: ticked box in column 0, texts in 1 to 5.
    int AddRow(int ticked = 1) {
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
        EXPECT_TRUE(m_list->GetCellRect(row, column, rect));
        return rect;
    }

    wxImage Paint() {
        const wxSize size = m_list->GetClientSize();
        return PaintImage(size, [&](wxDC& dc) { m_list->PaintTo(dc, wxRect(size)); });
    }

    CCheckListCtrl* m_list = nullptr;
    std::unique_ptr<wxImageList> m_images;
    std::vector<std::pair<int, int>> m_events;
};

TEST_F(CheckListTest, NewRowShowsCentredTickedBox) {
    AddRow();
    const wxRect cell = Cell(0, 0);
    ASSERT_EQ(cell.width, 31);
    const int side = cell.height - 1;
    // Centred: left = L + 31 / 2 - side / 2 - 1; the sunken edge starts one pixel further.
    const int left = cell.x + 15 - side / 2 - 1;
    const int x = left + 1;
    const int y = cell.y;
    const wxImage image = Paint();
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    EXPECT_EQ(PixelAt(image, x, y + 5), shadow);
    EXPECT_EQ(PixelAt(image, left, y + 5), window);
    EXPECT_EQ(PixelAt(image, left - 1, y + 5), window);
    // The seven three-pixel strokes, and white just beside them.
    const int strokes[7][2] = {{9, 3}, {8, 4}, {7, 5}, {6, 6}, {5, 7}, {4, 6}, {3, 5}};
    for (const auto& s : strokes) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(PixelAt(image, x + s[0], y + s[1] + k), *wxBLACK) << s[0] << "," << s[1];
        }
        EXPECT_NE(PixelAt(image, x + s[0], y + s[1] + 3), *wxBLACK);
        EXPECT_NE(PixelAt(image, x + s[0], y + s[1] - 1), *wxBLACK);
    }
    EXPECT_EQ(PixelAt(image, x + 10, y + 3), window);
    EXPECT_EQ(PixelAt(image, x + 2, y + 5), window);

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
    EXPECT_EQ(PixelAt(image, cell.x + 10, cell.y + 5), shadow);
    EXPECT_EQ(PixelAt(image, cell.x + 10 + 9, cell.y + 3), *wxBLACK);
}

TEST_F(CheckListTest, CellColoursAndTextPlacement) {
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
    for (int y = cells[0].y; y < cells[0].GetBottom(); ++y) {
        for (int x = cells[0].x; x < cells[0].x + 40; ++x) {
            redInk = redInk || ColourDistance(PixelAt(image, x, y), *wxRED) < 60;
        }
    }
    EXPECT_TRUE(redInk);

    // The column's format places the text: left, centred, right.
    const auto left = inkSpan(cells[0], cells[0].x, cells[0].GetRight() + 1, yellow);
    EXPECT_GE(left.first, cells[0].x);
    EXPECT_LE(left.first, cells[0].x + 2);
    const auto centre = inkSpan(cells[1], cells[1].x, cells[1].GetRight() + 1, window);
    ASSERT_GE(centre.first, 0);
    EXPECT_NEAR((centre.first + centre.second + 1) / 2, cells[1].x + cells[1].width / 2, 2);
    const auto right = inkSpan(cells[2], cells[2].x, cells[2].GetRight() + 1, window);
    EXPECT_LE(right.second, cells[2].GetRight());
    EXPECT_GE(right.second, cells[2].GetRight() - 2);

    // Beside a box the text is left-aligned 4 pixels right of the box, whatever the format.
    const wxRect box = ControlGeometry::CheckBoxSquare(cells[3], true);
    const int boxRight = box.x + box.width;
    const auto beside = inkSpan(cells[3], boxRight, cells[3].GetRight() + 1, window);
    EXPECT_GE(beside.first, boxRight + 4);
    EXPECT_LE(beside.first, boxRight + 6);
}

TEST_F(CheckListTest, HeaderShowsTickedBoxOnceEveryRowIsTicked) {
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
    EXPECT_EQ(m_list->GetCheckbox(1, 0), 0);
    EXPECT_EQ(m_list->GetSelectedItem(), 1);
    EXPECT_EQ(m_list->GetHeaderCheckedState(0), 1);
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0], std::make_pair(1, 0));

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
    m_list->SetCheckbox(2, 2, -1); // a cell without a box stays without one
    ASSERT_EQ(m_list->GetHeaderCheckedState(0), 1);
    CXHeaderCtrl& header = m_list->GetHeaderCtrl();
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
    EXPECT_TRUE(m_events.empty());

    // A column whose header shows no box ignores clicks.
    Click(&header, header.GetItemRect(2).GetPosition() + wxPoint(8, 8));
    EXPECT_EQ(m_list->GetHeaderCheckedState(2), 0);
}

TEST_F(CheckListTest, HeaderClickWithNoRowsFlipsTheBox) {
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
    EXPECT_EQ(m_list->DeleteItem(1), 1);
    EXPECT_EQ(m_list->GetItemCount(), 2);
    EXPECT_EQ(m_list->GetHeaderCheckedState(0), 1);
    EXPECT_EQ(m_list->CountCheckedItems(0), 2);
}

TEST_F(CheckListTest, InvalidRowsAndColumnsAreRefused) {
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
    ASSERT_NE(face, highlight);

    // The darkest / most text-like pixel of a text cell tells the text colour.
    const auto textColourIn = [](const wxImage& image, const wxRect& cell, const wxColour& back) {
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

    SendFocus(m_list, false);
    const wxImage unfocused = Paint();
    for (int column = 0; column < 6; ++column) {
        const wxRect cell = Cell(1, column);
        EXPECT_EQ(PixelAt(unfocused, cell.x + 1, cell.y + 1), face) << column;
        EXPECT_EQ(PixelAt(unfocused, Cell(0, column).x + 1, Cell(0, column).y + 1), window);
    }
    EXPECT_LT(ColourDistance(textColourIn(unfocused, Cell(1, 5), face), windowText), 60);

    SendFocus(m_list, true);
    const wxImage focused = Paint();
    for (int column = 0; column < 6; ++column) {
        const wxRect cell = Cell(1, column);
        EXPECT_EQ(PixelAt(focused, cell.x + 1, cell.y + 1), highlight) << column;
    }
    EXPECT_LT(ColourDistance(textColourIn(focused, Cell(1, 5), highlight), highlightText), 60);
}

TEST_F(CheckListTest, KeyboardMovesTheSelection) {
    for (int i = 0; i < 20; ++i) {
        AddRow();
    }
    m_list->SelectItem(0);
    SendKey(m_list, WXK_DOWN);
    SendKey(m_list, WXK_DOWN);
    EXPECT_EQ(m_list->GetSelectedItem(), 2);
    SendKey(m_list, WXK_UP);
    EXPECT_EQ(m_list->GetSelectedItem(), 1);
    SendKey(m_list, WXK_END);
    EXPECT_EQ(m_list->GetSelectedItem(), 19);
    // The last row was scrolled into view.
    EXPECT_GT(m_list->GetTopRow(), 0);
    wxRect last = Cell(19, 0);
    EXPECT_LE(last.GetBottom(), m_list->GetClientSize().y);
    SendKey(m_list, WXK_DOWN);
    EXPECT_EQ(m_list->GetSelectedItem(), 19);
    SendKey(m_list, WXK_HOME);
    EXPECT_EQ(m_list->GetSelectedItem(), 0);
    EXPECT_EQ(m_list->GetTopRow(), 0);
}

TEST_F(CheckListTest, RowWithoutCellRecordsIgnoresClicks) {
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
    m_list->DeleteAllItems();
    EXPECT_EQ(m_list->GetItemCount(), 0);
    EXPECT_EQ(m_list->GetSelectedItem(), -1);
    EXPECT_EQ(AddRow(), 0);
}

} // namespace
