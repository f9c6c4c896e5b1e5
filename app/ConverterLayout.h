// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "ConverterControls.h"

class wxDialog;

/// The main window's layout: its controls at their places in dialog units, created in the
/// order of the keyboard focus.
class ConverterLayout {
public:
    /// Sizes `dialog` and creates its controls as its children (the Stop button and the output
    /// folder field disabled, the option lists empty).
    static ConverterControls CreateControls(wxDialog& dialog);
};
