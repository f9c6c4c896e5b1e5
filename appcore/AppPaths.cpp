// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "AppPaths.h"

#include "AppFolder.h"
#include "CSettings.h"
#include "ExecutablePath.h"
#include "HelperProgram.h"
#include "InputScript.h"
#include "TraceLog.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return std::string();
}

// The folder an XDG variable names, or the default below the home folder. A relative value
// counts as unset: it would name a folder below wherever the program happens to run.
std::string UserFolder(const char* variable, const char* belowHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/" + belowHome;
}

// Creates the folder and any missing parent, each with mode 0700 (only the user may look in).
void CreateFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return;
        }
        if (slash == std::string::npos) {
            return;
        }
    }
}

// The program's subfolder of a user folder, created when needed, with its trailing separator.
std::string ProgramFolder(const char* variable, const char* belowHome) {
    const std::string base = UserFolder(variable, belowHome);
    if (base.empty()) {
        return std::string();
    }
    std::string folder = base;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder != "/") {
        folder += '/';
    }
    folder += AppPaths::kUserFolderName;
    CreateFolders(folder);
    return folder + kPathSeparator;
}

// A folder with exactly one trailing separator.
std::string WithSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder != "/") {
        folder += '/';
    }
    return folder;
}

// How long the desktop's helper gets to name the music folder.
constexpr int kUserDirTimeoutMs = 3000;

} // namespace

AppPaths AppPaths::ForThisProgram() {
    return ForFolder(GetAppFolder());
}

AppPaths AppPaths::ForFolder(const std::string& appFolder) {
    return For(appFolder, !IsInstalledFolder(appFolder) && FolderIsWritable(appFolder));
}

bool AppPaths::IsInstalledFolder(const std::string& appFolder) {
    const std::string folder = WithSeparator(appFolder);
    const std::string tail = kInstalledFolderTail;
    return folder.size() >= tail.size() &&
           folder.compare(folder.size() - tail.size(), tail.size(), tail) == 0;
}

std::string AppPaths::UserMusicFolder() {
    // The helper answers the home folder itself when no music folder is set up.
    const std::string named =
        HelperProgram::FirstOutputLine({"xdg-user-dir", "MUSIC"}, kUserDirTimeoutMs);
    struct stat info {};
    if (!named.empty() && named[0] == '/' && stat(named.c_str(), &info) == 0 &&
        S_ISDIR(info.st_mode)) {
        return WithSeparator(named);
    }
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : WithSeparator(home);
}

std::string AppPaths::InstalledDataFolder(const std::string& appFolder) {
    if (!IsInstalledFolder(appFolder)) {
        return std::string();
    }
    // "<prefix>/lib/qel-audio-converter/" -> "<prefix>/share/qel-audio-converter/"
    const std::string folder = WithSeparator(appFolder);
    const std::string prefix =
        folder.substr(0, folder.size() - std::char_traits<char>::length(kInstalledFolderTail));
    const std::string data = prefix + "/share/" + kUserFolderName + "/";
    struct stat status {};
    return stat(data.c_str(), &status) == 0 && S_ISDIR(status.st_mode) ? data : std::string();
}

AppPaths AppPaths::For(const std::string& appFolder, bool writable) {
    AppPaths paths;
    paths.appFolder = appFolder;
    std::string configFolder = appFolder;
    std::string stateFolder = appFolder;
    if (!writable) {
        const std::string config = ProgramFolder("XDG_CONFIG_HOME", ".config");
        const std::string state = ProgramFolder("XDG_STATE_HOME", ".local/state");
        // Without any home folder the files stay beside the program, read-only as it is.
        if (!config.empty() && !state.empty()) {
            configFolder = config;
            stateFolder = state;
        }
    }
    paths.settingsFile = configFolder + CSettings::kFileName;
    paths.traceFile = stateFolder + kTraceFileName;
    paths.scriptFile = stateFolder + kScriptFileName;
    // Converted files go where the user can write them: beside a program the user may change,
    // else in the music folder (an installed copy's folder is the system's, not the user's).
    paths.defaultOutputDir = writable ? appFolder : UserMusicFolder();
    if (paths.defaultOutputDir.empty()) {
        paths.defaultOutputDir = appFolder;
    }
    const std::string data = InstalledDataFolder(appFolder);
    paths.helpFolder = (data.empty() ? appFolder : data) + "help" + kPathSeparator;
    return paths;
}

bool AppPaths::FolderIsWritable(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    std::string base = folder;
    if (base.back() != '/') {
        base += '/';
    }
    static std::atomic<unsigned> s_counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, ".qel-probe.%ld.%u", static_cast<long>(getpid()),
                      ++s_counter);
        const std::string probe = base + name;
        const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            unlink(probe.c_str());
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}
