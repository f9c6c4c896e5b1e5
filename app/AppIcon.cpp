// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "AppIcon.h"

#include "icon/qel-icon-16.xpm"
#include "icon/qel-icon-32.xpm"

wxIcon AppIcon(int size) {
    // Any size above 16 gets the 32-pixel image, so 24 gives the 32-pixel one.
    return wxIcon(size <= 16 ? qel_icon_16_xpm : qel_icon_32_xpm);
}

wxIconBundle AppIconBundle() {
    wxIconBundle icons;
    // The bundle holds both sizes, so wxWidgets can pick the nearer one.
    icons.AddIcon(AppIcon(32));
    icons.AddIcon(AppIcon(16));
    return icons;
}
