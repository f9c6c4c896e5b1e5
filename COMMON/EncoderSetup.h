// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <cstdint>

/// Receives a progress percentage and the user pointer of the setup.
using ProgressCallback = void (*)(int percent, void* user);

/// What the window tells the encoder once, when it creates it.
struct EncoderSetup {
    int32_t bScriptEnabled; // sources that need the input script may use it
    ProgressCallback pfnProgress;
    void* pUser;         // handed back to pfnProgress unchanged
    char szAppDir[1024]; // the application folder, ending in the path separator
};
