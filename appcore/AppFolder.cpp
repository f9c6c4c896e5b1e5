// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "AppFolder.h"

#include "ExecutablePath.h"

std::string GetAppFolder() {
    std::string path = GetExecutablePath();
    size_t last = path.rfind(kPathSeparator);
    if (last == std::string::npos) {
        return std::string();
    }
    return path.substr(0, last + 1);
}
