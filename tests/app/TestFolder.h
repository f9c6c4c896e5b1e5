// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

/// A private folder below the system's temporary folder, removed with everything in it when the
/// object goes; files in it are written and read byte for byte.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    /// The path of an entry in the folder, as text.
    std::string operator/(const std::string& relative) const;

    /// Writes a file (parent folders created), replacing what was there.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const;
    /// A file's bytes, or empty when it cannot be read.
    std::string Read(const std::string& relative) const;
    /// A shell script that stands in for a program of that name.
    std::filesystem::path Script(const std::string& relative, const std::string& body) const;
    /// The names of the entries in a folder (this one by default), sorted.
    std::vector<std::string> Entries(const std::string& relative = ".") const;

private:
    std::filesystem::path m_path;
};
