#pragma once

#include <string>

/// Reads the engine's AviSynth input script: three lines that load the DirectShowSource
/// plugin and open one source file with it. The encoder converts the audio of that source.
class CScriptReader {
public:
    /// True when the file at path is such a script: its name ends in ".avs" (any case), or
    /// its text begins with LoadPlugin( or DirectShowSource(. head holds the file's first bytes.
    static bool IsScript(const std::string& path, const std::string& head);

    /// Finds the source named by the script text. A relative source is taken relative to the
    /// script's folder. Returns false with a message when the text names no source.
    static bool ParseSource(const std::string& text, const std::string& scriptPath,
                            std::string& source, std::string& error);

    /// Reads the script at path and finds its source (see ParseSource); also fails, with a
    /// message, when the script is not a regular file or cannot be read, or when its source is
    /// not an existing regular file.
    static bool ResolveSource(const std::string& path, std::string& source, std::string& error);

    /// IsScript for the file at path; only a regular file's text is looked at, so that a pipe's
    /// data is never consumed.
    static bool IsScriptFile(const std::string& path);
};
