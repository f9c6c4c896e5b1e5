// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CXHeaderCtrl.h"

#include "CBufferDC.h"
#include "ControlGeometry.h"
#include "ThemeColours.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <cstdlib>
#include <numeric>

#include "checkboxes.xpm"

// Event types sent to the parent for item clicks and divider drags.
wxDEFINE_EVENT(EVT_XHEADER_ITEM_CLICK, wxCommandEvent);
wxDEFINE_EVENT(EVT_XHEADER_ITEM_RESIZE, wxCommandEvent);

namespace {

// How far either side of a divider the pointer grabs it.
constexpr int kDividerGrip = 3;

} // namespace

// Pure blue, the caption colour used on a light face.
const wxColour CXHeaderCtrl::kCaptionBlue(0, 0, 255);

// Known to the run-time class information as "CXHeaderCtrl", so it can be built by name.
wxIMPLEMENT_DYNAMIC_CLASS(CXHeaderCtrl, wxControl);

CXHeaderCtrl::CXHeaderCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size) {
    Create(parent, id, pos, size);
}

bool CXHeaderCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A full repaint on resize is needed because the raised frame's bottom and right edges depend
    // on the client height and the total column width.
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE)) {
        return false;
    }
    // Colours are read before the first paint and read again on each system colour change.
    LoadColours();
    Bind(wxEVT_PAINT, &CXHeaderCtrl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CXHeaderCtrl::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CXHeaderCtrl::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CXHeaderCtrl::OnMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CXHeaderCtrl::OnCaptureLost, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CXHeaderCtrl::OnSysColourChanged, this);
    return true;
}

void CXHeaderCtrl::LoadColours() {
    m_clrHighlight = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    m_clrShadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    m_clrFace = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // Blue captions are the header's own look; on a dark face they would all but vanish.
    m_clrCaption =
        ThemeColours::ForBackground(kCaptionBlue, m_clrFace,
                                    {wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT),
                                     wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)});
}

int CXHeaderCtrl::InsertItem(int index, const wxString& text, int width, wxListColumnFormat format,
                             int image) {
    wxCHECK_MSG(index >= 0, -1, "negative header index");
    // Negative indexes assert and return -1; indexes past the end are clamped to the count.
    index = std::min(index, GetItemCount());
    Item item;
    item.text = text;
    item.width = std::max(0, width);
    item.format = format;
    item.image = image;
    m_items.insert(m_items.begin() + index, item);
    // Example: order [1,0] with an insert at 1 becomes [2,0] after the shift, then [2,1,0], so the
    // new item is shown at the display position equal to its index.
    for (int& i : m_order) {
        if (i >= index) {
            ++i;
        }
    }
    m_order.insert(m_order.begin() + index, index);
    Refresh(false);
    return index;
}

// Example: order [2,1,0] with item 1 deleted becomes [2,0] and then [1,0]. The find always
// succeeds because m_order is a permutation of the item indexes.
bool CXHeaderCtrl::DeleteItem(int index) {
    if (index < 0 || index >= GetItemCount()) {
        return false;
    }
    m_items.erase(m_items.begin() + index);
    m_order.erase(std::find(m_order.begin(), m_order.end(), index));
    for (int& i : m_order) {
        if (i > index) {
            --i;
        }
    }
    Refresh(false);
    return true;
}

wxString CXHeaderCtrl::GetItemText(int index) const {
    // An invalid index asserts and yields an empty string.
    wxCHECK_MSG(index >= 0 && index < GetItemCount(), wxString(), "invalid header item");
    return m_items[static_cast<size_t>(index)].text;
}

bool CXHeaderCtrl::SetItemText(int index, const wxString& text) {
    if (index < 0 || index >= GetItemCount()) {
        return false;
    }
    m_items[static_cast<size_t>(index)].text = text;
    Refresh(false);
    return true;
}

int CXHeaderCtrl::GetItemWidth(int index) const {
    wxCHECK_MSG(index >= 0 && index < GetItemCount(), 0, "invalid header item");
    return m_items[static_cast<size_t>(index)].width;
}

bool CXHeaderCtrl::SetItemWidth(int index, int width) {
    if (index < 0 || index >= GetItemCount()) {
        return false;
    }
    m_items[static_cast<size_t>(index)].width = std::max(0, width);
    Refresh(false);
    return true;
}

wxListColumnFormat CXHeaderCtrl::GetItemFormat(int index) const {
    wxCHECK_MSG(index >= 0 && index < GetItemCount(), wxLIST_FORMAT_LEFT, "invalid header item");
    return m_items[static_cast<size_t>(index)].format;
}

int CXHeaderCtrl::GetItemImage(int index) const {
    // Unlike the other getters, an invalid index returns -1 without an assertion.
    if (index < 0 || index >= GetItemCount()) {
        return -1;
    }
    return m_items[static_cast<size_t>(index)].image;
}

bool CXHeaderCtrl::SetItemImage(int index, int image) {
    if (index < 0 || index >= GetItemCount()) {
        return false;
    }
    // Only the item's own rectangle is repainted, and only when the image really changes.
    if (m_items[static_cast<size_t>(index)].image != image) {
        m_items[static_cast<size_t>(index)].image = image;
        RefreshRect(GetItemRect(index), false);
    }
    return true;
}

bool CXHeaderCtrl::SetOrder(const std::vector<int>& order) {
    // Only a permutation of 0..n-1 is accepted: with 3 items, [2,0,1] passes while [0,0,2] or
    // [0,1] fail and leave the order unchanged.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(m_items.size());
    std::iota(expected.begin(), expected.end(), 0);
    if (sorted != expected) {
        return false;
    }
    m_order = order;
    Refresh(false);
    return true;
}

void CXHeaderCtrl::SetImageList(wxImageList* images) {
    m_imageList = images;
    // A null or empty list keeps the image size read earlier; the list is not owned.
    if (images != nullptr && images->GetImageCount() > 0) {
        images->GetSize(0, m_nImageWidth, m_nImageHeight);
    }
    Refresh(false);
}

std::vector<int> CXHeaderCtrl::GetWidths() const {
    std::vector<int> widths;
    widths.reserve(m_items.size());
    for (const Item& item : m_items) {
        widths.push_back(item.width);
    }
    return widths;
}

wxRect CXHeaderCtrl::GetItemRect(int index) const {
    if (index < 0 || index >= GetItemCount()) {
        return wxRect();
    }
    // The item's display position is looked up first, because the geometry is laid out in display
    // order.
    const auto position = std::find(m_order.begin(), m_order.end(), index) - m_order.begin();
    return ControlGeometry::HeaderItemRect(GetWidths(), m_order, static_cast<int>(position),
                                           GetClientSize().y);
}

// Walks the columns in display order, adding up left edges. Example: widths [50,30] and order
// [1,0]: item 1 spans 0..29, item 0 spans 30..79, so x 40 gives 0. A zero-width column never
// matches, and x past the total gives -1.
int CXHeaderCtrl::HitTest(int x) const {
    const std::vector<int> widths = GetWidths();
    int left = 0;
    for (int index : m_order) {
        const int width = widths[static_cast<size_t>(index)];
        if (x >= left && x < left + width) {
            return index;
        }
        left += width;
    }
    return -1;
}

// No early exit, so the last match wins. Example: widths [50,0] and order [0,1] put both right
// edges at 50; x 52 is within 3 of both and gives 1.
int CXHeaderCtrl::DividerAt(int x) const {
    const std::vector<int> widths = GetWidths();
    int right = 0;
    int found = -1;
    for (int index : m_order) {
        right += widths[static_cast<size_t>(index)];
        if (std::abs(x - right) <= kDividerGrip) {
            found = index;
        }
    }
    return found;
}

wxSize CXHeaderCtrl::DoGetBestClientSize() const {
    int total = 0;
    for (const Item& item : m_items) {
        total += item.width;
    }
    // Example: a character height of 13 and images 16 high give max(21, 20) = 21. The width is the
    // sum of the column widths, never under 16.
    const int height = std::max(GetCharHeight() + 8, m_nImageHeight + 4);
    return wxSize(std::max(total, 16), height);
}

// Fills a one-pixel-wide or one-pixel-high run; lines drawn this way cover exactly the pixels
// the geometry names, whatever the device's line rasterisation.
static void FillRun(wxDC& dc, const wxColour& colour, int x, int y, int width, int height) {
    // Non-positive sizes draw nothing, so a frame run of total - 1 = 0 is skipped. The pen and
    // brush are left set; Draw resets them at the end.
    if (width <= 0 || height <= 0) {
        return;
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(x, y, width, height);
}

void CXHeaderCtrl::Draw(wxDC& dc, const wxRect& clipBox) {
    if (clipBox.IsEmpty()) {
        return;
    }
    const wxRect client(GetClientSize());
    // Only the invalid part is filled with the face, but every item is drawn; the buffered DC
    // limits the output to clipBox.
    FillRun(dc, m_clrFace, clipBox.x, clipBox.y, clipBox.width, clipBox.height);
    dc.SetFont(GetFont());
    dc.SetTextBackground(m_clrFace);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    const std::vector<int> widths = GetWidths();
    int total = 0;
    for (size_t position = 0; position < m_order.size(); ++position) {
        const int index = m_order[position];
        const Item& item = m_items[static_cast<size_t>(index)];
        const wxRect rect = ControlGeometry::HeaderItemRect(
            widths, m_order, static_cast<int>(position), client.height);
        wxRect content = rect;
        // Example: a column 80 wide at x 0 with spacing 6 gets content from x 6, 68 wide.
        content.x += m_nSpacing;
        content.width -= 2 * m_nSpacing;
        DrawItem(dc, item, content);
        // No divider follows the last visible column; the frame's right shadow covers that edge.
        if (position + 1 < m_order.size()) {
            // Etched divider: shadow on the column's last pixel, highlight just right of it.
            const int right = rect.x + rect.width;
            const int top = rect.y + 2;
            const int height = rect.height - 4;
            // Example: a column at x 0 with width 80 gets its shadow at x 79 and its highlight at
            // x 80, the next column's first pixel.
            FillRun(dc, m_clrShadow, right - 1, top, 1, height);
            FillRun(dc, m_clrHighlight, right, top, 1, height);
        }
        total += item.width;
    }
    if (total > 0) {
        // Raised frame over the columns' total width only.
        const int h = client.height;
        // Highlight on the top and left edges, shadow on the right and bottom edges; with no width
        // at all, no frame is drawn.
        FillRun(dc, m_clrHighlight, 0, 0, total - 1, 1);
        FillRun(dc, m_clrHighlight, 0, 0, 1, h - 1);
        FillRun(dc, m_clrShadow, total - 1, 0, 1, h);
        FillRun(dc, m_clrShadow, 0, h - 1, total, 1);
    }
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

void CXHeaderCtrl::DrawItem(wxDC& dc, const Item& item, wxRect rect) {
    // Image 0 means no image. After an image is drawn, the caption area moves right by the image
    // width plus the spacing, e.g. 16 + 6 = 22 pixels.
    if (item.image != 0 && m_imageList != nullptr && rect.width > 0) {
        const wxRect image = ControlGeometry::HeaderImageRect(rect, m_nImageWidth, m_nImageHeight);
        wxDCClipper clip(dc, image);
        m_imageList->Draw(item.image, dc, image.x, image.y, wxIMAGELIST_DRAW_TRANSPARENT);
        rect.x += m_nImageWidth + m_nSpacing;
        rect.width -= m_nImageWidth + m_nSpacing;
    }
    dc.SetTextForeground(m_clrCaption);
    if (rect.width > 0 && !item.text.empty()) {
        // Captions are read through an 80-character buffer: at most 79 characters show.
        const wxString shown = wxControl::Ellipsize(
            item.text.Left(kMaxCaption), dc, wxELLIPSIZE_END, rect.width, wxELLIPSIZE_FLAGS_NONE);
        wxDCClipper clip(dc, rect);
        dc.DrawLabel(shown, rect, wxALIGN_CENTRE);
    }
}

void CXHeaderCtrl::PaintTo(wxDC& target, const wxRect& clipBox) {
    // An empty clip box skips the buffer altogether.
    if (clipBox.IsEmpty()) {
        return;
    }
    CBufferDC dc(target, clipBox);
    Draw(dc, clipBox);
}

void CXHeaderCtrl::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    PaintTo(dc, CBufferDC::PaintClipBox(*this));
}

void CXHeaderCtrl::OnLeftDown(wxMouseEvent& event) {
    // Skipped first so default mouse handling still runs. A press within kDividerGrip of a divider
    // starts a resize rather than a click, and the capture keeps the drag going outside the
    // control.
    event.Skip();
    const int divider = DividerAt(event.GetX());
    if (divider >= 0) {
        // A press on a divider widens or narrows the column left of it; it is no click.
        m_nPressed = -1;
        m_nResizing = divider;
        m_nResizeStartX = event.GetX();
        m_nResizeStartWidth = GetItemWidth(divider);
        if (!HasCapture()) {
            CaptureMouse();
        }
        return;
    }
    m_nPressed = HitTest(event.GetX());
}

void CXHeaderCtrl::OnMotion(wxMouseEvent& event) {
    event.Skip();
    if (m_nResizing < 0) {
        // Outside a drag, the cursor shows the resize arrows over a divider and returns to the
        // default elsewhere.
        SetCursor(DividerAt(event.GetX()) >= 0 ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
        return;
    }
    // Example: a drag starting at x 100 with width 80 and now at x 85 gives width 65; it never
    // goes below 0. The parent is told only when the width really changes.
    const int width = std::max(0, m_nResizeStartWidth + event.GetX() - m_nResizeStartX);
    if (width == GetItemWidth(m_nResizing)) {
        return;
    }
    SetItemWidth(m_nResizing, width);
    wxCommandEvent resized(EVT_XHEADER_ITEM_RESIZE, GetId());
    resized.SetEventObject(this);
    resized.SetInt(m_nResizing);
    resized.SetExtraLong(width);
    if (GetParent() != nullptr) {
        GetParent()->GetEventHandler()->ProcessEvent(resized);
    }
}

void CXHeaderCtrl::EndResize() {
    m_nResizing = -1;
    if (HasCapture()) {
        ReleaseMouse();
    }
}

void CXHeaderCtrl::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // The capture is already gone, so the drag ends without ReleaseMouse.
    m_nResizing = -1;
}

void CXHeaderCtrl::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    // The release that ends a drag never counts as a click.
    if (m_nResizing >= 0) {
        EndResize();
        return;
    }
    const int pressed = m_nPressed;
    m_nPressed = -1;
    // A click needs the release over the same item it was pressed on and within the header's
    // height.
    if (pressed < 0 || HitTest(event.GetX()) != pressed || event.GetY() < 0 ||
        event.GetY() >= GetClientSize().y) {
        return;
    }
    wxCommandEvent click(EVT_XHEADER_ITEM_CLICK, GetId());
    click.SetEventObject(this);
    click.SetInt(pressed);
    if (GetParent() != nullptr) {
        GetParent()->GetEventHandler()->ProcessEvent(click);
    }
}

void CXHeaderCtrl::OnSysColourChanged(wxSysColourChangedEvent& event) {
    // Skipped so other handlers still see the change; the colours are then reloaded and the header
    // repainted.
    event.Skip();
    LoadColours();
    Refresh(false);
}

wxImageList* CXHeaderCtrl::CreateCheckBoxImageList() {
    wxBitmap strip(checkboxes_xpm);
    // The strip is cut into 16x16 images with magenta as the mask colour; the caller owns the
    // returned list, because SetImageList does not take ownership.
    auto* images = new wxImageList(16, 16, true, 3);
    images->Add(strip, wxColour(255, 0, 255));
    return images;
}
