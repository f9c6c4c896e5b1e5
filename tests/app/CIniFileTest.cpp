// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The INI file: reading values with the classic defaults, cuts and blanks; writing one key while
// every other line stays as it was; a file that cannot be written stays whole.

#include "CIniFile.h"
#include "RunInChild.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The file uses CR LF, has a comment line and blank lines, and holds DIR in two sections, with
// Options in the middle, so the tests can see which section a read or write touches and that every
// other line is kept byte for byte.
const std::string kWindowsFile = "; written on Windows\r\n"
                                 "[Other]\r\n"
                                 "DIR=C:\\elsewhere\\\r\n"
                                 "\r\n"
                                 "[Options]\r\n"
                                 "Name=Qel\r\n"
                                 "DIR=D:\\music\\\r\n"
                                 "AutoOpen=0\r\n"
                                 "\r\n"
                                 "[Last]\r\n"
                                 "Key=Value\r\n";

// Each case gives a file in which the asked-for key is absent or does not count, so all three
// getters must return the caller's default.
TEST(CIniFile, MissingFileSectionOrKeyGiveTheDefault) {
    TestFolder folder;
    const struct {
        const char* what;
        const char* text; // null: no file at all
        const char* section;
        const char* key;
    } cases[] = {
        {"no file", nullptr, "Options", "DIR"},
        {"empty file", "", "Options", "DIR"},
        {"no such section", "[Other]\nDIR=x\n", "Options", "DIR"},
        {"no such key", "[Options]\nName=x\n", "Options", "DIR"},
        {"the key is in another section", "[Options]\nName=x\n[Other]\nDIR=x\n", "Options", "DIR"},
        {"the key is before any section", "DIR=x\n[Options]\n", "Options", "DIR"},
        {"a commented-out key", "[Options]\n;DIR=x\n", "Options", "DIR"},
        {"a name without a value", "[Options]\nDIR\n", "Options", "DIR"},
        {"only the first section of a name counts", "[Options]\nName=x\n[Options]\nDIR=x\n",
         "Options", "DIR"},
        {"a section line without its bracket", "[Options\nDIR=x\n", "Options", "DIR"},
    };
    // The file is removed before each case and written only when the case has text, so "no file"
    // really finds none.
    for (const auto& c : cases) {
        const std::string path = folder / "option.ini";
        fs::remove(path);
        if (c.text != nullptr) {
            folder.Write("option.ini", c.text);
        }
        // A const object is enough for reading, so the getters are callable without changing the
        // object.
        const CIniFile ini(path);
        EXPECT_EQ(ini.GetString(c.section, c.key, "fallback"), "fallback") << c.what;
        EXPECT_EQ(ini.GetLongString(c.section, c.key, "fallback"), "fallback") << c.what;
        EXPECT_EQ(ini.GetInt(c.section, c.key, -7), -7) << c.what;
    }
    // A folder in the file's place reads like a missing file.
    EXPECT_EQ(CIniFile(folder.Path().string()).GetString("Options", "DIR", "fallback"), "fallback");
}

// Values come back unchanged: CR LF and blanks around names and values are stripped, names match
// without regard to case, and only the first '=' separates name from value.
TEST(CIniFile, ValuesReadByteForByte) {
    TestFolder folder;
    const struct {
        const char* what;
        std::string text;
        const char* section;
        const char* key;
        std::string value;
    } cases[] = {
        {"Windows path, CR LF", kWindowsFile, "Options", "DIR", "D:\\music\\"},
        {"the section's own key, not another's", kWindowsFile, "Other", "DIR", "C:\\elsewhere\\"},
        {"last line without its end", "[Options]\nDIR=/srv/out", "Options", "DIR", "/srv/out"},
        {"blanks around names and value", "  [ Options ]  \n\t DIR \t=  /a b  \r\n", "Options",
         "DIR", "/a b"},
        {"names without regard to case", "[OPTIONS]\ndir=/x\n", "options", "Dir", "/x"},
        {"an equals sign in the value", "[Options]\nDIR=/a=b\n", "Options", "DIR", "/a=b"},
        {"quotes, percent signs and backslashes stay", "[Options]\nName=\"Q\" %s \\n\n", "Options",
         "Name", "\"Q\" %s \\n"},
        {"an empty value is a value", "[Options]\nDIR=\n", "Options", "DIR", ""},
        {"the first of two keys", "[Options]\nDIR=/first\nDIR=/second\n", "Options", "DIR",
         "/first"},
        {"UTF-8 mark and text", "\xEF\xBB\xBF[Options]\nName=Qel \xC3\xA9t\xC3\xA9\n", "Options",
         "Name", "Qel \xC3\xA9t\xC3\xA9"},
        {"end-of-file mark of old editors", "[Options]\r\nDIR=D:\\\r\n\x1a", "Options", "DIR",
         "D:\\"},
    };
    // Both getters must agree for values of 127 bytes or fewer; the cut for longer ones is tested
    // separately.
    for (const auto& c : cases) {
        folder.Write("option.ini", c.text);
        const CIniFile ini(folder / "option.ini");
        EXPECT_EQ(ini.GetString(c.section, c.key, "fallback"), c.value) << c.what;
        EXPECT_EQ(ini.GetLongString(c.section, c.key, "fallback"), c.value) << c.what;
    }
}

// GetString keeps at most 127 bytes and never ends inside a multi-byte character, while
// GetLongString returns the whole value.
TEST(CIniFile, TextIsCutTo127CharactersUnlessReadWhole) {
    TestFolder folder;
    const std::string e = "\xC3\xA9"; // two bytes
    const struct {
        const char* what;
        std::string value;
        std::string cut;
    } cases[] = {
        {"127 stay", std::string(127, 'a'), std::string(127, 'a')},
        {"128 lose one", std::string(128, 'a'), std::string(127, 'a')},
        {"300 keep 127", std::string(300, 'b'), std::string(127, 'b')},
        {"a character the cut would split is left out", std::string(126, 'a') + e + "z",
         std::string(126, 'a')},
        {"a character ending at the cut stays", std::string(125, 'a') + e + "z",
         std::string(125, 'a') + e},
    };
    for (const auto& c : cases) {
        folder.Write("option.ini", "[Options]\r\nName=" + c.value + "\r\n");
        const CIniFile ini(folder / "option.ini");
        EXPECT_EQ(ini.GetString("Options", "Name", ""), c.cut) << c.what;
        EXPECT_EQ(ini.GetLongString("Options", "Name", ""), c.value) << c.what;
    }
}

// GetInt reads an optional sign and then decimal digits up to the first other character: "12abc"
// is 12, "0x10" stops at the x and gives 0, "3.9" gives 3. A value with no digits gives 0, and an
// empty value gives the default.
TEST(CIniFile, IntegersAreTheLeadingNumber) {
    TestFolder folder;
    const struct {
        const char* value;
        int number;
    } cases[] = {
        {"1", 1},
        {"0", 0},
        {"12abc", 12},
        {"abc", 0},
        {"-5", -5},
        {"+7", 7},
        {"0x10", 0},
        {"3.9", 3},
        {"1 2", 1},
        {"-", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MIN},
        {"4294967297", 1},
        {"", 99}, // an empty value reads as missing
    };
    for (const auto& c : cases) {
        folder.Write("option.ini", std::string("[Options]\nCore=") + c.value + "\n");
        EXPECT_EQ(CIniFile(folder / "option.ini").GetInt("Options", "Core", 99), c.number)
            << c.value;
    }
}

// WriteString changes only the key's line or adds one. Line ends follow the file, a section is
// found without regard to case, a new key goes after the last key of its section, and a new
// section is appended after a blank line.
TEST(CIniFile, WritingAKeyKeepsEveryOtherLine) {
    TestFolder folder;
    const struct {
        const char* what;
        const char* before; // null: no file
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    } cases[] = {
        {"a new file", nullptr, "Options", "DIR", "/out", "[Options]\nDIR=/out\n"},
        {"an empty file", "", "Options", "AutoOpen", "0", "[Options]\nAutoOpen=0\n"},
        {"a Windows file keeps CR LF and the rest", kWindowsFile.c_str(), "Options", "DIR",
         "/srv/music/",
         "; written on Windows\r\n[Other]\r\nDIR=C:\\elsewhere\\\r\n\r\n[Options]\r\nName=Qel\r\n"
         "DIR=/srv/music/\r\nAutoOpen=0\r\n\r\n[Last]\r\nKey=Value\r\n"},
        {"a new key goes to the end of its section", kWindowsFile.c_str(), "options",
         "AutoShutDown", "1",
         "; written on Windows\r\n[Other]\r\nDIR=C:\\elsewhere\\\r\n\r\n[Options]\r\nName=Qel\r\n"
         "DIR=D:\\music\\\r\nAutoOpen=0\r\nAutoShutDown=1\r\n\r\n[Last]\r\nKey=Value\r\n"},
        {"a new section goes to the end", "; mine\n[Other]\nx=1\n", "Options", "DIR", "/o",
         "; mine\n[Other]\nx=1\n\n[Options]\nDIR=/o\n"},
        {"a last line without its end gets one", "[Other]\nx=1", "Options", "DIR", "/o",
         "[Other]\nx=1\n\n[Options]\nDIR=/o\n"},
        {"a key in a last section without a line end", "[Options]\nName=x", "Options", "DIR", "/o",
         "[Options]\nName=x\nDIR=/o\n"},
        {"the key's line keeps its name and spacing", "[Options]\n  dir = /old  \n", "Options",
         "DIR", "/new", "[Options]\n  dir = /new\n"},
        {"only the first of two keys", "[Options]\nDIR=/a\nDIR=/b\n", "Options", "DIR", "/c",
         "[Options]\nDIR=/c\nDIR=/b\n"},
        {"an empty value", "[Options]\nDIR=/a\n", "Options", "DIR", "", "[Options]\nDIR=\n"},
        {"the UTF-8 mark stays", "\xEF\xBB\xBF[Options]\nDIR=/a\n", "Options", "DIR", "/b",
         "\xEF\xBB\xBF[Options]\nDIR=/b\n"},
        {"a value with blanks, quotes and backslashes", "[Options]\n", "Options", "DIR",
         "D:\\my \"music\"\\", "[Options]\nDIR=D:\\my \"music\"\\\n"},
    };
    for (const auto& c : cases) {
        const std::string path = folder / "option.ini";
        fs::remove(path);
        if (c.before != nullptr) {
            folder.Write("option.ini", c.before);
        }
        CIniFile ini(path);
        EXPECT_TRUE(ini.WriteString(c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(folder.Read("option.ini"), c.after) << c.what;
        // The same object that wrote must read the new value back, so a write updates what the
        // object reads and not only the file.
        EXPECT_EQ(ini.GetLongString(c.section, c.key, "fallback"), c.value) << c.what;
        // Only option.ini may be left in the folder, so no temporary or backup file remains after
        // a write.
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"option.ini"}) << c.what;
    }
}

// A write is refused, and the file left as it was, when the section, key or value would add, split
// or fake a line, or when the key is blank, holds '=' or looks like a section.
TEST(CIniFile, WhatWouldBreakTheLinesIsNotWritten) {
    TestFolder folder;
    const std::string before = "[Options]\nDIR=/a\n";
    const struct {
        const char* what;
        std::string section;
        std::string key;
        std::string value;
    } cases[] = {
        {"a line end in the value", "Options", "DIR", "/a\nCore=0"},
        {"a carriage return in the value", "Options", "DIR", "/a\rCore=0"},
        {"a null in the value", "Options", "DIR", std::string("/a\0b", 4)},
        {"a line end in the key", "Options", "DIR\nCore", "0"},
        {"a line end in the section", "Options]\n[X", "DIR", "/b"},
        {"an empty key", "Options", "  ", "/b"},
        {"an equals sign in the key", "Options", "A=B", "/b"},
        {"a key like a section", "Options", "[X]", "/b"},
        {"a bracket in the section", "Opt]ions", "DIR", "/b"},
    };
    for (const auto& c : cases) {
        folder.Write("option.ini", before);
        EXPECT_FALSE(CIniFile(folder / "option.ini").WriteString(c.section, c.key, c.value))
            << c.what;
        EXPECT_EQ(folder.Read("option.ini"), before) << c.what;
    }
}

// The write goes through the link to real.ini: the link stays a link, the target gets the new text
// and the target's 0640 mode is kept.
TEST(CIniFile, ModeIsKeptAndALinkIsWrittenThrough) {
    TestFolder folder;
    folder.Write("real.ini", "[Options]\nDIR=/a\n");
    fs::permissions(folder.Path() / "real.ini",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("real.ini", folder.Path() / "option.ini");

    EXPECT_TRUE(CIniFile(folder / "option.ini").WriteString("Options", "DIR", "/b"));
    EXPECT_TRUE(fs::is_symlink(folder.Path() / "option.ini"));
    EXPECT_EQ(folder.Read("real.ini"), "[Options]\nDIR=/b\n");
    EXPECT_EQ(fs::status(folder.Path() / "real.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A file that cannot be replaced: the write reports it and the old file is there, whole.
TEST(CIniFile, AFailedWriteLeavesTheOldFileWhole) {
    TestFolder folder;
    const std::string before = kWindowsFile;
    const struct {
        const char* what;
        bool unprivileged;
        // prepare runs in the test process before the child starts; limit runs in the child, so a
        // resource limit applies only there.
        std::function<void()> prepare; // in the test, before the child
        std::function<void()> limit;   // in the child, before the write
    } cases[] = {
        {"a folder that cannot be written", true,
         [&] {
             // Readable for anyone (the child may be "nobody"), writable for nobody but root.
             fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_read |
                                                fs::perms::group_exec | fs::perms::others_read |
                                                fs::perms::others_exec);
             // sub is made readable and searchable for all but writable by no one, and option.ini
             // readable by all but writable only by its owner.
             fs::permissions(folder.Path() / "sub",
                             fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec);
             fs::permissions(folder.Path() / "sub" / "option.ini",
                             fs::perms::owner_read | fs::perms::owner_write |
                                 fs::perms::group_read | fs::perms::others_read);
         },
         [] {}},
        {"a full disk (the file size limit stands in for it)", false, [] {},
         [&] {
             // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignoring
             // it makes the write fail with an error instead. The 16-byte limit is far below the
             // size of kWindowsFile.
             signal(SIGXFSZ, SIG_IGN);
             const rlimit small{16, 16};
             setrlimit(RLIMIT_FSIZE, &small);
         }},
    };
    for (const auto& c : cases) {
        // sub is given back its owner rights before every case, because the first case's prepare
        // takes write away from it.
        folder.Write("sub/option.ini", before);
        fs::permissions(folder.Path() / "sub", fs::perms::owner_all);
        c.prepare();
        const std::string path = folder / "sub/option.ini";
        // The lambda returns true only when the child reads the old value and the write reports
        // failure; the result is expected to be 0.
        const int result = RunInChild(
            [&] {
                c.limit();
                CIniFile ini(path);
                // The child can read the file, but writing must fail and say so.
                return ini.GetString("Options", "DIR", "") == "D:\\music\\" &&
                       !ini.WriteString("Options", "DIR", "/srv/new");
            },
            c.unprivileged);
        EXPECT_EQ(result, 0) << c.what;
        // Write is given back to sub so the test can read the file and list the folder.
        fs::permissions(folder.Path() / "sub", fs::perms::owner_all);
        EXPECT_EQ(folder.Read("sub/option.ini"), before) << c.what;
        // The failed write may leave no second file behind in sub.
        EXPECT_EQ(folder.Entries("sub"), std::vector<std::string>{"option.ini"}) << c.what;
    }
}

// A folder in the file's place and a file in a missing folder both make WriteString fail, and the
// folder stays a folder.
TEST(CIniFile, AFileThatCannotBeReadIsNotReplaced) {
    TestFolder folder;
    fs::create_directories(folder.Path() / "option.ini");
    EXPECT_FALSE(CIniFile(folder / "option.ini").WriteString("Options", "DIR", "/b"));
    EXPECT_TRUE(fs::is_directory(folder.Path() / "option.ini"));
    EXPECT_FALSE(CIniFile(folder / "missing/option.ini").WriteString("Options", "DIR", "/b"));

    // A file its user may write but not read, in a folder anyone may write.
    const std::string before = "[Options]\nDIR=/a\nCore=0\n";
    // The folder can be written by anyone, so replacing the file would be possible; only the
    // file's missing read rights should stop the write.
    folder.Write("open/secret.ini", before);
    fs::permissions(folder.Path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder.Path() / "open", fs::perms::all);
    fs::permissions(folder.Path() / "open" / "secret.ini",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
    const std::string path = folder / "open/secret.ini";
    // The unprivileged child cannot read the file, so WriteString must fail rather than write a
    // file that holds only the new key.
    EXPECT_EQ(RunInChild([&] { return !CIniFile(path).WriteString("Options", "DIR", "/b"); }, true),
              0);
    // Read is given back to the owner only after the child has run, so that the test can compare
    // the text.
    fs::permissions(folder.Path() / "open" / "secret.ini", fs::perms::owner_read,
                    fs::perm_options::add);
    EXPECT_EQ(folder.Read("open/secret.ini"), before);
}

} // namespace
