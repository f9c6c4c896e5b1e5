// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/gdicmn.h>

class wxWindow;

/// A control's place in a dialog template: x, y, width and height in dialog units.
struct DialogItemRect {
    int x;
    int y;
    int cx;
    int cy;
};

/// The template rectangle in pixels of `dialog`, whose font sets the size of a dialog unit.
wxRect DialogUnitsToPixels(const wxWindow& dialog, const DialogItemRect& rect);

/// A template size (width and height in dialog units) in pixels of `dialog`.
wxSize DialogUnitsToPixels(const wxWindow& dialog, int cx, int cy);
