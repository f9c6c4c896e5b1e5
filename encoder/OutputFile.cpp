// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kMaxNameInTempName = 200;
constexpr const char* kTempSuffix = ".part";
constexpr size_t kRandomLength = 6; // mkstemps' XXXXXX

// The folder (with its separator, or empty for the current one) and the name of a path.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

bool LockWithoutWaiting(int fd) {
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// True when `fd` is the file that stands at `path` right now.
bool StandsAt(int fd, const std::string& path) {
    struct stat mine {};
    struct stat there {};
    return fstat(fd, &mine) == 0 && lstat(path.c_str(), &there) == 0 &&
           mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
}

} // namespace

void COutputFile::RemoveStaleTemporaries(const std::string& finalPath) {
    std::string folder;
    std::string name;
    SplitPath(finalPath, folder, name);
    const std::string prefix = name.substr(0, kMaxNameInTempName) + ".";
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName.size() != prefix.size() + kRandomLength + std::strlen(kTempSuffix) ||
            entryName.compare(0, prefix.size(), prefix) != 0 ||
            entryName.compare(prefix.size() + kRandomLength, std::string::npos, kTempSuffix) != 0) {
            continue;
        }
        const std::string path = folder + entryName;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        // A live encoder holds its temporary; the lock is taken only from one nobody holds, and
        // the name is checked to be that file still before it goes.
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && LockWithoutWaiting(fd) &&
            StandsAt(fd, path)) {
            unlink(path.c_str());
        }
        close(fd);
    }
    closedir(dir);
}

COutputFile::~COutputFile() {
    Discard();
}

bool COutputFile::MayReplace(const std::string& path, std::string& error) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
        return true;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "the output path \"" + path + "\" is a folder";
    } else {
        const char* kind = S_ISLNK(info.st_mode)                            ? "a symbolic link"
                           : S_ISFIFO(info.st_mode)                         ? "a named pipe"
                           : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                                                                            : "a special file";
        error = "the output path \"" + path + "\" is " + kind +
                ", not a regular file; refusing to replace it";
    }
    return false;
}

bool COutputFile::Create(const std::string& finalPath, std::string& error) {
    Discard();
    m_finalPath = finalPath;
    std::string folder;
    std::string name;
    SplitPath(finalPath, folder, name);
    RemoveStaleTemporaries(finalPath);
    // The temporary name adds 12 characters to the output's; a name near the file system's limit
    // of 255 bytes is shortened so that the temporary file can still be made.
    const std::string pattern =
        folder + name.substr(0, kMaxNameInTempName) + ".XXXXXX" + kTempSuffix;
    const mode_t mask = umask(0);
    umask(mask);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const int fd =
            mkostemps(buffer.data(), static_cast<int>(std::strlen(kTempSuffix)), O_CLOEXEC);
        if (fd < 0) {
            error = "cannot write to the output folder \"" + (folder.empty() ? "." : folder) +
                    "\": " + std::strerror(errno);
            return false;
        }
        // Another encoder's removal of stale temporaries may have met the new file before it
        // was locked: that one is then left to it, and another name is made.
        if (!LockWithoutWaiting(fd) || !StandsAt(fd, buffer.data())) {
            close(fd);
            continue;
        }
        // mkstemps makes the file private; give it the permissions a new file normally gets.
        fchmod(fd, 0666 & ~mask);
        m_lockFd = fd;
        m_tempPath = buffer.data();
        return true;
    }
    error = "cannot make a temporary file in the output folder \"" +
            (folder.empty() ? "." : folder) + "\"";
    return false;
}

bool COutputFile::Commit(std::string& error) {
    if (m_tempPath.empty()) {
        error = "no output was written";
        return false;
    }
    if (!MayReplace(m_finalPath, error)) {
        Discard();
        return false;
    }
    if (std::rename(m_tempPath.c_str(), m_finalPath.c_str()) != 0) {
        error = "cannot move the finished file to \"" + m_finalPath + "\": " + std::strerror(errno);
        Discard();
        return false;
    }
    m_tempPath.clear();
    Close();
    return true;
}

void COutputFile::Discard() {
    if (!m_tempPath.empty()) {
        unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
    Close();
}

void COutputFile::Close() {
    if (m_lockFd >= 0) {
        close(m_lockFd);
        m_lockFd = -1;
    }
}
