// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

/// The part of a source to convert, as "hh:mm:ss" texts: an empty start is the beginning, an
/// empty end the end of the file.
struct ClipTimes {
    std::string start;
    std::string end;
};
