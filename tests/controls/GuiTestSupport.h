// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// Shared helpers of the window tests: a frame per test, bounded waits, painted images.

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "UiWait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>

// Readable colours in assertion messages.
inline void PrintTo(const wxColour& colour, std::ostream* out) {
    *out << "RGB(" << int(colour.Red()) << ", " << int(colour.Green()) << ", " << int(colour.Blue())
         << ")";
}

inline void PrintTo(const wxRect& rect, std::ostream* out) {
    *out << "(" << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height << ")";
}

/// Paints into a fresh bitmap of the given size (first filled with magenta) and returns it.
inline wxImage PaintImage(const wxSize& size, const std::function<void(wxDC&)>& paint) {
    wxBitmap bitmap(size, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
        dc.Clear();
        paint(dc);
    }
    return bitmap.ConvertToImage();
}

inline wxColour PixelAt(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

inline int ColourDistance(const wxColour& a, const wxColour& b) {
    return std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) +
           std::abs(a.Blue() - b.Blue());
}

inline bool SameImage(const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

/// Sends a mouse event of the given type at a client point through the window's handlers.
inline void SendMouse(wxWindow* window, wxEventType type, const wxPoint& point) {
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(point);
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    window->GetEventHandler()->ProcessEvent(event);
}

inline void Click(wxWindow* window, const wxPoint& point) {
    SendMouse(window, wxEVT_LEFT_DOWN, point);
    SendMouse(window, wxEVT_LEFT_UP, point);
}

inline void SendFocus(wxWindow* window, bool gained) {
    wxFocusEvent event(gained ? wxEVT_SET_FOCUS : wxEVT_KILL_FOCUS, window->GetId());
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

/// A shown frame per test, destroyed afterwards.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame = new wxFrame(nullptr, wxID_ANY, "controls test", wxPoint(0, 0), wxSize(700, 500));
        // Controls go on a panel: a frame would stretch a sole child over its client area.
        m_parent = new wxPanel(m_frame);
        m_frame->Show();
    }
    void TearDown() override {
        m_frame->Destroy();
        WaitFor([] { return wxTopLevelWindows.empty(); }, 5000);
    }
    wxFrame* m_frame = nullptr;
    wxPanel* m_parent = nullptr;
};
