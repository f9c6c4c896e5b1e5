// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "TestFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

// mkdtemp replaces the trailing XXXXXX in place, so the pattern has to be a writable buffer.
TestFolder::TestFolder() {
    std::string pattern = (fs::temp_directory_path() / "qel-app-XXXXXX").string();
    // The constructor throws on failure, so no object exists without its folder.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    m_path = pattern;
}

TestFolder::~TestFolder() {
    // Every call in the destructor takes an error_code, so it never throws, and each failure is
    // passed over.
    std::error_code ignored;
    // A test may have taken away the write permission of a folder inside.
    for (auto it = fs::recursive_directory_iterator(m_path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Links are skipped so that a folder outside is never changed. Adding owner_all lets
        // remove_all delete what lies inside a folder that was made unwritable.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(m_path, ignored);
}

std::string TestFolder::operator/(const std::string& relative) const {
    return (m_path / relative).string();
}

fs::path TestFolder::Write(const std::string& relative, const std::string& text) const {
    const fs::path path = m_path / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream closes, and so flushes, at the end of this statement, before the path
    // is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

std::string TestFolder::Read(const std::string& relative) const {
    // A file that cannot be opened leaves the stream with no buffer, and the copy below then
    // yields an empty string.
    std::ifstream file(m_path / relative, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

fs::path TestFolder::Script(const std::string& relative, const std::string& body) const {
    const fs::path path = Write(relative, "#!/bin/sh\n" + body + "\n");
    // Replaces the mode: the owner may run and write the script, and the group and others may only
    // read it.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    return path;
}

std::vector<std::string> TestFolder::Entries(const std::string& relative) const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_path / relative)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no set order, so the names are sorted to keep comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}
