#pragma once

#include "CIniFile.h"

#include <string>

/// The options kept between runs in "option.ini", section "Options".
struct SettingsValues {
    std::string title;        // "Name" followed by "Ver" ("%s%s")
    std::string outputDir;    // "DIR", or the application folder when empty
    bool autoOpen = true;     // "AutoOpen", default 1
    bool autoShutDown = true; // "AutoShutDown", default 1
};

/// Reads and writes the settings file.
class CSettings {
public:
    explicit CSettings(std::string iniPath);

    /// "Core": 1 when the value is 1 (the default), else 0.
    int ReadScriptOption() const;
    /// "Name", "Ver", "DIR", "AutoOpen", "AutoShutDown"; `appFolder` stands in for an empty
    /// "DIR". A "DIR" longer than 127 characters is read whole.
    SettingsValues LoadSettings(const std::string& appFolder) const;
    /// Writes "AutoOpen", "AutoShutDown" and "DIR", in that order. Returns whether all three were
    /// written; the caller may ignore it (a file that cannot be written keeps its old values).
    bool SaveSettings(bool autoOpen, bool autoShutDown, const std::string& outputDir);

    /// "AddDir": the folder the Add dialog showed last; empty when none was kept.
    std::string LoadAddFolder() const;
    /// Writes "AddDir"; false when the file could not be written.
    bool SaveAddFolder(const std::string& folder);

    static constexpr const char* kFileName = "option.ini";
    static constexpr const char* kSection = "Options";

private:
    CIniFile m_file;
};
