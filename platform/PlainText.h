// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>
#include <vector>

// Small text rules the desktop helpers share: the answers of helper programs, desktop entries and
// folder lists held in environment variables.

/// The text without blanks (spaces, tabs, line ends) at either end.
std::string TrimBlanks(const std::string& text);

/// The parts of a text between separators; an empty text is one empty part.
std::vector<std::string> SplitAt(const std::string& text, char separator);
