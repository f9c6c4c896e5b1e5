#include "OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr size_t kMaxNameInTempName = 200;
} // namespace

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
    const size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : finalPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    // The temporary name adds 12 characters to the output's; a name near the file system's limit
    // of 255 bytes is shortened so that the temporary file can still be made.
    const std::string pattern = (slash == std::string::npos ? std::string() : folder) +
                                name.substr(0, kMaxNameInTempName) + ".XXXXXX.part";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemps(buffer.data(), 5);
    if (fd < 0) {
        error = "cannot write to the output folder \"" + folder + "\": " + std::strerror(errno);
        return false;
    }
    // mkstemps makes the file private; give it the permissions a new file normally gets.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    m_tempPath = buffer.data();
    return true;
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
    return true;
}

void COutputFile::Discard() {
    if (!m_tempPath.empty()) {
        unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}
