// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

// Sources that the encoder does not read well by itself are handed to it through a three-line
// script, "qel.avs" in the application folder, that names the source.

/// The script's file name in the application folder.
constexpr const char* kScriptFileName = "qel.avs";

enum class ScriptVariant {
    None,       // the encoder reads the source directly
    ConvertFps, // "DirectShowSource(\"%s\", fps=23.976, convertfps=true )"
    KeepFps,    // "DirectShowSource(\"%s\", fps=23.976, convertfps=false )"
    Plain,      // "DirectShowSource(\"%s\")"
};

/// The variant for a source path, chosen by its extension (letter case ignored).
ScriptVariant ScriptVariantFor(const char* sourcePath);

/// The script text for a source, or an empty text for ScriptVariant::None.
std::string ScriptText(const char* sourcePath);

/// Writes the script for `sourcePath` to `scriptPath`, replacing an older file there. The file is
/// created anew and never through a symbolic link (a link standing there is replaced, its target
/// left alone). Returns 1 when the encoder is to read the script (also when it could not be
/// written), 0 when it is to read the source directly and nothing was written.
int bWriteScript(const char* scriptPath, const char* sourcePath);

/// Creates the script for `sourcePath` in `folder` (ending in '/') under a new name that nobody
/// can predict, ending in ".avs", readable by the user only; never through a link, never over
/// an existing file. Returns its path, or an empty text when it could not be written (errno
/// then says why) or when the source needs no script.
std::string CreateScript(const std::string& folder, const char* sourcePath);
