// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

/// The folder of the program's executable, ending in the path separator. "option.ini",
/// "qel.dbg", "qel.avs" and "acm.exe" live there.
std::string GetAppFolder();
