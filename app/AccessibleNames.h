// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/window.h>

/// Gives the main window's controls the names, roles and label ties a screen reader reads
/// (buttons and check boxes are named by their own captions). Called once the controls exist.
void NameAccessibleControls(wxWindow& dialog);
