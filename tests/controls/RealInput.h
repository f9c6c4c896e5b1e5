// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// Input through the display server (XTest, by wxUIActionSimulator): the toolkit routes it as it
// routes a user's pointer and keys, to the window under the pointer and the focused control.

#include "UiWait.h"

#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/window.h>

namespace RealInput {

/// How long input just sent is given to arrive and be handled.
constexpr long kInputPause = 80;

/// Moves the pointer to a client point of a window.
inline void MoveTo(wxWindow* window, const wxPoint& client) {
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(client));
    Settle(kInputPause);
}

/// A left click on a client point of a window.
inline void Click(wxWindow* window, const wxPoint& client) {
    MoveTo(window, client);
    wxUIActionSimulator sim;
    sim.MouseClick();
    Settle(kInputPause);
}

/// A left click on the middle of a window.
inline void Click(wxWindow* window) {
    const wxSize size = window->GetClientSize();
    RealInput::Click(window, wxPoint(size.x / 2, size.y / 2));
}

/// A left-button drag between two client points of a window, in steps.
inline void Drag(wxWindow* window, const wxPoint& from, const wxPoint& to, int steps = 8) {
    MoveTo(window, from);
    wxUIActionSimulator sim;
    sim.MouseDown();
    Settle(30);
    for (int step = 1; step <= steps; ++step) {
        const wxPoint at(from.x + (to.x - from.x) * step / steps,
                         from.y + (to.y - from.y) * step / steps);
        sim.MouseMove(window->ClientToScreen(at));
        Settle(20);
    }
    sim.MouseUp();
    Settle(kInputPause);
}

/// A key pressed and released, with modifiers (wxMOD_*).
inline void Key(int keyCode, int modifiers = wxMOD_NONE) {
    wxUIActionSimulator sim;
    sim.Char(keyCode, modifiers);
    Settle(kInputPause);
}

/// Brings a window's top level to the front with the keyboard focus of the display, then
/// gives the window itself the focus; true when the toolkit reports it focused.
inline bool Focus(wxWindow* window) {
    wxWindow* top = wxGetTopLevelParent(window);
    top->Raise();
    // Without a window manager the display's focus follows the pointer: rest it on the window.
    MoveTo(window, wxPoint(1, 1));
    window->SetFocus();
    return WaitFor([window] { return wxWindow::FindFocus() == window; });
}

} // namespace RealInput
