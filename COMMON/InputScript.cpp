// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "InputScript.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

namespace {

const char* const s_convertFps[] = {".rm", ".rmvb", ".wmv", ".asf", ".ram"};
const char* const s_keepFps[] = {".mp4", ".mov"};
const char* const s_direct[] = {".swf",  ".flv",  ".vob", ".vro", ".vbo", ".h264",
                                ".h261", ".h263", ".mpg", ".avi", ".3gp", ".mpeg"};

template <size_t N> bool InList(const char* ext, const char* const (&list)[N]) {
    for (const char* item : list) {
        if (strcasecmp(ext, item) == 0) {
            return true;
        }
    }
    return false;
}

// The extension of the file name part, with its dot; empty when there is none.
const char* ExtensionOf(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    const char* dot = std::strrchr(name, '.');
    return dot ? dot : name + std::strlen(name);
}

} // namespace

ScriptVariant ScriptVariantFor(const char* sourcePath) {
    const char* ext = ExtensionOf(sourcePath);
    if (InList(ext, s_convertFps)) {
        return ScriptVariant::ConvertFps;
    }
    if (InList(ext, s_keepFps)) {
        return ScriptVariant::KeepFps;
    }
    if (InList(ext, s_direct)) {
        return ScriptVariant::None;
    }
    return ScriptVariant::Plain;
}

std::string ScriptText(const char* sourcePath) {
    const char* pattern = nullptr;
    switch (ScriptVariantFor(sourcePath)) {
    case ScriptVariant::None:
        return std::string();
    case ScriptVariant::ConvertFps:
        pattern = "DirectShowSource(\"%s\", fps=23.976, convertfps=true )\r\n";
        break;
    case ScriptVariant::KeepFps:
        pattern = "DirectShowSource(\"%s\", fps=23.976, convertfps=false )\r\n";
        break;
    case ScriptVariant::Plain:
        pattern = "DirectShowSource(\"%s\")\r\n";
        break;
    }
    std::string source = pattern;
    source.replace(source.find("%s"), 2, sourcePath);
    return std::string("LoadPlugin(\"DirectShowSource.dll\")\r\n") + source + "return last";
}

namespace {

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

int bWriteScript(const char* scriptPath, const char* sourcePath) {
    std::string text = ScriptText(sourcePath);
    if (text.empty()) {
        return 0;
    }
    // A script that cannot be written still points the encoder at it: the encoder then fails
    // on the missing script, and the batch reports that. Removing first and creating exclusively
    // keeps a link planted under the name from leading the write to another file.
    unlink(scriptPath);
    const int fd = open(scriptPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return 1;
    }
    WriteAll(fd, text);
    close(fd);
    return 1;
}

std::string CreateScript(const std::string& folder, const char* sourcePath) {
    const std::string text = ScriptText(sourcePath);
    if (text.empty() || folder.empty()) {
        errno = EINVAL;
        return std::string();
    }
    std::string path = folder + "qel-XXXXXX.avs";
    // mkostemps creates the file exclusively (O_EXCL: no link is followed) with mode 0600.
    const int fd = mkostemps(&path[0], 4, O_CLOEXEC);
    if (fd < 0) {
        return std::string();
    }
    const bool written = WriteAll(fd, text);
    const int saved = errno;
    if (close(fd) != 0 || !written) {
        unlink(path.c_str());
        errno = written ? errno : saved;
        return std::string();
    }
    return path;
}
