// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "FolderImageCopier.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    /// False (errno set) when closing reports a write that failed.
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || close(fd) == 0;
    }

private:
    int m_fd;
};

// Copies everything `from` holds to `to`; false with errno set when a read or write fails.
bool CopyContent(int from, int to) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = read(from, buffer.data(), buffer.size());
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            done += put;
        }
    }
}

// Gives `temporary` the name `final` unless a file has it: 1 moved, 0 a file is there, -1 failed
// (errno set). A rename that may not replace, or where the file system knows none, a hard link.
int MoveIfFree(const std::string& temporary, const std::string& final) {
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) == 0) {
        return 1;
    }
    if (errno == EEXIST) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return -1;
    }
    if (link(temporary.c_str(), final.c_str()) != 0) {
        return errno == EEXIST ? 0 : -1;
    }
    unlink(temporary.c_str());
    return 1;
}

} // namespace

FolderImageCopier::FolderImageCopier(ImageReports reports, bool dryRun)
    : m_reports(std::move(reports)), m_dryRun(dryRun) {}

bool FolderImageCopier::IsFolderImageName(const std::string& name) {
    const std::string lower = Lower(name);
    const size_t dot = lower.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    const std::string stem = lower.substr(0, dot);
    const std::string extension = lower.substr(dot);
    static const char* const kStems[] = {"cover", "folder",   "front",
                                         "album", "albumart", "albumartsmall"};
    return (extension == ".jpg" || extension == ".jpeg" || extension == ".png") &&
           std::find_if(std::begin(kStems), std::end(kStems),
                        [&stem](const char* known) { return stem == known; }) != std::end(kStems);
}

void FolderImageCopier::SourceDone(const std::string& source, const std::string& outputFolder) {
    {
        std::error_code error;
        fs::path key = fs::weakly_canonical(outputFolder, error);
        if (error) {
            key = fs::absolute(outputFolder, error).lexically_normal();
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_done.insert(key.string()).second) {
            return;
        }
    }
    const fs::path folder = fs::path(source).parent_path();
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (IsFolderImageName(name)) {
            names.push_back(name);
        }
    }
    if (error) {
        if (m_reports.problem) {
            m_reports.problem("cannot look for folder pictures in " +
                              (folder.empty() ? std::string(".") : folder.string()) + ": " +
                              error.message());
        }
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        CopyOne((folder / name).string(), outputFolder + "/" + name);
    }
}

void FolderImageCopier::CopyOne(const std::string& from, const std::string& to) {
    auto fail = [this, &from](const std::string& why) {
        if (m_reports.problem) {
            m_reports.problem("cannot copy the folder picture " + from + ": " + why);
        }
    };
    // Opened without waiting: a pipe of a picture's name must not hold the job up.
    Descriptor input(open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (input.Get() < 0 || fstat(input.Get(), &info) != 0) {
        fail(std::strerror(errno));
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        return; // a folder or a device of that name is no picture
    }
    struct stat there {};
    if (lstat(to.c_str(), &there) == 0) {
        if (m_reports.kept) {
            m_reports.kept(from, to);
        }
        return;
    }
    if (m_dryRun) {
        if (m_reports.copied) {
            m_reports.copied(from, to);
        }
        return;
    }

    // Written under a hidden name of its own, moved to the picture's name once whole: a reader
    // never sees half a picture, and a run that dies leaves no "cover.jpg" behind.
    static std::atomic<unsigned> counter{0};
    const fs::path target(to);
    const std::string temporary =
        (target.parent_path() /
         ("." + target.filename().string() + ".qel-" + std::to_string(getpid()) + "-" +
          std::to_string(++counter) + ".part"))
            .string();
    Descriptor output(
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (output.Get() < 0) {
        fail(std::strerror(errno));
        return;
    }
    if (!CopyContent(input.Get(), output.Get()) || fsync(output.Get()) != 0 || !output.Close()) {
        const int saved = errno;
        unlink(temporary.c_str());
        fail(std::strerror(saved));
        return;
    }
    const int moved = MoveIfFree(temporary, to);
    const int saved = errno;
    if (moved != 1) {
        unlink(temporary.c_str());
    }
    if (moved == 1) {
        if (m_reports.copied) {
            m_reports.copied(from, to);
        }
    } else if (moved == 0) {
        // Another program put one there while this one copied.
        if (m_reports.kept) {
            m_reports.kept(from, to);
        }
    } else {
        fail(std::strerror(saved));
    }
}
