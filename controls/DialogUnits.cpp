// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "DialogUnits.h"

#include <wx/window.h>

wxRect DialogUnitsToPixels(const wxWindow& dialog, const DialogItemRect& rect) {
    // Origin and size are converted separately, each scaled by the dialog's dialog units, with the
    // size going through the wxSize overload below.
    const wxPoint origin = dialog.ConvertDialogToPixels(wxPoint(rect.x, rect.y));
    return wxRect(origin, DialogUnitsToPixels(dialog, rect.cx, rect.cy));
}

wxSize DialogUnitsToPixels(const wxWindow& dialog, int cx, int cy) {
    return dialog.ConvertDialogToPixels(wxSize(cx, cy));
}
