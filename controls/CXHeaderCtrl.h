// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/control.h>
#include <wx/imaglist.h>
#include <wx/listbase.h>

#include <vector>

/// Header item click: GetInt() is the clicked item's index. Sent to the header's parent.
wxDECLARE_EVENT(EVT_XHEADER_ITEM_CLICK, wxCommandEvent);
/// The user dragged an item's right divider: GetInt() is the item's index, GetExtraLong() its
/// new width. Sent to the header's parent on every step of the drag.
wxDECLARE_EVENT(EVT_XHEADER_ITEM_RESIZE, wxCommandEvent);

/// Flat, self-painted column header: button-face band, an optional image per column, blue
/// centred captions and etched dividers. The file list places one above its rows.
class CXHeaderCtrl : public wxControl {
public:
    CXHeaderCtrl() = default;
    CXHeaderCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    /// Inserts an item before index (at the end when index is past it); returns its index.
    int InsertItem(int index, const wxString& text, int width,
                   wxListColumnFormat format = wxLIST_FORMAT_LEFT, int image = 0);
    bool DeleteItem(int index);
    int GetItemCount() const { return static_cast<int>(m_items.size()); }

    wxString GetItemText(int index) const;
    bool SetItemText(int index, const wxString& text);
    int GetItemWidth(int index) const;
    bool SetItemWidth(int index, int width);
    wxListColumnFormat GetItemFormat(int index) const;
    /// Image index of an item: 0 no image, else the index into the image list; -1 if invalid.
    int GetItemImage(int index) const;
    bool SetItemImage(int index, int image);

    /// Display order: order[position] is the index of the item shown at that position.
    std::vector<int> GetOrder() const { return m_order; }
    bool SetOrder(const std::vector<int>& order);

    /// Uses images (not owned) and reads the size of its image 0.
    void SetImageList(wxImageList* images);
    wxImageList* GetImageList() const { return m_imageList; }

    /// Rectangle of an item in client coordinates; empty if the index is invalid.
    wxRect GetItemRect(int index) const;
    /// Item under a client x, or -1.
    int HitTest(int x) const;
    /// Item whose right divider lies within a few pixels of a client x (the last such item in
    /// display order, so that a column dragged down to nothing can be pulled out again), or -1.
    int DividerAt(int x) const;
    /// True while the user drags a divider.
    bool IsResizing() const { return m_nResizing >= 0; }
    /// Widths of the items by index.
    std::vector<int> GetWidths() const;

    /// Paints the header for the client area into dc (the area clipBox needs repainting).
    void Draw(wxDC& dc, const wxRect& clipBox);
    /// Paints the part clipBox of the header through a drawing buffer onto target.
    void PaintTo(wxDC& target, const wxRect& clipBox);

    /// The 48x16 strip of header images (blank, empty box, ticked box) as a 16x16 image list.
    static wxImageList* CreateCheckBoxImageList();

    int GetSpacing() const { return m_nSpacing; }

    /// Caption colour on a light face.
    static const wxColour kCaptionBlue;
    /// The colour captions are drawn in now: blue, or a readable theme colour on a dark face.
    wxColour GetCaptionColour() const { return m_clrCaption; }

    /// Longest caption shown, in characters.
    static constexpr size_t kMaxCaption = 79;

    /// Like a native header, clicking it leaves the keyboard focus where it was.
    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestClientSize() const override;

private:
    struct Item {
        wxString text;
        int width = 0;
        wxListColumnFormat format = wxLIST_FORMAT_LEFT;
        int image = 0;
    };

    void LoadColours();
    void DrawItem(wxDC& dc, const Item& item, wxRect rect);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void EndResize();
    void OnSysColourChanged(wxSysColourChangedEvent& event);

    int m_nSpacing = 6;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    wxColour m_clrHighlight;
    wxColour m_clrShadow;
    wxColour m_clrFace;
    wxColour m_clrCaption;
    std::vector<Item> m_items;
    std::vector<int> m_order;
    wxImageList* m_imageList = nullptr;
    int m_nPressed = -1;
    // The divider drag: the item being widened, where the drag began and its width then.
    int m_nResizing = -1;
    int m_nResizeStartX = 0;
    int m_nResizeStartWidth = 0;

    wxDECLARE_DYNAMIC_CLASS(CXHeaderCtrl);
};
