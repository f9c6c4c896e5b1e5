// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The settings file: what a start reads from it (or the defaults), what Exit writes into it, and
// that a round trip keeps the folder and everything else in the file.

#include "CSettings.h"
#include "RunInChild.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The application folder handed to LoadSettings; every case whose file gives no usable DIR expects
// it back unchanged as outputDir, trailing slash included.
const std::string kAppFolder = "/opt/qel/";

// Each case removes or rewrites the file, loads it with kAppFolder and checks all four values plus
// ReadScriptOption. The title is Name and Ver joined with no space and trimmed, so "My " and "
// 2.0" give "My2.0"; Windows line ends are dropped before values are read.
TEST(CSettings, StartValuesFromTheFileOrTheDefaults) {
    TestFolder folder;
    const struct {
        const char* what;
        const char* text; // null: no file
        // Expected title, outputDir, autoOpen and autoShutDown, as compared below; when the file
        // sets nothing, the boxes default to on and off.
        SettingsValues values;
        // Expected ReadScriptOption result: 1 when Core is missing, set only in another section,
        // or begins with 1 ("1;on"); 0 for 0, 2 or text.
        int script;
    } cases[] = {
        {"no file", nullptr, {"Qel Audio Converter1.0.0", kAppFolder, true, false}, 1},
        {"other sections only",
         "[Other]\nName=N\nDIR=/d\nAutoOpen=0\nCore=0\n",
         {"Qel Audio Converter1.0.0", kAppFolder, true, false},
         1},
        {"all keys",
         "[Options]\nName=My \nVer= 2.0\nDIR=/srv/out/\nAutoOpen=0\nAutoShutDown=0\n"
         "Core=1\n",
         {"My2.0", "/srv/out/", false, false},
         1},
        {"Core 0", "[Options]\nCore=0\n", {"Qel Audio Converter1.0.0", kAppFolder, true, false}, 0},
        {"Core 2", "[Options]\nCore=2\n", {"Qel Audio Converter1.0.0", kAppFolder, true, false}, 0},
        {"Core not a number",
         "[Options]\nCore=yes\n",
         {"Qel Audio Converter1.0.0", kAppFolder, true, false},
         0},
        {"Core 1 with more after it",
         "[Options]\nCore=1;on\n",
         {"Qel Audio Converter1.0.0", kAppFolder, true, false},
         1},
        {"an empty DIR is the application folder",
         "[Options]\nDIR=\n",
         {"Qel Audio Converter1.0.0", kAppFolder, true, false},
         1},
        {"only the shutdown box off",
         "[Options]\nAutoShutDown=0\n",
         {"Qel Audio Converter1.0.0", kAppFolder, true, false},
         1},
        {"Windows file",
         "[Options]\r\nDIR=D:\\music\\\r\nAutoOpen=1\r\n",
         {"Qel Audio Converter1.0.0", "D:\\music\\", true, false},
         1},
        {"a stored 1 ticks the shutdown box",
         "[Options]\nAutoShutDown=1\n",
         {"Qel Audio Converter1.0.0", kAppFolder, true, true},
         1},
        {"a folder in UTF-8 is kept as it is",
         "[Options]\nDIR=/home/j\xc3\xbcrgen/M\xc3\xbcsik/\n",
         {"Qel Audio Converter1.0.0", "/home/j\xc3\xbcrgen/M\xc3\xbcsik/", true, false},
         1},
        {"a folder in another encoding is no folder",
         "[Options]\nDIR=/home/j\xfcrgen/\n",
         {"Qel Audio Converter1.0.0", kAppFolder, true, false},
         1},
        {"a folder cut inside a character",
         "[Options]\nDIR=/m\xc3\n",
         {"Qel Audio Converter1.0.0", kAppFolder, true, false},
         1},
        {"an overlong slash",
         "[Options]\nDIR=/a\xc0\xaf\n",
         {"Qel Audio Converter1.0.0", kAppFolder, true, false},
         1},
        {"a surrogate half",
         "[Options]\nDIR=/a\xed\xa0\x80/\n",
         {"Qel Audio Converter1.0.0", kAppFolder, true, false},
         1},
        {"empty name and version", "[Options]\nName=\nVer=\n", {"", kAppFolder, true, false}, 1},
    };
    // All cases share one path, so the previous case's file is removed first; otherwise a "no
    // file" case would read it.
    for (const auto& c : cases) {
        const std::string path = folder / CSettings::kFileName;
        fs::remove(path);
        if (c.text != nullptr) {
            folder.Write(CSettings::kFileName, c.text);
        }
        const CSettings settings(path);
        const SettingsValues values = settings.LoadSettings(kAppFolder);
        EXPECT_EQ(values.title, c.values.title) << c.what;
        EXPECT_EQ(values.outputDir, c.values.outputDir) << c.what;
        EXPECT_EQ(values.autoOpen, c.values.autoOpen) << c.what;
        EXPECT_EQ(values.autoShutDown, c.values.autoShutDown) << c.what;
        EXPECT_EQ(settings.ReadScriptOption(), c.script) << c.what;
    }
}

// Name and Ver of 200 characters each join to 400, and the title keeps only the first 254. The
// folder below, 301 characters, must come back whole.
TEST(CSettings, NameAndVersionAreCutTheFolderIsNot) {
    TestFolder folder;
    const std::string name(200, 'N');
    // 5 + 295 + 1 = 301 characters.
    const std::string dir = "/srv/" + std::string(295, 'd') + "/";
    folder.Write(CSettings::kFileName,
                 "[Options]\nName=" + name + "\nVer=" + name + "\nDIR=" + dir + "\n");
    const SettingsValues values = CSettings(folder / CSettings::kFileName).LoadSettings(kAppFolder);
    EXPECT_EQ(values.title, std::string(254, 'N'));
    EXPECT_EQ(values.outputDir, dir);
}

// SaveSettings sets AutoOpen, AutoShutDown and DIR under [Options]. A new file gets them in that
// order. In an existing file a present key is replaced where it stands and a missing one follows
// the section's last key. Line ends, comments, other keys and other sections stay as they were.
// Each written file is then loaded again to check the round trip.
TEST(CSettings, ExitWritesTheBoxesAndTheFolder) {
    TestFolder folder;
    // 5 + 294 + 1 = 300 characters, longer than the 254 kept of a title, written whole.
    const std::string long300 = "/srv/" + std::string(294, 'x') + "/";
    const struct {
        const char* what;
        const char* before; // null: no file
        bool autoOpen;
        bool autoShutDown;
        std::string dir;
        std::string after;
    } cases[] = {
        {"both boxes off, no file", nullptr, false, false, "/home/u/Music/",
         "[Options]\nAutoOpen=0\nAutoShutDown=0\nDIR=/home/u/Music/\n"},
        {"both boxes on", "[Options]\nAutoOpen=0\nAutoShutDown=0\nDIR=/a/\n", true, true, "/b/",
         "[Options]\nAutoOpen=1\nAutoShutDown=1\nDIR=/b/\n"},
        {"a folder of 300 characters", nullptr, true, false, long300,
         "[Options]\nAutoOpen=1\nAutoShutDown=0\nDIR=" + long300 + "\n"},
        {"a Windows file keeps everything else",
         "; settings\r\n[Options]\r\nName=Qel\r\nVer=9\r\nCore=0\r\nDIR=D:\\music\\\r\n"
         "AutoOpen=1\r\n\r\n[Window]\r\nX=10\r\n",
         false, true, "/srv/music/",
         "; settings\r\n[Options]\r\nName=Qel\r\nVer=9\r\nCore=0\r\nDIR=/srv/music/\r\n"
         "AutoOpen=0\r\nAutoShutDown=1\r\n\r\n[Window]\r\nX=10\r\n"},
    };
    for (const auto& c : cases) {
        const std::string path = folder / CSettings::kFileName;
        fs::remove(path);
        if (c.before != nullptr) {
            folder.Write(CSettings::kFileName, c.before);
        }
        // The first CSettings only writes; a second one on the same path reads what reached the
        // file.
        CSettings settings(path);
        EXPECT_TRUE(settings.SaveSettings(c.autoOpen, c.autoShutDown, c.dir)) << c.what;
        EXPECT_EQ(folder.Read(CSettings::kFileName), c.after) << c.what;

        const SettingsValues values = CSettings(path).LoadSettings(kAppFolder);
        EXPECT_EQ(values.outputDir, c.dir) << c.what;
        EXPECT_EQ(values.autoOpen, c.autoOpen) << c.what;
        EXPECT_EQ(values.autoShutDown, c.autoShutDown) << c.what;
    }
}

// An empty folder is stored as an empty DIR, and loading turns that into whichever application
// folder the caller passes.
TEST(CSettings, AnEmptyFolderComesBackAsTheApplicationFolder) {
    TestFolder folder;
    CSettings settings(folder / CSettings::kFileName);
    EXPECT_TRUE(settings.SaveSettings(true, true, ""));
    EXPECT_EQ(folder.Read(CSettings::kFileName), "[Options]\nAutoOpen=1\nAutoShutDown=1\nDIR=\n");
    const SettingsValues values = settings.LoadSettings(kAppFolder);
    EXPECT_EQ(values.outputDir, kAppFolder);
    // Written back on the next Exit, the application folder is kept from then on.
    EXPECT_TRUE(settings.SaveSettings(values.autoOpen, values.autoShutDown, values.outputDir));
    EXPECT_EQ(settings.LoadSettings("/elsewhere/").outputDir, kAppFolder);
}

// A folder with a newline would add a Core=0 line. SaveSettings refuses it, and afterwards DIR
// still reads /a/ and Core, still absent, reads 1.
TEST(CSettings, AFolderNameThatWouldAddLinesIsNotSaved) {
    TestFolder folder;
    const std::string before = "[Options]\nAutoOpen=1\nAutoShutDown=1\nDIR=/a/\n";
    folder.Write(CSettings::kFileName, before);
    CSettings settings(folder / CSettings::kFileName);
    EXPECT_FALSE(settings.SaveSettings(true, true, "/tmp/x\nCore=0"));
    EXPECT_EQ(settings.LoadSettings(kAppFolder).outputDir, "/a/");
    EXPECT_EQ(settings.ReadScriptOption(), 1);
}

// The "ro" folder and its file are made read-only, so the save cannot write the file or create
// anything beside it. Afterwards the content must be byte for byte the same and "ro" must hold no
// other entry.
TEST(CSettings, AnUnwritableFolderKeepsTheOldFile) {
    TestFolder folder;
    const std::string before = "[Options]\r\nAutoOpen=1\r\nAutoShutDown=1\r\nDIR=D:\\music\\\r\n";
    folder.Write("ro/option.ini", before);
    const auto readable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // Only the top test folder keeps owner write permission; "ro" below it loses its write bit.
    fs::permissions(folder.Path(), readable | fs::perms::owner_write);
    fs::permissions(folder.Path() / "ro" / "option.ini",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder.Path() / "ro", readable);
    const std::string path = folder / "ro/option.ini";
    // The save and reload run in a child process. The lambda returns true only if the save failed
    // and the old Windows folder still loads, and the test expects the child's result to be 0.
    const int result = RunInChild(
        [&] {
            CSettings settings(path);
            // Exit goes on quietly; nothing was written.
            return !settings.SaveSettings(false, false, "/srv/new/") &&
                   settings.LoadSettings(kAppFolder).outputDir == "D:\\music\\";
        },
        true);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(folder.Read("ro/option.ini"), before);
    // A temporary or backup file left in "ro" would show up here as a second entry.
    EXPECT_EQ(folder.Entries("ro"), std::vector<std::string>{"option.ini"});
}

} // namespace
