// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// The main window as a user meets it: shown on the display, driven with the display's own
// pointer and keys, which the toolkit routes by focus and by what lies under the pointer.

#include "ConverterWindowTest.h"

class UserWindowTest : public ConverterWindowTest {
protected:
    void SetUp() override;

    wxWindow& Button(int id) { return *Dlg().FindWindow(id); }
    /// Clicks the tab of a caption where the tab strip shows it.
    void ClickTab(int tab);
    /// Drags the volume slider's knob from where it is to a point of its trough.
    void DragVolumeTo(double fraction);
    /// Saves what the display shows of the window once it has been drawn.
    void SavePicture(const char* name);
};
