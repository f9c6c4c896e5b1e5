// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "CIniFile.h"

#include <string>

/// The options kept between runs in "option.ini", section "Options".
struct SettingsValues {
    std::string title;         // "Name" followed by "Ver" ("%s%s")
    std::string outputDir;     // "DIR", or the default folder when empty or unusable
    bool autoOpen = true;      // "AutoOpen", default 1
    bool autoShutDown = false; // "AutoShutDown", default 0: a first batch never powers off
};

/// Reads and writes the settings file.
class CSettings {
public:
    explicit CSettings(std::string iniPath);

    /// "Core": 1 when the value is 1 (the default), else 0.
    int ReadScriptOption() const;
    /// "Name", "Ver", "DIR", "AutoOpen", "AutoShutDown"; `defaultFolder` stands in for a "DIR"
    /// that is empty or cannot name a folder (bytes that are not valid UTF-8 text). A "DIR" longer
    /// than 127 characters is read whole; a usable one comes back byte for byte.
    SettingsValues LoadSettings(const std::string& defaultFolder) const;

    /// Whether a stored folder can be used as the output folder: some text, valid UTF-8 (the
    /// window shows it and the file system gets it back as the same bytes).
    static bool IsUsableFolder(const std::string& folder);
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
