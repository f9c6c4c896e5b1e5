// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// Where the program keeps its files: beside the executable when that folder can be written,
// otherwise in the user's configuration and state folders, chosen by the XDG variables.

#include "AppPaths.h"
#include "AppFolder.h"
#include "RunInChild.h"
#include "ScopedEnvironment.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The mode bits of a folder, or -1 when it is not one.
int FolderMode(const std::string& path) {
    // stat follows symbolic links, so a link to a folder counts as a folder here.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return -1;
    }
    // The mask 07777 keeps the permission bits together with setuid, setgid and sticky, so
    // comparing against 0700 demands exactly those bits and no others.
    return static_cast<int>(info.st_mode & 07777);
}

// With the folder writable, all three files sit directly in it; the given trailing separator is
// kept, so names are appended without adding one.
TEST(AppPaths, AWritableApplicationFolderHoldsEverything) {
    const AppPaths paths = AppPaths::For("/opt/qel/", true);
    EXPECT_EQ(paths.appFolder, "/opt/qel/");
    EXPECT_EQ(paths.settingsFile, "/opt/qel/option.ini");
    EXPECT_EQ(paths.traceFile, "/opt/qel/qel.dbg");
    EXPECT_EQ(paths.scriptFile, "/opt/qel/qel.avs");
}

// Each case sets or unsets the two XDG variables and expects the settings file in the config
// folder and the trace and script files in the state folder. HOME gives the fallbacks .config and
// .local/state below it.
TEST(AppPaths, OtherwiseTheUserFoldersHoldThem) {
    TestFolder folder;
    const std::string home = folder / "home";
    const std::string config = folder / "config";
    const std::string state = folder / "state";
    // One and two trailing separators, which the expected folders show are joined without
    // doubling: state + "//" must still give state + "/qel-audio-converter/".
    const std::string configSlash = config + "/";
    const std::string stateSlashes = state + "//";
    // configHome and stateHome point into the strings above, which live until the end of the test,
    // so the pointers stay valid through the loop.
    const struct {
        const char* what;
        const char* configHome; // null: unset
        const char* stateHome;  // null: unset
        std::string configFolder;
        std::string stateFolder;
    } cases[] = {
        {"both unset", nullptr, nullptr, home + "/.config/qel-audio-converter/",
         home + "/.local/state/qel-audio-converter/"},
        {"both set", config.c_str(), state.c_str(), config + "/qel-audio-converter/",
         state + "/qel-audio-converter/"},
        {"set with a trailing separator", configSlash.c_str(), stateSlashes.c_str(),
         config + "/qel-audio-converter/", state + "/qel-audio-converter/"},
        {"empty counts as unset", "", "", home + "/.config/qel-audio-converter/",
         home + "/.local/state/qel-audio-converter/"},
        {"relative counts as unset", "rel/config", "./state",
         home + "/.config/qel-audio-converter/", home + "/.local/state/qel-audio-converter/"},
        {"only the state folder set", nullptr, state.c_str(),
         home + "/.config/qel-audio-converter/", state + "/qel-audio-converter/"},
    };
    // Run from a folder of its own, so that a relative folder would show (and stay private).
    fs::create_directories(folder.Path() / "cwd");
    // The working folder is changed so that a relative XDG value, were it used, would create
    // folders inside cwd, where the check at the end of each case finds them.
    const fs::path oldCwd = fs::current_path();
    fs::current_path(folder.Path() / "cwd");
    for (const auto& c : cases) {
        // The folders are removed before every case, so each case shows on its own that the
        // missing folders are created and with which mode.
        fs::remove_all(home);
        fs::remove_all(config);
        fs::remove_all(state);
        // A ScopedEnvironment is made anew for each case, so the variables of one case are not
        // carried into the next.
        ScopedEnvironment env;
        env.Set("HOME", home);
        if (c.configHome != nullptr) {
            env.Set("XDG_CONFIG_HOME", c.configHome);
        } else {
            env.Unset("XDG_CONFIG_HOME");
        }
        if (c.stateHome != nullptr) {
            env.Set("XDG_STATE_HOME", c.stateHome);
        } else {
            env.Unset("XDG_STATE_HOME");
        }
        // Passing false makes the application folder count as not writable, which sends the files
        // to the user folders.
        const AppPaths paths = AppPaths::For("/usr/lib/qel/", false);
        EXPECT_EQ(paths.appFolder, "/usr/lib/qel/") << c.what;
        EXPECT_EQ(paths.settingsFile, c.configFolder + "option.ini") << c.what;
        EXPECT_EQ(paths.traceFile, c.stateFolder + "qel.dbg") << c.what;
        EXPECT_EQ(paths.scriptFile, c.stateFolder + "qel.avs") << c.what;
        // Made for the user alone, the missing parents as well.
        EXPECT_EQ(FolderMode(c.configFolder), 0700) << c.what;
        EXPECT_EQ(FolderMode(c.stateFolder), 0700) << c.what;
        // The state folder ends in a separator, so the first parent_path only drops the empty last
        // name. The second reaches the folder that holds qel-audio-converter, for example state
        // itself or home/.local/state, which must also have been made 0700.
        EXPECT_EQ(FolderMode(fs::path(c.stateFolder).parent_path().parent_path().string()), 0700)
            << c.what;
        // An empty cwd shows that the relative values "rel/config" and "./state" were not used as
        // folders.
        EXPECT_TRUE(fs::is_empty(folder.Path() / "cwd")) << c.what;
    }
    fs::current_path(oldCwd);
}

// The config folders exist beforehand, with 0750 on config; afterwards the test expects the same
// mode and the same file text, so nothing existing is recreated or tightened.
TEST(AppPaths, ExistingUserFoldersAreLeftAsTheyAre) {
    TestFolder folder;
    fs::create_directories(folder.Path() / "config" / "qel-audio-converter");
    fs::permissions(folder.Path() / "config",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    folder.Write("config/qel-audio-converter/option.ini", "[Options]\nDIR=/a\n");
    ScopedEnvironment env;
    env.Set("HOME", folder / "home");
    env.Set("XDG_CONFIG_HOME", folder / "config");
    env.Set("XDG_STATE_HOME", folder / "state");
    const AppPaths paths = AppPaths::For("/usr/lib/qel/", false);
    EXPECT_EQ(paths.settingsFile, (folder / "config") + "/qel-audio-converter/option.ini");
    EXPECT_EQ(folder.Read("config/qel-audio-converter/option.ini"), "[Options]\nDIR=/a\n");
    EXPECT_EQ(FolderMode(folder / "config"), 0750);
}

// Each case is judged by what FolderIsWritable returns: a missing folder, a plain file, an empty
// path and /proc/ all count as not writable, with or without a trailing separator.
TEST(AppPaths, WritableIsFoundOutByWriting) {
    TestFolder folder;
    fs::create_directories(folder.Path() / "open");
    fs::create_directories(folder.Path() / "closed");
    const struct {
        const char* what;
        std::string path;
        bool writable;
    } cases[] = {
        {"a private folder", folder / "open", true},
        {"with its trailing separator", folder / "open/", true},
        {"a missing folder", folder / "missing/", false},
        {"a file", folder / "file", false},
        {"no folder at all", "", false},
        {"a folder of the kernel's", "/proc/", false},
    };
    // The file is written after the table because the table only holds its path; the case is
    // checked in the loop below.
    folder.Write("file", "x");
    for (const auto& c : cases) {
        EXPECT_EQ(AppPaths::FolderIsWritable(c.path), c.writable) << c.what;
    }
    // The probe leaves nothing behind.
    EXPECT_TRUE(fs::is_empty(folder.Path() / "open"));

    // A folder whose mode forbids writing, for a user the mode applies to.
    fs::permissions(folder.Path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder.Path() / "closed", fs::perms::owner_read | fs::perms::owner_exec |
                                                  fs::perms::others_read | fs::perms::others_exec);
    const std::string closed = folder / "closed/";
    // The child is started with its second argument true and must find the folder not writable, so
    // the answer comes from the mode rather than from the owner's rights.
    EXPECT_EQ(RunInChild([&] { return !AppPaths::FolderIsWritable(closed); }, true), 0);
}

// A folder counts as installed only when its last name is exactly qel-audio-converter below a
// folder named lib; repeated trailing separators are allowed, while longer names, prefixed names,
// libexec and the empty path are not.
TEST(AppPaths, AnInstalledCopyIsToldByItsLayout) {
    const struct {
        const char* folder;
        bool installed;
    } cases[] = {
        {"/usr/lib/qel-audio-converter/", true},
        {"/usr/local/lib/qel-audio-converter/", true},
        {"/opt/q/lib/qel-audio-converter", true},
        {"/opt/q/lib/qel-audio-converter//", true},
        {"/home/u/qel/build/bin/", false},
        {"/usr/lib/qel-audio-converter-old/", false},
        {"/usr/lib/x-qel-audio-converter/", false},
        {"/usr/libexec/qel-audio-converter/", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppPaths::IsInstalledFolder(c.folder), c.installed) << c.folder;
    }

    // An installed copy that the user can write (as the administrator can) still keeps nothing
    // beside itself; a copy in a build folder does.
    TestFolder folder;
    ScopedEnvironment env;
    env.Set("HOME", folder / "home");
    env.Set("XDG_CONFIG_HOME", folder / "config");
    env.Set("XDG_STATE_HOME", folder / "state");
    // PATH names a folder that does not exist, so no helper program such as xdg-user-dir can be
    // found and the default output folder falls back to HOME.
    env.Set("PATH", folder / "no-programs");
    fs::create_directories(folder.Path() / "home");
    fs::create_directories(folder.Path() / "usr/lib/qel-audio-converter");
    fs::create_directories(folder.Path() / "build/bin");
    const std::string installed = folder / "usr/lib/qel-audio-converter/";
    // The test user can write the installed-looking folder, so the case shows that its layout
    // alone keeps the files out of it.
    ASSERT_TRUE(AppPaths::FolderIsWritable(installed));
    const AppPaths system = AppPaths::ForFolder(installed);
    EXPECT_EQ(system.appFolder, installed);
    for (const std::string& file :
         {system.settingsFile, system.traceFile, system.scriptFile, system.defaultOutputDir}) {
        // A non-zero compare means the path does not start with the installed folder, so no file
        // or output folder lies inside it.
        EXPECT_NE(file.compare(0, installed.size(), installed), 0) << file;
    }
    EXPECT_EQ(system.defaultOutputDir, (folder / "home") + "/");
    EXPECT_TRUE(fs::is_empty(installed));

    const std::string build = folder / "build/bin/";
    const AppPaths beside = AppPaths::ForFolder(build);
    EXPECT_EQ(beside.settingsFile, build + "option.ini");
    EXPECT_EQ(beside.traceFile, build + "qel.dbg");
    // For a folder that is not installed and can be written, the default output folder is that
    // folder itself.
    EXPECT_EQ(beside.defaultOutputDir, build);
}

// A stub xdg-user-dir is placed on PATH for each case; when the folder is not writable, its answer
// is used only if it is an absolute, existing folder, and HOME with a separator is used otherwise.
TEST(AppPaths, TheOutputFolderOfAFirstStartIsOneTheUserCanWrite) {
    TestFolder folder;
    const std::string home = folder / "home";
    const std::string music = folder / "home/Musik";
    fs::create_directories(music);
    const struct {
        const char* what;
        std::string helper; // the body of xdg-user-dir; empty: there is none
        bool writable;
        std::string output;
    } cases[] = {
        {"a writable application folder", "echo '" + music + "'", true, "/opt/qel/"},
        {"the music folder the desktop names", "echo '" + music + "'", false, music + "/"},
        {"named with a trailing separator", "echo '" + music + "/'", false, music + "/"},
        {"a music folder that is not there", "echo '/nonexistent/Music'", false, home + "/"},
        {"a relative answer", "echo 'Music'", false, home + "/"},
        {"the helper fails", "exit 1", false, home + "/"},
        {"no helper", "", false, home + "/"},
    };
    for (const auto& c : cases) {
        // The bin folder is made afresh for every case, so a stub from an earlier case cannot
        // answer in the "no helper" case.
        fs::remove_all(folder.Path() / "bin");
        fs::create_directories(folder.Path() / "bin");
        if (!c.helper.empty()) {
            // The stub exits with 2 unless it is asked for MUSIC, so a call with any other name
            // reads as a failing helper.
            folder.Script("bin/xdg-user-dir", "[ \"$1\" = MUSIC ] || exit 2\n" + c.helper + "\n");
        }
        ScopedEnvironment env;
        env.Set("HOME", home);
        env.Set("XDG_CONFIG_HOME", folder / "config");
        env.Set("XDG_STATE_HOME", folder / "state");
        env.Set("PATH", folder / "bin");
        // With a writable application folder the expected output is the application folder,
        // whatever the stub would answer.
        EXPECT_EQ(AppPaths::For("/opt/qel/", c.writable).defaultOutputDir, c.output) << c.what;
    }
}

TEST(AppPaths, AnInstalledCopyFindsItsHelpBelowShare) {
    TestFolder folder;
    // opt/lib lacks a share/qel-audio-converter beside it, and odd/lib/qel-audio-converter2 has
    // one but under a different last name, so neither finds a data folder.
    for (const char* made : {"usr/lib/qel-audio-converter", "usr/share/qel-audio-converter/help",
                             "opt/lib/qel-audio-converter", "build/bin",
                             "odd/lib/qel-audio-converter2", "odd/share/qel-audio-converter"}) {
        fs::create_directories(folder.Path() / made);
    }
    const std::string root = folder.Path().string();
    const struct {
        const char* what;
        std::string appFolder;
        std::string dataFolder; // empty: not an installed copy
    } cases[] = {
        {"installed below a prefix", root + "/usr/lib/qel-audio-converter/",
         root + "/usr/share/qel-audio-converter/"},
        {"a prefix without the data folder", root + "/opt/lib/qel-audio-converter/", ""},
        {"a build folder", root + "/build/bin/", ""},
        {"a folder that only begins with the name", root + "/odd/lib/qel-audio-converter2/", ""},
        {"no folder at all", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppPaths::InstalledDataFolder(c.appFolder), c.dataFolder) << c.what;
        const AppPaths paths = AppPaths::For(c.appFolder, true);
        // The help folder is "help/" below the data folder when there is one and below the
        // application folder otherwise; an empty application folder gives just "help/".
        EXPECT_EQ(paths.helpFolder, (c.dataFolder.empty() ? c.appFolder : c.dataFolder) + "help/")
            << c.what;
    }
}

// ForThisProgram is expected to agree with GetAppFolder, to end in a separator and, because the
// test's own folder can be written, to keep the settings and help beside it.
TEST(AppPaths, ThisProgramsFolderIsTheExecutablesFolder) {
    // The test program is built into a folder of its own build, which can be written.
    const AppPaths paths = AppPaths::ForThisProgram();
    ASSERT_FALSE(paths.appFolder.empty());
    EXPECT_EQ(paths.appFolder, GetAppFolder());
    EXPECT_EQ(paths.appFolder.back(), '/');
    EXPECT_EQ(paths.settingsFile, paths.appFolder + "option.ini");
    EXPECT_EQ(paths.helpFolder, paths.appFolder + "help/");
}

} // namespace
