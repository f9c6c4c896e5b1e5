// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "OutputClaim.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True when `fd` is the file that stands at `path` right now (not one unlinked or replaced).
bool StandsAt(int fd, const std::string& path, struct stat* atPath = nullptr) {
    struct stat mine {};
    struct stat there {};
    if (fstat(fd, &mine) != 0 || lstat(path.c_str(), &there) != 0) {
        return false;
    }
    if (atPath) {
        *atPath = there;
    }
    return mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
}

bool LockWithoutWaiting(int fd) {
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

OutputClaim::~OutputClaim() {
    Release();
}

OutputClaim::State OutputClaim::Take(const std::string& path, bool holdExisting,
                                     std::string& error) {
    Release();
    // Each pass either settles the name or saw it change under it (made, replaced or removed
    // by another process between two steps); a few passes always settle it.
    for (int pass = 0; pass < 100; ++pass) {
        int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Another process may have met the new empty file as a dead run's and locked it
            // first: it is then that process's claim.
            if (!LockWithoutWaiting(fd)) {
                close(fd);
                return State::Busy;
            }
            if (!StandsAt(fd, path)) {
                close(fd);
                continue;
            }
            m_path = path;
            m_fd = fd;
            m_placeholder = true;
            return State::Taken;
        }
        if (errno != EEXIST) {
            error = std::strerror(errno);
            return State::Error;
        }
        fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) {
                continue;
            }
            if (errno == ELOOP) {
                return State::NotAFile;
            }
            error = std::strerror(errno);
            return State::Error;
        }
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            close(fd);
            return State::NotAFile;
        }
        if (!LockWithoutWaiting(fd)) {
            close(fd);
            return State::Busy;
        }
        struct stat there {};
        if (!StandsAt(fd, path, &there)) {
            close(fd);
            continue;
        }
        if (there.st_size == 0) {
            // Nobody holds an empty output: a run that died while converting left it.
            m_path = path;
            m_fd = fd;
            m_placeholder = true;
            return State::Taken;
        }
        if (!holdExisting) {
            close(fd);
            return State::Existing;
        }
        m_path = path;
        m_fd = fd;
        m_placeholder = false;
        return State::Taken;
    }
    error = "the name keeps changing";
    return State::Error;
}

void OutputClaim::Release() {
    if (m_fd < 0) {
        return;
    }
    struct stat there {};
    if (m_placeholder && StandsAt(m_fd, m_path, &there) && there.st_size == 0) {
        unlink(m_path.c_str());
    }
    close(m_fd);
    m_fd = -1;
    m_placeholder = false;
    m_path.clear();
}
