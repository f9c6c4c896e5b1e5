// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

/// Reads the engine's AviSynth input script: three lines that load the DirectShowSource
/// plugin and open one source file with it. The encoder converts the audio of that source.
class CScriptReader {
public:
    /// True when path names such a script: its name ends in ".avs" (any case), as the engine
    /// names its scripts. The text is never looked at: a media file whose text happens to read
    /// like a script must not make the encoder open whatever file that text names.
    static bool IsScript(const std::string& path);

    /// Finds the source named by the script text. A relative source is taken relative to the
    /// script's folder. Returns false with a message when the text names no source.
    static bool ParseSource(const std::string& text, const std::string& scriptPath,
                            std::string& source, std::string& error);

    /// Reads the script at path and finds its source (see ParseSource); also fails, with a
    /// message, when the script is not a regular file or cannot be read, or when its source is
    /// not an existing regular file.
    static bool ResolveSource(const std::string& path, std::string& source, std::string& error);
};
