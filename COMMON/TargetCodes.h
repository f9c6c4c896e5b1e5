// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// The target code names the output format; it alone selects the encoder's codec arguments and
// the output file's extension.

constexpr int TARGET_NONE = 0;
constexpr int TARGET_WMA = 10;
constexpr int TARGET_MP3 = 11;
constexpr int TARGET_AAC = 13;
constexpr int TARGET_M4A = 15;

/// One offered target: code, tab caption, the encoder's codec text and the output extension.
struct TargetInfo {
    int nCode;
    const char* szCaption;
    const char* szCodecText;
    const char* szExtension;
};

/// The offered targets, in the order of the window's tabs. The one table of the tab captions:
/// the window, the output options and qelconv's --to all read them here.
inline constexpr TargetInfo kOfferedTargets[] = {
    {TARGET_MP3, "To MP3", " -vn -acodec mp3 ", ".mp3"},
    {TARGET_WMA, "To WMA", " -vn -acodec wmav2 ", ".wma"},
    {TARGET_AAC, "To AAC", " -vn -acodec libfaac ", ".aac"},
    {TARGET_M4A, "To M4A", " -vn -acodec mpeg4aac ", ".m4a"},
};

/// The target with this code, or null when there is none.
const TargetInfo* FindTarget(int code);

/// The code of the target whose tab caption is exactly `caption` (case-sensitive); 0 for a
/// missing, empty or unknown caption.
int TargetCodeFromCaption(const char* caption);
