// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

/// A small INI file with the semantics of the classic private-profile functions: a missing file,
/// section or key gives the default; text values are read into a 128-byte buffer (so cut to 127
/// characters); values are kept byte for byte (a Windows path such as "D:\music\" reads back
/// unchanged; no escapes, no quoting); section and key names compare without regard to case;
/// writing a key keeps every other line of the file as it was and replaces the file whole.
class CIniFile {
public:
    explicit CIniFile(std::string path);

    /// The value's text cut to 127 characters, or the default.
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& fallback) const;
    /// The value's text whole, or the default.
    std::string GetLongString(const std::string& section, const std::string& key,
                              const std::string& fallback) const;
    /// The leading integer of the value (as the classic function reads it), or the default.
    int GetInt(const std::string& section, const std::string& key, int fallback) const;
    /// Writes key=value into the section, creating file, section or key as needed. False when
    /// the file could not be written (the old file then stays as it was).
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
