// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "FileFilter.h"

#include <algorithm>
#include <cctype>
#include <vector>

// Parses filters in the pipe-separated "description|patterns" form and rewrites them for other
// uses. ReadFileFilter is the single parser: FilterExtensions and ToolkitWildcard both build on
// its list of choices, while CaseInsensitiveWildcard works on a wildcard string already in toolkit
// form. Split keeps empty fields, so the closing "||" arrives as an empty pair that ReadFileFilter
// drops. Patterns within a field are separated by ";" and trimmed of spaces.
const char kAddFileFilter[] =
    "All Files (*.*)|*.*|QuickTime (*.mov) | *.mov|MP4 (*.mp4) | *.mp4|3GP (*.3gp) | "
    "*.3gp|mpg (*.mpg) | *.mpg;*.mpeg|avi (*.avi) | *.avi|wmv (*.wmv)| *.wmv|asf (*.asf) | "
    "*.asf |MP3 (*.mp3)|*.mp3|WMA (*.wma)|*.wma|AAC (*.aac)|*.aac|M4A (*.m4a)|*.m4a|OGG "
    "(*.ogg)|*.ogg||";

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        // Empty parts are kept: "a||" splits into "a", "", "", and an empty text gives one empty
        // part.
        parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::string TrimSpaces(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    // Only spaces are trimmed; a tab around a pattern stays.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

std::vector<FilterChoice> ReadFileFilter(const std::string& filter) {
    std::vector<std::string> fields = Split(filter, '|');
    std::vector<FilterChoice> choices;
    // Fields are read in pairs; a last field with no partner after it is dropped.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        FilterChoice choice{fields[i], {}};
        for (const std::string& pattern : Split(fields[i + 1], ';')) {
            std::string trimmed = TrimSpaces(pattern);
            if (!trimmed.empty()) {
                choice.patterns.push_back(std::move(trimmed));
            }
        }
        // A choice is dropped only when both sides are empty; a description without patterns is
        // kept.
        if (choice.description.empty() && choice.patterns.empty()) {
            continue; // the closing "||"
        }
        choices.push_back(std::move(choice));
    }
    return choices;
}

std::set<std::string> FilterExtensions(const std::string& filter) {
    std::set<std::string> extensions;
    for (const FilterChoice& choice : ReadFileFilter(filter)) {
        for (const std::string& pattern : choice.patterns) {
            // The pattern minus its first character, so "*.MOV" gives ".MOV"; "*.*" and extensions
            // holding wildcard characters, such as "*.mp*", are skipped.
            const std::string extension = pattern.substr(std::min<size_t>(1, pattern.size()));
            if (pattern.compare(0, 2, "*.") != 0 || extension == ".*" ||
                extension.find_first_of("*?[") != std::string::npos) {
                continue;
            }
            std::string lower;
            for (char c : extension) {
                lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            extensions.insert(lower);
        }
    }
    return extensions;
}

std::string ToolkitWildcard(const std::string& filter) {
    std::string wildcard;
    for (const FilterChoice& choice : ReadFileFilter(filter)) {
        std::string patterns;
        for (const std::string& pattern : choice.patterns) {
            patterns += (patterns.empty() ? "" : ";") + pattern;
        }
        // Example: the choices ("MP3 (*.mp3)", ["*.mp3"]) and ("mpg", ["*.mpg", "*.mpeg"]) give
        // "MP3 (*.mp3)|*.mp3|mpg|*.mpg;*.mpeg", with no trailing "||".
        wildcard += (wildcard.empty() ? "" : "|") + choice.description + "|" + patterns;
    }
    return wildcard;
}

std::string CaseInsensitiveWildcard(const std::string& wildcard) {
    std::vector<std::string> fields = Split(wildcard, '|');
    std::string result;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            result += '|';
        }
        // Even fields are descriptions and odd fields are patterns, matching the pairs
        // ToolkitWildcard writes.
        if (i % 2 == 0) {
            result += fields[i]; // a description
            continue;
        }
        std::string patterns;
        for (const std::string& pattern : Split(fields[i], ';')) {
            std::string expanded;
            if (pattern.find('[') != std::string::npos) {
                expanded = pattern;
            } else {
                for (char c : pattern) {
                    const auto letter = static_cast<unsigned char>(c);
                    // Only ASCII letters are bracketed; letter < 0x80 leaves bytes above ASCII
                    // unchanged whatever the locale.
                    if (std::isalpha(letter) != 0 && letter < 0x80) {
                        expanded += '[';
                        expanded += static_cast<char>(std::tolower(letter));
                        expanded += static_cast<char>(std::toupper(letter));
                        expanded += ']';
                    } else {
                        expanded += c;
                    }
                }
            }
            patterns += (patterns.empty() ? "" : ";") + expanded;
        }
        result += patterns;
    }
    return result;
}
