// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

/// What the X display shows in a rectangle of the screen, read straight from the server
/// (a fresh read every time); an invalid image when the display cannot be read.
wxImage GrabScreen(const wxRect& area);
