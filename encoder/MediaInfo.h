// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

/// The "-info" probe of one media file: its length, picture size and which kinds of streams
/// it holds, printed as the one line the engine reads.
class CMediaInfo {
public:
    /// Opens the file (or the source an input script names) and measures it. False with a
    /// message when it cannot be read as media.
    bool Probe(const std::string& path, std::string& error);

    /// "Duration:%d Width:%d Height:%d Video:%d Audio:%d" and a line feed.
    std::string FormatLine() const;

    int m_duration = 0; // whole seconds, cut; 1 for any length under a second
    int m_width = 0;
    int m_height = 0;
    bool m_hasVideo = false;
    bool m_hasAudio = false;
};
