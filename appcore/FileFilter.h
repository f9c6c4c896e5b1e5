// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <set>
#include <string>
#include <vector>

/// The file filter of the Add dialog, in the "description|patterns|...||" form, blanks included.
extern const char kAddFileFilter[];

/// One choice of a file filter: its description as written and its patterns, each without the
/// blanks around it (empty ones left out).
struct FilterChoice {
    std::string description;
    std::vector<std::string> patterns;
};

/// The choices of a filter in the "description|patterns|...||" form, in order; the closing "||"
/// is no choice. The one reading of that form: the file dialog and qelconv's folder walk both
/// start from it.
std::vector<FilterChoice> ReadFileFilter(const std::string& filter);

/// The extensions a filter's patterns name, in lower case ("*.MOV" gives ".mov"); "*.*" and
/// patterns of any other shape name none.
std::set<std::string> FilterExtensions(const std::string& filter);

/// The same filter as the toolkit's file dialog reads it on this platform: the descriptions as
/// written, each pattern without the blanks around it (a pattern " *.mov" would match no file)
/// and no empty pair for the closing "||".
std::string ToolkitWildcard(const std::string& filter);

/// The same wildcard with every letter of its patterns matched in either case ("*.mp3" becomes
/// "*.[mM][pP]3"), for a file dialog whose patterns compare case by case: a file "SONG.MP3" is
/// an MP3 file too. The descriptions stay as written; a pattern that already holds a bracket
/// expression stays as it is.
std::string CaseInsensitiveWildcard(const std::string& wildcard);
