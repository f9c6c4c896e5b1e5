// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CCheckListCtrl.h"

#include "Accessible.h"
#include "CBufferDC.h"
#include "CUiThreadCall.h"
#include "ControlGeometry.h"
#include "ThemeColours.h"

#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

#include <algorithm>
#include <new>

const char kCheckboxClickedName[] = "WM_XLISTCTRL_CHECKBOX_CLICKED";

// The event carries the row in its int and the column in its extra long, and ToggleCheckbox sends
// it to the parent's handler.
wxDEFINE_EVENT(EVT_XLISTCTRL_CHECKBOX_CLICKED, wxCommandEvent);

CCheckListCtrl::CCheckListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style) {
    Create(parent, id, pos, size, style);
}

bool CCheckListCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                            long style) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // wxVSCROLL gives the window its own scroll bar, which OnScroll drives; wxWANTS_CHARS asks for
    // every key, navigation keys included, for OnKeyDown.
    if (!wxControl::Create(parent, id, pos, size, style | wxVSCROLL | wxWANTS_CHARS)) {
        return false;
    }
    LoadColours();
    SetBackgroundColour(m_clrWindow);
    // Row and header heights follow the font, with floors of 17 and 20 pixels: a character height
    // of 15 gives rows of 19 and a header of 23, one of 10 gives 17 and 20.
    m_nRowHeight = std::max(GetCharHeight() + 4, 17);
    m_nHeaderHeight = std::max(GetCharHeight() + 8, 20);
    // The header is a child window across the top of the client area. Its width is at least 1
    // because the client area may still be zero wide here; OnSize sizes it again through
    // LayoutHeader.
    m_header = new CXHeaderCtrl(this, wxID_ANY, wxPoint(0, 0),
                                wxSize(std::max(GetClientSize().x, 1), m_nHeaderHeight));
    m_header->SetFont(GetFont());

    Bind(wxEVT_PAINT, &CCheckListCtrl::OnPaint, this);
    Bind(wxEVT_SIZE, &CCheckListCtrl::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CCheckListCtrl::OnLeftDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CCheckListCtrl::OnRightDown, this);
    Bind(wxEVT_MOUSEWHEEL, &CCheckListCtrl::OnMouseWheel, this);
    Bind(wxEVT_MOTION, &CCheckListCtrl::OnMotion, this);
    Bind(wxEVT_KEY_DOWN, &CCheckListCtrl::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &CCheckListCtrl::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CCheckListCtrl::OnFocus, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CCheckListCtrl::OnSysColourChanged, this);
    Bind(EVT_XHEADER_ITEM_CLICK, &CCheckListCtrl::OnHeaderClick, this);
    Bind(EVT_XHEADER_ITEM_RESIZE, &CCheckListCtrl::OnHeaderResize, this);
    // Every vertical scroll event type goes to OnScroll, which turns it into a new top row.
    for (const wxEventTypeTag<wxScrollWinEvent>& type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
          wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
          wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE}) {
        Bind(type, &CCheckListCtrl::OnScroll, this);
    }
    // There are no rows yet, so the scroll bar starts hidden.
    UpdateScrollbar();
    ExposeToScreenReaders();
    return true;
}

void CCheckListCtrl::ExposeToScreenReaders() {
    Accessible::TableSource table;
    table.rows = [this] { return GetItemCount(); };
    table.columns = [this] { return GetColumns(); };
    table.heading = [this](int column) { return m_header->GetItemText(column); };
    table.cell = [this](int row, int column) {
        // Screen readers get the cell's text, not its label, with leading and trailing white space
        // removed; the painted text is unchanged.
        return GetItemText(row, column).Strip(wxString::both);
    };
    table.check = [this](int row, int column) { return GetCheckbox(row, column); };
    // Read at the moment of asking, so it follows SetSelection, which sends screen readers no
    // notification of its own.
    table.selected = [this] { return m_nSelected; };
    Accessible::ExposeTable(*this, std::move(table));
    // The header's captions are the table's column headings already.
    Accessible::SetName(*m_header, _("Column headings"));
    Accessible::SetRole(*m_header, Accessible::Role::Redundant);
}

CCheckListCtrl::~CCheckListCtrl() = default;

void CCheckListCtrl::LoadColours() {
    m_clrWindow = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    m_clrWindowText = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    m_clrHighlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    m_clrHighlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    m_clrButtonFace = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    m_clrShadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    m_clrLight = wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT);
    m_clrDarkShadow = wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW);
    m_clrBright = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    // The sunken box and its black tick are drawn for a white cell; on a dark one the frame's
    // shades and the tick disappear, so both take the theme's text colour there.
    m_bFlatBoxes = ThemeColours::IsDark(m_clrWindow);
    m_clrMark = ThemeColours::ForBackground(*wxBLACK, m_clrWindow, {m_clrWindowText});
}

// ---- set-up ----

int CCheckListCtrl::InsertColumn(int column, const wxString& heading, wxListColumnFormat format,
                                 int width) {
    if (column < 0) {
        // A negative position is refused; any other is passed to the header, whose return is the
        // new column's index.
        return -1;
    }
    // Rows already present keep the cell records they got at insertion, so a column added after
    // them has no record in those rows: its cells paint in the default colours and cannot hold a
    // check box.
    const int index = m_header->InsertItem(column, heading, width, format, 0);
    Refresh(false);
    return index;
}

bool CCheckListCtrl::SetColumnWidth(int column, int width) {
    if (!m_header->SetItemWidth(column, width)) {
        return false;
    }
    Refresh(false);
    return true;
}

int CCheckListCtrl::GetColumnWidth(int column) const {
    if (column < 0 || column >= GetColumns()) {
        return 0;
    }
    return m_header->GetItemWidth(column);
}

bool CCheckListCtrl::SetColumnEllipsize(int column, wxEllipsizeMode mode) {
    if (column < 0 || column >= GetColumns()) {
        return false;
    }
    // The ellipsize list grows on demand with wxELLIPSIZE_NONE entries, so a column never set
    // keeps its text whole.
    if (m_ellipsize.size() <= static_cast<size_t>(column)) {
        m_ellipsize.resize(static_cast<size_t>(column) + 1, wxELLIPSIZE_NONE);
    }
    m_ellipsize[static_cast<size_t>(column)] = mode;
    Refresh(false);
    return true;
}

void CCheckListCtrl::SetExtendedStyle(int styles) {
    m_nExtendedStyle = styles;
    Refresh(false);
}

// ---- rows and cells ----

bool CCheckListCtrl::IsValid(int row, int column) const {
    // Both indices are checked, the column against the header's column count.
    return row >= 0 && row < GetItemCount() && column >= 0 && column < GetColumns();
}

const CCheckListCtrl::Cell* CCheckListCtrl::FindCell(int row, int column) const {
    if (!IsValid(row, column)) {
        return nullptr;
    }
    const Row& r = m_rows[static_cast<size_t>(row)];
    // A row inserted before a column existed has fewer cell records than columns, so such a cell
    // has no record.
    if (static_cast<size_t>(column) >= r.cells.size()) {
        return nullptr;
    }
    return &r.cells[static_cast<size_t>(column)];
}

int CCheckListCtrl::InsertItem(int row, const wxString& text) {
    if (row < 0) {
        return -1;
    }
    // This overload gives the first cell the control's own colours.
    return InsertItem(row, text, m_clrWindowText, m_clrWindow);
}

int CCheckListCtrl::InsertItem(int row, const wxString& text, const wxColour& textColour,
                               const wxColour& backColour) {
    if (row < 0) {
        return -1;
    }
    // A position past the end appends: with 5 rows, InsertItem(9, ...) returns 4.
    const int index = std::min(row, GetItemCount());
    try {
        Row r;
        const size_t columns = static_cast<size_t>(GetColumns());
        // texts has at least one entry even with no columns, so the first text is always stored.
        r.texts.resize(std::max<size_t>(columns, 1));
        r.texts[0] = text;
        // One record per column existing now: columns are set up before rows.
        r.cells.assign(columns, Cell{m_clrWindowText, m_clrWindow, -1});
        if (!r.cells.empty()) {
            r.cells[0].text = textColour;
            r.cells[0].back = backColour;
        }
        // An allocation failure leaves the rows unchanged and returns -1.
        m_rows.insert(m_rows.begin() + index, std::move(r));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // Rows at and after the insertion point move down one, and the selection moves with them: with
    // row 3 selected, inserting at 3 or at 2 leaves row 4 selected.
    if (m_nSelected >= index) {
        ++m_nSelected;
    }
    UpdateScrollbar();
    Refresh(false);
    Accessible::NotifyChanged(*this);
    return index;
}

int CCheckListCtrl::SetItemText(int row, int column, const wxString& text) {
    if (!IsValid(row, column)) {
        return 0;
    }
    std::vector<wxString>& texts = m_rows[static_cast<size_t>(row)].texts;
    // The text list grows up to the column as needed, and the columns in between stay empty.
    if (texts.size() <= static_cast<size_t>(column)) {
        texts.resize(static_cast<size_t>(column) + 1);
    }
    texts[static_cast<size_t>(column)] = text;
    // Repaints that cell at once instead of at the next paint.
    RefreshCellNow(row, column);
    Accessible::NotifyChanged(*this);
    return 1;
}

wxString CCheckListCtrl::GetItemText(int row, int column) const {
    // A row out of range, or a column with no stored text, gives an empty string.
    if (row < 0 || row >= GetItemCount() || column < 0) {
        return wxString();
    }
    const std::vector<wxString>& texts = m_rows[static_cast<size_t>(row)].texts;
    return static_cast<size_t>(column) < texts.size() ? texts[static_cast<size_t>(column)]
                                                      : wxString();
}

namespace {

/// Sets entry `index` of a per-column list, growing it as needed.
void SetEntry(std::vector<wxString>& entries, int index, const wxString& value) {
    if (entries.size() <= static_cast<size_t>(index)) {
        entries.resize(static_cast<size_t>(index) + 1);
    }
    entries[static_cast<size_t>(index)] = value;
}

wxString Entry(const std::vector<wxString>& entries, int index) {
    return static_cast<size_t>(index) < entries.size() ? entries[static_cast<size_t>(index)]
                                                       : wxString();
}

} // namespace

int CCheckListCtrl::SetItemLabel(int row, int column, const wxString& label) {
    if (!IsValid(row, column)) {
        return 0;
    }
    SetEntry(m_rows[static_cast<size_t>(row)].labels, column, label);
    RefreshCellNow(row, column);
    return 1;
}

wxString CCheckListCtrl::GetItemLabel(int row, int column) const {
    if (!IsValid(row, column)) {
        return wxString();
    }
    const wxString label = Entry(m_rows[static_cast<size_t>(row)].labels, column);
    // An empty label shows the cell's text instead, so setting an empty label undoes an earlier
    // one.
    return label.empty() ? GetItemText(row, column) : label;
}

int CCheckListCtrl::SetItemToolTip(int row, int column, const wxString& tip) {
    if (!IsValid(row, column)) {
        return 0;
    }
    SetEntry(m_rows[static_cast<size_t>(row)].tips, column, tip);
    return 1;
}

wxString CCheckListCtrl::GetItemToolTip(int row, int column) const {
    if (!IsValid(row, column)) {
        return wxString();
    }
    return Entry(m_rows[static_cast<size_t>(row)].tips, column);
}

int CCheckListCtrl::SetCheckbox(int row, int column, int state) {
    // Only a cell with a record takes a box, and only the states -1 (no box), 0 and 1.
    if (FindCell(row, column) == nullptr || state < -1 || state > 1) {
        return 0;
    }
    m_rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)].check = state;
    RefreshCellNow(row, column);
    Accessible::NotifyChanged(*this);
    // The header's box follows the new count of ticked cells in the column.
    RefreshHeaderBox(column);
    return 1;
}

int CCheckListCtrl::GetCheckbox(int row, int column) const {
    const Cell* cell = FindCell(row, column);
    return cell != nullptr ? cell->check : -1;
}

bool CCheckListCtrl::SetCellColours(int row, int column, const wxColour& textColour,
                                    const wxColour& backColour) {
    if (FindCell(row, column) == nullptr) {
        return false;
    }
    Cell& cell = m_rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)];
    cell.text = textColour;
    cell.back = backColour;
    RefreshCellNow(row, column);
    return true;
}

int CCheckListCtrl::DeleteItem(int row) {
    if (row < 0 || row >= GetItemCount()) {
        return 0;
    }
    m_rows.erase(m_rows.begin() + row);
    // Deleting the selected row leaves nothing selected; a selection below it moves up one.
    if (m_nSelected == row) {
        m_nSelected = -1;
    } else if (m_nSelected > row) {
        --m_nSelected;
    }
    // Re-clamps the top row to the shorter list: with 20 rows, 10 visible and row 10 at the top,
    // deleting one makes the top 9.
    ScrollTo(m_nTopRow);
    UpdateScrollbar();
    Refresh(false);
    Accessible::NotifyChanged(*this);
    return 1;
}

void CCheckListCtrl::DeleteAllItems() {
    m_rows.clear();
    m_nSelected = -1;
    m_nTopRow = 0;
    UpdateScrollbar();
    Refresh(false);
    Accessible::NotifyChanged(*this);
}

void CCheckListCtrl::SelectItem(int row) {
    if (row < 0 || row >= GetItemCount()) {
        return;
    }
    // A selection made by the program sends no selection event.
    SetSelection(row, false);
}

int CCheckListCtrl::GetHeaderCheckedState(int column) const {
    if (column < 0 || column >= GetColumns()) {
        return -1;
    }
    // The header item's image holds the column's box state. RefreshHeaderBox and OnHeaderClick
    // treat 0 or below as no box and flip between 1 and 2.
    return m_header->GetItemImage(column);
}

int CCheckListCtrl::SetHeaderCheckedState(int column, int image) {
    if (column < 0 || column >= GetColumns()) {
        return 0;
    }
    m_header->SetItemImage(column, image);
    return 1;
}

int CCheckListCtrl::CountCheckedItems(int column) const {
    if (column < 0 || column >= GetColumns()) {
        return 0;
    }
    int count = 0;
    // A row whose record lacks this column counts as unticked.
    for (int row = 0; row < GetItemCount(); ++row) {
        const Cell* cell = FindCell(row, column);
        if (cell != nullptr && cell->check == 1) {
            ++count;
        }
    }
    return count;
}

void CCheckListCtrl::RefreshHeaderBox(int column) {
    const int image = GetHeaderCheckedState(column);
    // A column whose header shows no box is left without one.
    if (image <= 0) {
        return;
    }
    SetHeaderCheckedState(
        column, ControlGeometry::HeaderStateFor(image, CountCheckedItems(column), GetItemCount()));
}

// ---- geometry ----

bool CCheckListCtrl::GetCellRect(int row, int column, wxRect& rect) const {
    if (!IsValid(row, column)) {
        return false;
    }
    // Cell rectangles come from the header's current widths, so they follow a drag on the header.
    rect = ControlGeometry::CellRect(m_header->GetWidths(), m_nHeaderHeight, m_nRowHeight,
                                     m_nTopRow, row, column);
    return true;
}

int CCheckListCtrl::HitTestRow(const wxPoint& point) const {
    // The header strip belongs to no row.
    if (point.y < m_nHeaderHeight) {
        return -1;
    }
    // The row comes from its slot below the header: with a header of 20, rows of 17 and row 5 at
    // the top, y = 60 is slot (60 - 20) / 17 = 2, so row 7.
    const int row = m_nTopRow + (point.y - m_nHeaderHeight) / m_nRowHeight;
    if (row >= GetItemCount()) {
        return -1;
    }
    const wxRect bounds = ControlGeometry::RowRect(m_header->GetWidths(), m_nHeaderHeight,
                                                   m_nRowHeight, m_nTopRow, row);
    // A point outside the rectangle that ControlGeometry::RowRect gives for that row belongs to no
    // row.
    return bounds.Contains(point) ? row : -1;
}

int CCheckListCtrl::VisibleRows() const {
    // Counts whole rows below the header, at least 1: a client area 200 high with a header of 20
    // and rows of 17 holds 180 / 17 = 10.
    return std::max(1, (GetClientSize().y - m_nHeaderHeight) / m_nRowHeight);
}

void CCheckListCtrl::UpdateScrollbar() {
    const int visible = VisibleRows();
    // The scroll bar shows only when the rows overflow the view; otherwise a range of 0 removes
    // it.
    if (GetItemCount() > visible) {
        SetScrollbar(wxVERTICAL, m_nTopRow, visible, GetItemCount());
    } else {
        SetScrollbar(wxVERTICAL, 0, 0, 0);
    }
}

void CCheckListCtrl::ScrollTo(int topRow) {
    // The top row is clamped so the last page stays full: 25 rows with 10 visible allow tops 0 to
    // 15, and a list shorter than the view always has top 0.
    const int top = std::clamp(topRow, 0, std::max(0, GetItemCount() - VisibleRows()));
    if (top != m_nTopRow) {
        m_nTopRow = top;
        UpdateScrollbar();
        Refresh(false);
    }
}

void CCheckListCtrl::EnsureVisible(int row) {
    if (row < 0 || row >= GetItemCount()) {
        return;
    }
    // Scrolls only as far as needed: a row below the view becomes the bottom visible row, and a
    // row above it becomes the top one.
    if (row < m_nTopRow) {
        ScrollTo(row);
    } else if (row >= m_nTopRow + VisibleRows()) {
        ScrollTo(row - VisibleRows() + 1);
    }
}

wxSize CCheckListCtrl::DoGetBestClientSize() const {
    int total = 0;
    for (int width : m_header->GetWidths()) {
        total += width;
    }
    // At least 100 wide, and tall enough for the header and eight rows.
    return wxSize(std::max(total, 100), m_nHeaderHeight + 8 * m_nRowHeight);
}

// ---- painting ----

static void FillRect(wxDC& dc, const wxColour& colour, const wxRect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rect);
}

void CCheckListCtrl::Draw(wxDC& dc, const wxRect& clipBox) {
    if (clipBox.IsEmpty()) {
        return;
    }
    const wxSize client = GetClientSize();
    // The whole clip box is first filled with the window colour, so the area below the last row
    // and right of the last column is background.
    FillRect(dc, m_clrWindow, clipBox);
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    const std::vector<int> widths = m_header->GetWidths();
    // Rows start at the top row, and the loop stops at the first row that starts below the client
    // area. Only cells that meet the clip box are drawn.
    for (int row = m_nTopRow; row < GetItemCount(); ++row) {
        const int top = m_nHeaderHeight + (row - m_nTopRow) * m_nRowHeight;
        if (top >= client.y) {
            break;
        }
        for (int column = 0; column < GetColumns(); ++column) {
            const wxRect cell = ControlGeometry::CellRect(widths, m_nHeaderHeight, m_nRowHeight,
                                                          m_nTopRow, row, column);
            if (cell.Intersects(clipBox)) {
                DrawCell(dc, row, column, cell);
            }
        }
    }

    if ((m_nExtendedStyle & kGridLines) != 0) {
        // Grid on the last pixel row of every row slot and the last pixel column of every
        // column, over the empty part below the rows as well.
        const wxColour grid = m_clrButtonFace;
        // Each vertical line sits one pixel inside the column's right edge: widths 100 and 50 put
        // lines at x = 99 and 149.
        int x = 0;
        for (int width : widths) {
            x += width;
            FillRect(dc, grid, wxRect(x - 1, m_nHeaderHeight, 1, client.y - m_nHeaderHeight));
        }
        // Horizontal lines start on the first row's last pixel: with a header of 20 and rows of
        // 17, they fall at y = 36, 53, 70 and so on to the bottom.
        for (int y = m_nHeaderHeight + m_nRowHeight - 1; y < client.y; y += m_nRowHeight) {
            FillRect(dc, grid, wxRect(0, y, client.x, 1));
        }
    }
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

void CCheckListCtrl::DrawCell(wxDC& dc, int row, int column, const wxRect& rect) {
    // A cell with no record takes the control's default colours and has no box.
    ControlGeometry::CellColours colours{m_clrWindowText, m_clrWindow};
    int check = -1;
    if (const Cell* cell = FindCell(row, column)) {
        colours = {cell->text, cell->back};
        check = cell->check;
    }
    const ControlGeometry::SelectionPalette palette{m_clrWindowText, m_clrHighlight,
                                                    m_clrHighlightText, m_clrButtonFace};
    // The selection colours replace the cell's own according to whether the row is selected, the
    // full-row style, the column, the focus and the show-always style.
    colours = ControlGeometry::ApplySelectionColours(
        colours, row == m_nSelected, (m_nExtendedStyle & kFullRowSelect) != 0, column, m_bFocused,
        (m_nExtendedStyle & kShowSelAlways) != 0, palette);
    FillRect(dc, colours.back, rect);

    wxString text = GetItemLabel(row, column);
    const wxEllipsizeMode ellipsize = static_cast<size_t>(column) < m_ellipsize.size()
                                          ? m_ellipsize[static_cast<size_t>(column)]
                                          : wxELLIPSIZE_NONE;
    // Only text cells without a box are shortened, to two pixels less than the cell's width.
    if (ellipsize != wxELLIPSIZE_NONE && check == -1 && !text.empty()) {
        // The column's last pixel holds the grid line.
        text = wxControl::Ellipsize(text, dc, ellipsize, std::max(rect.width - 2, 0),
                                    wxELLIPSIZE_FLAGS_NONE);
    }
    dc.SetTextForeground(colours.text);
    dc.SetTextBackground(colours.back);
    // Everything drawn below stays inside the cell; the clip ends when the clipper goes out of
    // scope.
    wxDCClipper clip(dc, rect);
    if (check != -1) {
        // Where the square sits depends on whether text follows it; that text starts 4 pixels
        // right of the square.
        const wxRect box = ControlGeometry::CheckBoxSquare(rect, !text.empty());
        DrawCheckBox(dc, box, check);
        if (!text.empty()) {
            const int left = box.x + box.width + 4;
            const wxRect textRect(left, rect.y, rect.x + rect.width - left, rect.height);
            dc.DrawLabel(text, textRect, wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL);
        }
        return;
    }
    if (text.empty()) {
        return;
    }
    // The column's header format sets the text's alignment; any format other than centre or right
    // aligns left.
    int align = wxALIGN_LEFT;
    switch (m_header->GetItemFormat(column)) {
    case wxLIST_FORMAT_CENTRE:
        align = wxALIGN_CENTRE_HORIZONTAL;
        break;
    case wxLIST_FORMAT_RIGHT:
        align = wxALIGN_RIGHT;
        break;
    default:
        break;
    }
    dc.DrawLabel(text, rect, align | wxALIGN_CENTRE_VERTICAL);
}

void CCheckListCtrl::DrawCheckBox(wxDC& dc, const wxRect& box, int state) {
    FillRect(dc, m_clrWindow, box);
    // The sunken edge starts one pixel right of the filled square.
    const int l = box.x + 1;
    const int t = box.y;
    const int r = box.x + box.width;
    const int b = box.y + box.height;
    auto edge = [&](int left, int top, int right, int bottom, const wxColour& topLeft,
                    const wxColour& bottomRight) {
        // The top and left lines stop one pixel short, so the bottom and right lines, drawn after
        // them, own the bottom-left and top-right corners in the bottom-right colour.
        FillRect(dc, topLeft, wxRect(left, top, right - left - 1, 1));
        FillRect(dc, topLeft, wxRect(left, top, 1, bottom - top - 1));
        FillRect(dc, bottomRight, wxRect(left, bottom - 1, right - left, 1));
        FillRect(dc, bottomRight, wxRect(right - 1, top, 1, bottom - top));
    };
    // A dark window colour gets one flat frame in the mark colour. Otherwise two nested frames
    // make the sunken edge: the outer in shadow and highlight, the inner in dark shadow and light.
    if (m_bFlatBoxes) {
        edge(l, t, r, b, m_clrMark, m_clrMark);
    } else {
        edge(l, t, r, b, m_clrShadow, m_clrBright);
        edge(l + 1, t + 1, r - 1, b - 1, m_clrDarkShadow, m_clrLight);
    }
    if (state == 1) {
        // The tick is a set of one-pixel columns, each kTickStrokeHeight tall, placed relative to
        // the box's top-left corner.
        for (const wxPoint& stroke : ControlGeometry::TickStrokes(l, t)) {
            FillRect(dc, m_clrMark,
                     wxRect(stroke.x, stroke.y, 1, ControlGeometry::kTickStrokeHeight));
        }
    }
}

void CCheckListCtrl::PaintTo(wxDC& target, const wxRect& clipBox) {
    if (clipBox.IsEmpty()) {
        return;
    }
    CBufferDC dc(target, clipBox);
    // Draw gets the clip box itself, so it fills and draws only there before the buffer copies
    // that part to the target.
    Draw(dc, clipBox);
}

void CCheckListCtrl::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    PaintTo(dc, CBufferDC::PaintClipBox(*this));
}

void CCheckListCtrl::RefreshCellNow(int row, int column) {
    wxRect rect;
    if (!GetCellRect(row, column, rect)) {
        return;
    }
    // RefreshRect marks the cell and Update paints it before returning, so a changed cell shows
    // without waiting for the event loop.
    RefreshRect(rect, false);
    Update();
}

void CCheckListCtrl::RefreshRow(int row) {
    if (row < 0 || row >= GetItemCount()) {
        return;
    }
    // Only marks the row for the next paint; a row out of range, such as -1 for no selection, is
    // skipped.
    RefreshRect(ControlGeometry::RowRect(m_header->GetWidths(), m_nHeaderHeight, m_nRowHeight,
                                         m_nTopRow, row),
                false);
}

// ---- input ----

void CCheckListCtrl::SetSelection(int row, bool notify) {
    // Both the old and the new row are repainted, because their selection colours swap.
    if (row != m_nSelected) {
        RefreshRow(m_nSelected);
        m_nSelected = row;
        RefreshRow(m_nSelected);
    }
    // Scrolls the row into view even when the selection did not change.
    EnsureVisible(row);
    // A selection event is sent only when asked for and only for a real row.
    if (notify && row >= 0) {
        wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, GetId());
        selected.SetEventObject(this);
        selected.SetIndex(row);
        GetEventHandler()->ProcessEvent(selected);
    }
}

void CCheckListCtrl::OnLeftDown(wxMouseEvent& event) {
    const wxPoint point = event.GetPosition();
    const int row = HitTestRow(point);
    if (row >= 0) {
        if (m_rows[static_cast<size_t>(row)].cells.empty()) {
            return; // a row without cell records ignores clicks
        }
        // A click on a cell with a box toggles it before the row is selected; on any other cell
        // ToggleCheckbox does nothing.
        ToggleCheckbox(row, ControlGeometry::ColumnAt(m_header->GetWidths(), point.x));
    }
    // Default processing: focus and select the row under the mouse; a click outside every
    // row clears the selection.
    SetFocus();
    // A click on a row selects it and sends an event; a click on no row clears the selection
    // without one.
    if (row >= 0 && row < GetItemCount()) {
        SetSelection(row, true);
    } else if (HitTestRow(point) < 0) {
        SetSelection(-1, false);
    }
}

bool CCheckListCtrl::ToggleCheckbox(int row, int column) {
    const int state = GetCheckbox(row, column);
    // Only a cell with a box (state 0 or 1) toggles; a missing cell, or column -1 from a click
    // beside the columns, reads -1 and returns false.
    if (state != 0 && state != 1) {
        return false;
    }
    m_rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)].check = state == 0 ? 1 : 0;
    RefreshCellNow(row, column);
    wxCommandEvent clicked(EVT_XLISTCTRL_CHECKBOX_CLICKED, GetId());
    clicked.SetEventObject(this);
    clicked.SetInt(row);
    clicked.SetExtraLong(column);
    // The clicked event goes to the parent's handler, not to this control's, and only when there
    // is a parent.
    if (wxWindow* target = GetParent()) {
        target->GetEventHandler()->ProcessEvent(clicked);
    }
    RefreshHeaderBox(column);
    return true;
}

void CCheckListCtrl::OnRightDown(wxMouseEvent& event) {
    const int row = HitTestRow(event.GetPosition());
    SetFocus();
    if (row >= 0) {
        SetSelection(row, true);
    }
    // The right-click event is sent even when the click hits no row, with index -1.
    wxListEvent click(wxEVT_LIST_ITEM_RIGHT_CLICK, GetId());
    click.SetEventObject(this);
    click.SetIndex(row);
    click.SetPoint(event.GetPosition());
    GetEventHandler()->ProcessEvent(click);
}

void CCheckListCtrl::OnMouseWheel(wxMouseEvent& event) {
    // A zero wheel delta is taken as 120, and each notch moves 3 rows: a rotation of 120 scrolls 3
    // rows up, and -240 scrolls 6 down.
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    ScrollTo(m_nTopRow - 3 * event.GetWheelRotation() / delta);
}

void CCheckListCtrl::OnMotion(wxMouseEvent& event) {
    // Skipped first so that other handlers still see every move.
    event.Skip();
    const wxPoint point = event.GetPosition();
    const int row = HitTestRow(point);
    const int column = row >= 0 ? ControlGeometry::ColumnAt(m_header->GetWidths(), point.x) : -1;
    const wxString tip = GetItemToolTip(row, column);
    // The tooltip changes only when its text differs, so moving within one cell leaves it alone; a
    // spot with no tip removes it.
    if (tip != GetToolTipText()) {
        if (tip.empty()) {
            UnsetToolTip();
        } else {
            SetToolTip(tip);
        }
    }
}

void CCheckListCtrl::OnKeyDown(wxKeyEvent& event) {
    // With no rows, every key is left to other handlers.
    if (GetItemCount() == 0) {
        event.Skip();
        return;
    }
    const int current = m_nSelected;
    int target = current;
    switch (event.GetKeyCode()) {
    case WXK_SPACE:
        // Space ticks or unticks the selected row's first box, as a click on it does.
        if (current >= 0 && !event.HasAnyModifiers()) {
            // Columns are tried from left to right, and the first one with a box is toggled.
            for (int column = 0; column < GetColumns(); ++column) {
                if (ToggleCheckbox(current, column)) {
                    return;
                }
            }
        }
        event.Skip();
        return;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        // With no selection, Up and Down both select row 0.
        target = current < 0 ? 0 : std::max(0, current - 1);
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        target = std::min(GetItemCount() - 1, current + 1);
        break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        target = 0;
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        target = GetItemCount() - 1;
        break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        // Paging moves by one view and stops at the ends: with 25 rows, 10 visible and row 20
        // selected, Page Down goes to 24 and Page Up to 10.
        target = std::max(0, current - VisibleRows());
        break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        target = std::min(GetItemCount() - 1, std::max(0, current) + VisibleRows());
        break;
    default:
        event.Skip();
        return;
    }
    // Moving to the row already selected sends no event but still scrolls it into view.
    SetSelection(target, target != current);
}

void CCheckListCtrl::OnScroll(wxScrollWinEvent& event) {
    if (event.GetOrientation() != wxVERTICAL) {
        event.Skip();
        return;
    }
    const wxEventType type = event.GetEventType();
    int top = m_nTopRow;
    if (type == wxEVT_SCROLLWIN_TOP) {
        top = 0;
    } else if (type == wxEVT_SCROLLWIN_BOTTOM) {
        // The row count lies past any valid top, and ScrollTo clamps it to the last full page.
        top = GetItemCount();
    } else if (type == wxEVT_SCROLLWIN_LINEUP) {
        --top;
    } else if (type == wxEVT_SCROLLWIN_LINEDOWN) {
        ++top;
    } else if (type == wxEVT_SCROLLWIN_PAGEUP) {
        top -= VisibleRows();
    } else if (type == wxEVT_SCROLLWIN_PAGEDOWN) {
        top += VisibleRows();
    } else {
        // Thumb tracking and release carry the thumb's position, which becomes the new top row.
        top = event.GetPosition();
    }
    ScrollTo(top);
}

void CCheckListCtrl::OnFocus(wxFocusEvent& event) {
    // Selection colours depend on focus, so the selected row is repainted on both gaining and
    // losing it.
    m_bFocused = event.GetEventType() == wxEVT_SET_FOCUS;
    RefreshRow(m_nSelected);
    event.Skip();
}

void CCheckListCtrl::OnHeaderClick(wxCommandEvent& event) {
    const int column = event.GetInt();
    const int state = GetHeaderCheckedState(column);
    if (state <= 0) {
        return;
    }
    // Flips the header between its two states and sets every boxed cell in the column to match:
    // from 1, the cells become ticked and the header 2; from 2, the cells become unticked and the
    // header 1.
    SetHeaderCheckedState(column, state == 1 ? 2 : 1);
    // The header repaints at once, before the cells do.
    m_header->Update();
    for (int row = 0; row < GetItemCount(); ++row) {
        const Cell* cell = FindCell(row, column);
        if (cell != nullptr && cell->check != -1) {
            m_rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)].check =
                state == 1 ? 1 : 0;
            RefreshCellNow(row, column);
        }
    }
}

void CCheckListCtrl::OnHeaderResize(wxCommandEvent&) {
    // The rows follow the header's new widths at once, while the drag goes on.
    Refresh(false);
    // Update paints at once rather than at the next paint from the event loop.
    Update();
}

void CCheckListCtrl::OnSysColourChanged(wxSysColourChangedEvent& event) {
    event.Skip();
    // Reloads every colour, and with it whether boxes are drawn flat.
    LoadColours();
    Refresh(false);
}

void CCheckListCtrl::LayoutHeader() {
    // Keeps the header across the full client width at the top, at least 1 pixel wide.
    m_header->SetSize(0, 0, std::max(GetClientSize().x, 1), m_nHeaderHeight);
}

void CCheckListCtrl::OnSize(wxSizeEvent& event) {
    LayoutHeader();
    // A new height changes how many rows are visible, so the top row is clamped again.
    // UpdateScrollbar still follows, because ScrollTo updates the scroll bar only when the top
    // moves.
    ScrollTo(m_nTopRow);
    UpdateScrollbar();
    Refresh(false);
    event.Skip();
}

// ---- from the batch worker ----

int CCheckListCtrl::SetItemTextFromAnyThread(int row, int column, const wxString& text) {
    int result = 0;
    // Returns 0 when the call could not run on the UI thread, the same as for an invalid cell.
    if (!CUiThreadCall::Run(*this, [&]() { result = SetItemText(row, column, text); })) {
        return 0;
    }
    return result;
}
