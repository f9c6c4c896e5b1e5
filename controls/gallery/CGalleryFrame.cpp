// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CGalleryFrame.h"

#include "CCaptionProgressCtrl.h"
#include "CCheckListCtrl.h"
#include "CLinkLabel.h"
#include "CXHeaderCtrl.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// One sample row: path, length in seconds, tick state of column 0 and status text.
struct SampleFile {
    const char* path;
    int seconds;
    int ticked;
    const char* status;
};

// Five sample rows; the ticked values 0 and 1 go straight to SetCheckbox.
const SampleFile kSamples[] = {
    {"/home/user/Music/01 - Morning Light.flac", 245, 1, "Complete"},
    {"/home/user/Music/02 - Harbour Song.wav", 3725, 1, "Encoding..."},
    {"/home/user/Videos/holiday clip.mp4", 92, 0, "Ready"},
    {"/home/user/Music/04 - Night Train.ogg", 318, 1, "Ready"},
    {"/home/user/Videos/concert.avi", 5400, 1, "Ready"},
};

// Hours are not wrapped: 3725 gives "01:02:05" and 5400 gives "01:30:00".
wxString TimeText(int seconds) {
    return wxString::Format("%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

} // namespace

CGalleryFrame::CGalleryFrame(const wxString& screenshotPath)
    : wxFrame(nullptr, wxID_ANY, "Qel controls gallery"), m_strScreenshot(screenshotPath) {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Adds a label above the next control. The lambda copies the panel and sizer pointers, which
    // stay valid for the whole constructor.
    const auto caption = [panel, sizer](const wxString& text) {
        sizer->Add(new wxStaticText(panel, wxID_ANY, text), 0, wxLEFT | wxTOP, 8);
    };

    caption("CCheckListCtrl with CXHeaderCtrl (row 1 selected, focus elsewhere); all paint "
            "through CBufferDC:");
    m_list = new CCheckListCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(520, 170));
    sizer->Add(m_list, 0, wxLEFT | wxRIGHT | wxTOP, 8);
    // FillFileList reads the list's client width, so it runs after the list is created at its
    // 520-pixel size.
    FillFileList();

    caption("CXHeaderCtrl alone: images 0, 1, 2 and a caption that does not fit:");
    m_header = new CXHeaderCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(520, -1));
    // The frame keeps the image list in m_headerImages for its own lifetime; the header gets only
    // the raw pointer.
    m_headerImages.reset(CXHeaderCtrl::CreateCheckBoxImageList());
    m_header->SetImageList(m_headerImages.get());
    m_header->InsertItem(0, "No image", 110, wxLIST_FORMAT_LEFT, 0);
    m_header->InsertItem(1, "Empty", 110, wxLIST_FORMAT_LEFT, 1);
    m_header->InsertItem(2, "Ticked", 110, wxLIST_FORMAT_LEFT, 2);
    m_header->InsertItem(3, "A caption much too long for its column", 120);
    // Fixes the minimum width at 520 with the header's own best height, so the sizer does not
    // shrink it.
    m_header->SetMinSize(wxSize(520, m_header->GetBestSize().y));
    sizer->Add(m_header, 0, wxLEFT | wxRIGHT | wxTOP, 8);

    caption("CCaptionProgressCtrl: 50 of 100 (empty caption), 37 with a caption, 2 of 3, "
            "vertical 66:");
    auto* bars = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_progress = new CCaptionProgressCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(200, 20));
    m_progress->SetPos(50);
    column->Add(m_progress, 0, wxBOTTOM, 6);
    auto* encoding = new CCaptionProgressCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(420, 18));
    encoding->SetRange(0, 100);
    encoding->SetPos(37);
    encoding->SetLabel("Encoding 37 percent complete..");
    column->Add(encoding, 0, wxBOTTOM, 6);
    auto* thirds = new CCaptionProgressCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(200, 20));
    thirds->SetRange(0, 3);
    thirds->SetPos(2);
    column->Add(thirds, 0);
    bars->Add(column, 0, wxRIGHT, 16);
    auto* vertical = new CCaptionProgressCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(20, 80),
                                              wxBORDER_SUNKEN | CCaptionProgressCtrl::kVertical);
    vertical->SetPos(66);
    bars->Add(vertical, 0);
    sizer->Add(bars, 0, wxLEFT | wxTOP, 8);

    caption("CLinkLabel: link, visited link, and a link created with an empty text:");
    auto* links = new wxBoxSizer(wxHORIZONTAL);
    auto* home =
        new CLinkLabel(panel, wxID_ANY, "Qel Software Homepage", "https://qel-audio.example.org/");
    auto* support =
        new CLinkLabel(panel, wxID_ANY, "Qel Support", "https://qel-audio.example.org/support/");
    support->SetVisited(true);
    auto* bare = new CLinkLabel(panel, wxID_ANY, "", "https://qel-audio.example.org/faq/");
    for (CLinkLabel* link : {home, support, bare}) {
        // The gallery never opens a browser: a click only marks the link visited.
        link->SetOpener([](const wxString&) { return 42; });
        links->Add(link, 0, wxRIGHT, 24);
    }
    sizer->Add(links, 0, wxALL, 8);

    panel->SetSizer(sizer);
    // Sizes the frame to fit everything the sizer holds and sets that as its minimum.
    sizer->SetSizeHints(this);
    // Row 1 is selected to match the first caption.
    m_list->SelectItem(1);

    // Without a screenshot path the frame just stays open.
    if (!m_strScreenshot.empty()) {
        m_timer.SetOwner(this);
        Bind(wxEVT_TIMER, &CGalleryFrame::OnScreenshotTimer, this);
        // A single shot after 1.5 seconds gives the window time to paint before the capture.
        m_timer.StartOnce(1500);
    }
}

CGalleryFrame::~CGalleryFrame() = default;

void CGalleryFrame::FillFileList() {
    // As with the header above, the list's header gets an image list that the frame owns.
    m_listImages.reset(CXHeaderCtrl::CreateCheckBoxImageList());
    CXHeaderCtrl& header = m_list->GetHeaderCtrl();
    header.SetImageList(m_listImages.get());
    // The main window's column layout: W = list width - 2, in 64ths.
    const int w = m_list->GetClientSize().x - 2;
    const int widths[] = {4 * w / 64, 20 * w / 64, 10 * w / 64, 12 * w / 64, 10 * w / 64};
    const int status = w - widths[0] - widths[1] - widths[2] - widths[3] - widths[4] - 2;
    m_list->InsertColumn(0, "", wxLIST_FORMAT_CENTRE, widths[0]);
    m_list->InsertColumn(1, "Media File", wxLIST_FORMAT_LEFT, widths[1]);
    m_list->InsertColumn(2, "Duration", wxLIST_FORMAT_CENTRE, widths[2]);
    m_list->InsertColumn(3, "Start Time", wxLIST_FORMAT_CENTRE, widths[3]);
    m_list->InsertColumn(4, "End Time", wxLIST_FORMAT_CENTRE, widths[4]);
    m_list->InsertColumn(5, "Status", wxLIST_FORMAT_CENTRE, status);
    // Column 0's header gets image 1, the empty box.
    m_list->SetHeaderCheckedState(0, 1);
    m_list->SetExtendedStyle(CCheckListCtrl::kGridLines | CCheckListCtrl::kFullRowSelect |
                             CCheckListCtrl::kShowSelAlways);
    int row = 0;
    // After the loop, row holds the index of the last inserted row, which the two calls below use.
    for (const SampleFile& sample : kSamples) {
        // Appending at GetItemCount keeps the rows in sample order.
        row = m_list->InsertItem(m_list->GetItemCount(), "");
        m_list->SetCheckbox(row, 0, sample.ticked);
        m_list->SetItemText(row, 1, wxString(" ") + sample.path);
        m_list->SetItemText(row, 2, TimeText(sample.seconds));
        m_list->SetItemText(row, 3, "00:00:00");
        m_list->SetItemText(row, 4, TimeText(sample.seconds));
        m_list->SetItemText(row, 5, sample.status);
    }
    // Per-cell colours and a check box beside text, in the last row.
    m_list->SetCellColours(row, 5, wxColour(160, 0, 0), wxColour(255, 255, 200));
    m_list->SetCheckbox(row, 3, 1);
}

bool CGalleryFrame::SaveScreenshot() {
    // Copy what the display shows of the frame's client area.
    const wxSize size = GetClientSize();
    // The capture reads screen pixels at the client area's screen position, so anything covering
    // the window is captured too.
    const wxPoint origin = ClientToScreen(wxPoint(0, 0));
    // A 24-bit bitmap without alpha, sized to the client area.
    wxBitmap picture(size.x, size.y, 24);
    {
        // The DCs live in their own block so the memory DC releases the bitmap before it is saved.
        wxScreenDC screen;
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y);
    }
    return picture.SaveFile(m_strScreenshot, wxBITMAP_TYPE_PNG);
}

void CGalleryFrame::OnScreenshotTimer(wxTimerEvent&) {
    // A failed save is logged, and the frame closes either way.
    if (!SaveScreenshot()) {
        wxLogError("Could not save the screenshot to %s", m_strScreenshot);
        wxTheApp->SetExitOnFrameDelete(true);
    }
    // Close(true) forces the close so it cannot be vetoed.
    Close(true);
}
