// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

/// Makes a file name (or any text holding one) safe to print on a terminal: control characters
/// (C0, DEL and the C1 range) and bytes that are not valid UTF-8 are shown as "\xNN", so a name
/// can never move the cursor, recolour the screen or start a terminal command. Valid UTF-8 text,
/// backslashes included, is kept as it is.
std::string TerminalText(const std::string& text);
