#pragma once

#include <string>

/// Where the program keeps its files. Beside the executable (the application folder) when that
/// folder can be written, as when it runs from its build folder; otherwise, and always for an
/// installed copy (even one that root could write), the settings in the user's configuration folder
/// ($XDG_CONFIG_HOME/qel-audio- converter, default ~/.config/...) and the trace and input script in
/// the user's state folder
/// ($XDG_STATE_HOME/qel-audio-converter, default ~/.local/state/...), created when needed.
struct AppPaths {
    std::string appFolder;    // the executable's folder, with its trailing separator ("acm.exe",
                              // the help)
    std::string settingsFile; // "option.ini"
    std::string traceFile;    // "qel.dbg"
    std::string scriptFile;   // "qel.avs"
    std::string helpFolder;   // the help book's folder, with its trailing separator

    /// The paths for the running program.
    static AppPaths ForThisProgram();
    /// The paths for an application folder (ending in the separator); `writable` tells whether
    /// it can be written. Environment variables are read for the user's folders.
    static AppPaths For(const std::string& appFolder, bool writable);
    /// Whether a file can be created in the folder, found out by creating and removing one (the
    /// permission bits alone do not tell: a read-only mount, an access control list).
    static bool FolderIsWritable(const std::string& folder);
    /// The data folder of an installed copy: "<prefix>/share/qel-audio-converter/" when the
    /// application folder is "<prefix>/lib/qel-audio-converter/" and that data folder exists;
    /// empty for a build, whose files all lie in the application folder.
    static std::string InstalledDataFolder(const std::string& appFolder);

    /// The subfolder of the user's configuration and state folders that holds the program's files.
    static constexpr const char* kUserFolderName = "qel-audio-converter";
};
