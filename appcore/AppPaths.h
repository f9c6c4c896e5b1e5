// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

/// Where the program keeps its files. Beside the executable (the application folder) when that
/// folder can be written and is not an installed copy's, as when it runs from its build folder;
/// otherwise the settings in the user's configuration folder ($XDG_CONFIG_HOME/qel-audio-
/// converter, default ~/.config/...) and the trace and input script in the user's state folder
/// ($XDG_STATE_HOME/qel-audio-converter, default ~/.local/state/...), created when needed.
/// The output folder of a fresh settings file follows the same choice: the application folder,
/// or the user's music folder.
struct AppPaths {
    std::string appFolder;    // the executable's folder, with its trailing separator ("acm.exe",
                              // the help)
    std::string settingsFile; // "option.ini"
    std::string traceFile;    // "qel.dbg"
    std::string scriptFile;   // "qel.avs"
    std::string defaultOutputDir; // the output folder when the settings name none (with its
                                  // trailing separator)
    std::string helpFolder;       // the help book's folder, with its trailing separator

    /// The paths for the running program.
    static AppPaths ForThisProgram();
    /// The paths for a program in an application folder (ending in the separator): its files go
    /// beside it only when it is not installed and the folder can be written.
    static AppPaths ForFolder(const std::string& appFolder);
    /// The paths for an application folder (ending in the separator); `writable` tells whether
    /// the program's files may go there. Environment variables are read for the user's folders.
    static AppPaths For(const std::string& appFolder, bool writable);
    /// Whether a folder is an installed copy's application folder, told by the installed layout
    /// (<prefix>/lib/qel-audio-converter/) and never by whether it can be written: a copy
    /// installed for everyone and run by the administrator must not write beside itself either.
    static bool IsInstalledFolder(const std::string& appFolder);
    /// The user's music folder as the desktop names it (`xdg-user-dir MUSIC`), else the home
    /// folder; with its trailing separator; empty when there is neither.
    static std::string UserMusicFolder();
    /// Whether a file can be created in the folder, found out by creating and removing one (the
    /// permission bits alone do not tell: a read-only mount, an access control list).
    static bool FolderIsWritable(const std::string& folder);
    /// The data folder of an installed copy: "<prefix>/share/qel-audio-converter/" when the
    /// application folder is "<prefix>/lib/qel-audio-converter/" and that data folder exists;
    /// empty for a build, whose files all lie in the application folder.
    static std::string InstalledDataFolder(const std::string& appFolder);

    /// The subfolder of the user's configuration and state folders that holds the program's files.
    static constexpr const char* kUserFolderName = "qel-audio-converter";
    /// The last two components of an installed copy's application folder.
    static constexpr const char* kInstalledFolderTail = "/lib/qel-audio-converter/";
};
