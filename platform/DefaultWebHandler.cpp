// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "DefaultWebHandler.h"

#include "HelperProgram.h"
#include "PlainText.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// More than any desktop entry needs; the rest is never looked at.
constexpr std::streamsize kMaxDesktopEntry = 1024 * 1024;

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return home;
    }
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return std::string();
}

// The folders whose "applications" subfolders hold desktop entries, most important first.
std::vector<std::string> DataFolders() {
    std::vector<std::string> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && *dataHome != '\0') {
        folders.push_back(dataHome);
    } else {
        const std::string home = HomeFolder();
        if (!home.empty()) {
            folders.push_back(home + "/.local/share");
        }
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string dirs =
        dataDirs != nullptr && *dataDirs != '\0' ? dataDirs : "/usr/local/share:/usr/share";
    for (const std::string& dir : SplitAt(dirs, ':')) {
        folders.push_back(dir);
    }
    // Relative or empty entries would name folders below wherever the program happens to run.
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [](const std::string& f) { return f.empty() || f[0] != '/'; }),
                  folders.end());
    return folders;
}

} // namespace

std::string DefaultWebHandler::ReadDesktopExec(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::string();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::string();
    }
    std::string text(static_cast<size_t>(kMaxDesktopEntry), '\0');
    file.read(text.data(), kMaxDesktopEntry);
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3);
    }
    bool inEntry = false;
    size_t start = 0;
    while (start < text.length()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.length();
        }
        const std::string line = TrimBlanks(text.substr(start, end - start));
        start = end + 1;
        if (line.compare(0, 1, "[") == 0) {
            inEntry = line == "[Desktop Entry]";
        } else if (inEntry && line.compare(0, 5, "Exec=") == 0) {
            return line.substr(5);
        }
    }
    return std::string();
}

std::string DefaultWebHandler::Command(int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::vector<std::string> queries[] = {
        {"xdg-settings", "get", "default-web-browser"},
        {"xdg-mime", "query", "default", "x-scheme-handler/http"},
        {"xdg-mime", "query", "default", "text/html"},
    };
    std::string entry;
    for (const std::vector<std::string>& query : queries) {
        // A helper cannot start and answer in a few milliseconds: one started with only those
        // left would just be ended again, after the time was up.
        constexpr int kLeastTimeForAHelperMs = 100;
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (!entry.empty() || left < kLeastTimeForAHelperMs) {
            break;
        }
        entry = HelperProgram::FirstOutputLine(query, left);
    }
    // The helpers name a desktop file; anything with a slash would leave the applications folders.
    if (entry.empty() || entry.find('/') != std::string::npos) {
        return std::string();
    }
    for (const std::string& folder : DataFolders()) {
        const std::string exec = ReadDesktopExec(folder + "/applications/" + entry);
        if (!exec.empty()) {
            return exec;
        }
    }
    return std::string();
}
