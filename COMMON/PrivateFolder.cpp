// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "PrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The runtime folder is the user's own only when it is a real folder of theirs that nobody
// else may enter; the variable may be left over from another user's session.
bool IsOwnPrivateFolder(const char* path) {
    struct stat info {};
    return path != nullptr && path[0] == '/' && lstat(path, &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

std::vector<std::string> Bases() {
    std::vector<std::string> bases;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsOwnPrivateFolder(runtime)) {
        bases.push_back(runtime);
    }
    const char* temporary = std::getenv("TMPDIR");
    if (temporary != nullptr && temporary[0] == '/') {
        bases.push_back(temporary);
    }
    bases.push_back("/tmp");
    return bases;
}

} // namespace

PrivateFolder::~PrivateFolder() {
    if (!m_path.empty()) {
        rmdir(m_path.c_str());
    }
}

const std::string& PrivateFolder::Path() {
    if (!m_path.empty()) {
        return m_path;
    }
    int error = ENOENT;
    for (std::string base : Bases()) {
        while (base.size() > 1 && base.back() == '/') {
            base.pop_back();
        }
        std::string pattern = (base == "/" ? "" : base) + "/qel-XXXXXX";
        // mkdtemp makes the folder with mode 0700 under a name of its own choosing.
        if (mkdtemp(&pattern[0]) != nullptr) {
            m_path = pattern + "/";
            return m_path;
        }
        error = errno;
    }
    errno = error;
    return m_path;
}
