// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

/// The file filter of the Add dialog, in the "description|patterns|...||" form, blanks included.
extern const char kAddFileFilter[];

/// The same filter as the toolkit's file dialog reads it on this platform: the descriptions as
/// written, each pattern without the blanks around it (a pattern " *.mov" would match no file)
/// and no empty pair for the closing "||".
std::string ToolkitWildcard(const std::string& filter);

/// The same wildcard with every letter of its patterns matched in either case ("*.mp3" becomes
/// "*.[mM][pP]3"), for a file dialog whose patterns compare case by case: a file "SONG.MP3" is
/// an MP3 file too. The descriptions stay as written; a pattern that already holds a bracket
/// expression stays as it is.
std::string CaseInsensitiveWildcard(const std::string& wildcard);
