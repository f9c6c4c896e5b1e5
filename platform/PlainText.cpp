// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "PlainText.h"

std::string TrimBlanks(const std::string& text) {
    const char* const blanks = " \t\r\n\v\f";
    // A text that is empty or all blanks has no first non-blank, so it trims to an empty string.
    // Otherwise a non-blank exists, so last is found at or after first.
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        // When no separator is left, end is npos and substr clamps the length, so the last part
        // runs to the text's end. For example, ",a," gives "", "a" and "".
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}
