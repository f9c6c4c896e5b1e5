// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "CXHeaderCtrl.h"

#include <wx/control.h>

#include <vector>

/// Name under which the check box notification is known: "WM_XLISTCTRL_CHECKBOX_CLICKED".
extern const char kCheckboxClickedName[];

/// The user toggled a cell's check box: GetInt() is the row, GetExtraLong() the column.
/// Sent synchronously to the list's parent; the event object is the list.
wxDECLARE_EVENT(EVT_XLISTCTRL_CHECKBOX_CLICKED, wxCommandEvent);

/// Report-view list that draws every cell itself: per-cell colours, check boxes in cells, a
/// header check box mirroring a column, single full-row selection and the toggle notification.
class CCheckListCtrl : public wxControl {
public:
    /// Extended styles, combined with SetExtendedStyle.
    enum ExtendedStyle { kGridLines = 1, kFullRowSelect = 2, kShowSelAlways = 4 };

    CCheckListCtrl() = default;
    CCheckListCtrl(wxWindow* parent, wxWindowID id = wxID_ANY,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxBORDER_SUNKEN);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_SUNKEN);
    ~CCheckListCtrl() override;

    // ---- set-up (columns before rows) ----
    int InsertColumn(int column, const wxString& heading,
                     wxListColumnFormat format = wxLIST_FORMAT_LEFT, int width = 80);
    int GetColumnCount() const { return GetColumns(); }
    bool SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    /// How a cell text wider than its column is cut in that column: wxELLIPSIZE_NONE (at the
    /// column's edge, the default), or an ellipsis at the start, in the middle or at the end.
    bool SetColumnEllipsize(int column, wxEllipsizeMode mode);
    void SetExtendedStyle(int styles);
    int GetExtendedStyle() const { return m_nExtendedStyle; }
    CXHeaderCtrl& GetHeaderCtrl() { return *m_header; }

    // ---- rows and cells ----
    int GetItemCount() const { return static_cast<int>(m_rows.size()); }
    /// Inserts a row with default colours; -1 if row is negative.
    int InsertItem(int row, const wxString& text);
    /// Inserts a row whose column-0 cell gets the given colours; -1 if row is negative.
    int InsertItem(int row, const wxString& text, const wxColour& textColour,
                   const wxColour& backColour);
    /// 0 if row or column is not valid; else sets the text, repaints the cell now, returns 1.
    int SetItemText(int row, int column, const wxString& text);
    wxString GetItemText(int row, int column = 0) const;
    /// What the cell shows in place of its text (GetItemText still returns the text); an
    /// empty label shows the text. 0 if not valid.
    int SetItemLabel(int row, int column, const wxString& label);
    /// The text the cell shows: its label, or its text when it has none.
    wxString GetItemLabel(int row, int column) const;
    /// The tip shown while the pointer rests on the cell; empty for none. 0 if not valid.
    int SetItemToolTip(int row, int column, const wxString& tip);
    wxString GetItemToolTip(int row, int column) const;
    /// state -1 (no box), 0 or 1; 0 if not valid; repaints the cell and the header box.
    int SetCheckbox(int row, int column, int state);
    /// -1 if not valid.
    int GetCheckbox(int row, int column) const;
    bool SetCellColours(int row, int column, const wxColour& textColour,
                        const wxColour& backColour);
    int DeleteItem(int row);
    void DeleteAllItems();
    void SelectItem(int row);
    /// The selected row or -1.
    int GetSelectedItem() const { return m_nSelected; }
    int GetColumns() const { return m_header ? m_header->GetItemCount() : 0; }
    /// Header image index of a column (0 none, 1 empty box, 2 ticked box); -1 if not valid.
    int GetHeaderCheckedState(int column) const;
    int SetHeaderCheckedState(int column, int image);
    /// Rows whose cell in column is ticked; 0 for an invalid column.
    int CountCheckedItems(int column) const;

    // ---- geometry ----
    bool GetCellRect(int row, int column, wxRect& rect) const;
    /// Row under a client point (within the columns' total width), or -1.
    int HitTestRow(const wxPoint& point) const;
    int GetRowHeight() const { return m_nRowHeight; }
    int GetHeaderHeight() const { return m_nHeaderHeight; }
    int GetTopRow() const { return m_nTopRow; }
    void EnsureVisible(int row);

    // ---- painting ----
    /// Paints the rows for the whole client area into dc; clipBox is the part to repaint.
    void Draw(wxDC& dc, const wxRect& clipBox);
    void PaintTo(wxDC& target, const wxRect& clipBox);

    // ---- from the batch worker ----
    /// SetItemText from any thread: runs on the UI thread and waits for it; 0 if the list was
    /// destroyed before the call ran.
    int SetItemTextFromAnyThread(int row, int column, const wxString& text);

protected:
    wxSize DoGetBestClientSize() const override;

private:
    struct Cell {
        wxColour text;
        wxColour back;
        int check = -1;
    };
    struct Row {
        std::vector<wxString> texts;
        std::vector<wxString> labels; // as many as were set
        std::vector<wxString> tips;   // as many as were set
        std::vector<Cell> cells;      // empty: the row has no cell records
    };

    /// Lets a screen reader read the rows and cells as a table.
    void ExposeToScreenReaders();
    bool IsValid(int row, int column) const;
    const Cell* FindCell(int row, int column) const;
    void LoadColours();
    void DrawCell(wxDC& dc, int row, int column, const wxRect& rect);
    void DrawCheckBox(wxDC& dc, const wxRect& box, int state);
    void RefreshCellNow(int row, int column);
    void RefreshRow(int row);
    void RefreshHeaderBox(int column);
    void SetSelection(int row, bool notify);
    void ScrollTo(int topRow);
    int VisibleRows() const;
    void UpdateScrollbar();
    void LayoutHeader();

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    /// Toggles a cell's box as a click on it does and tells the parent; false without a box.
    bool ToggleCheckbox(int row, int column);
    void OnKeyDown(wxKeyEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnHeaderClick(wxCommandEvent& event);
    void OnHeaderResize(wxCommandEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);

    CXHeaderCtrl* m_header = nullptr;
    std::vector<Row> m_rows;
    std::vector<wxEllipsizeMode> m_ellipsize; // by column; missing: wxELLIPSIZE_NONE
    int m_nExtendedStyle = 0;
    int m_nSelected = -1;
    int m_nTopRow = 0;
    int m_nRowHeight = 17;
    int m_nHeaderHeight = 20;
    bool m_bFocused = false;

    wxColour m_clrWindow;
    wxColour m_clrWindowText;
    wxColour m_clrHighlight;
    wxColour m_clrHighlightText;
    wxColour m_clrButtonFace;
    wxColour m_clrShadow;
    wxColour m_clrLight;
    wxColour m_clrDarkShadow;
    wxColour m_clrBright;
    /// Tick and (in a dark theme) box frame colour.
    wxColour m_clrMark;
    /// True in a dark theme: boxes get a flat frame in the mark colour instead of sunken shades.
    bool m_bFlatBoxes = false;
};
