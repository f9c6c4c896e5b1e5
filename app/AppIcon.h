// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/icon.h>
#include <wx/iconbndl.h>

/// The application icon (resource 128): a speaker sending out sound waves, drawn at 32 and 16
/// pixels (res/icon/).
wxIconBundle AppIconBundle();

/// The icon at 32 or 16 pixels.
wxIcon AppIcon(int size);
