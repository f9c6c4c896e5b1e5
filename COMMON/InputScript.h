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

/// Writes the script for `sourcePath` to `scriptPath`, replacing an older one. Returns 1 when the
/// encoder is to read the script (also when it could not be written), 0 when it is to read the
/// source directly and nothing was written.
int bWriteScript(const char* scriptPath, const char* sourcePath);
