// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The desktop's helper programs and its default web handler, with the real helpers and handler
// played by scripts in a private folder placed first on PATH.

#include "DefaultWebHandler.h"
#include "HelperProgram.h"
#include "WebAddressOpener.h"

#include "ProcessWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

using Args = std::vector<std::string>;

namespace {

// A private folder, first on PATH and holding the XDG data folders, removed afterwards; the
// environment is put back as it was.
class DesktopFolder : public ::testing::Test {
protected:
    // Each saved entry records whether the variable was set at all, so TearDown can unset an
    // absent one rather than set it empty. PATH is listed first, which the later m_saved[0] relies
    // on.
    void SetUp() override {
        for (const char* name : {"PATH", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            const char* value = std::getenv(name);
            m_saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
        }
        std::string pattern = (fs::temp_directory_path() / "qel-desktop-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, giving a fresh folder for each test. If it fails,
        // gtest skips the test body.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        fs::create_directories(m_folder / "bin");
        fs::create_directories(m_folder / "home" / "applications");
        fs::create_directories(m_folder / "share" / "applications");
        // The private bin comes first, so the scripts shadow real programs of the same name while
        // every other program is still found.
        const std::string path = (m_folder / "bin").string() + ":" + m_saved[0].value;
        setenv("PATH", path.c_str(), 1);
        setenv("XDG_DATA_HOME", (m_folder / "home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (m_folder / "share").c_str(), 1);
    }
    void TearDown() override {
        for (const Saved& saved : m_saved) {
            if (saved.set) {
                setenv(saved.name, saved.value.c_str(), 1);
            } else {
                unsetenv(saved.name);
            }
        }
        std::error_code ignored;
        // Errors are ignored so that a folder which cannot be fully removed never fails a test
        // that already ran.
        fs::remove_all(m_folder, ignored);
    }

    fs::path Write(const fs::path& relative, const std::string& text) {
        const fs::path path = m_folder / relative;
        // Each call truncates the file, so writing the same name again replaces its text. The
        // parent folder must already exist.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A shell script standing in for a program of that name on PATH.
    fs::path Script(const std::string& name, const std::string& body) {
        const fs::path path = Write(fs::path("bin") / name, "#!/bin/sh\n" + body + "\n");
        // Owner execute permission is what lets a PATH lookup run the script.
        fs::permissions(path,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
        return path;
    }
    std::string Read(const fs::path& relative) const {
        std::ifstream file(m_folder / relative, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path m_folder;

private:
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> m_saved;
};

// Polls a condition until it holds or the time is up.
using DesktopEntryTest = DesktopFolder;

// Only Exec inside the [Desktop Entry] group counts, even when another group comes first. The
// second case shows that a leading byte-order mark, CR LF endings and surrounding spaces are all
// dropped. A missing file and a folder both give empty text.
TEST_F(DesktopEntryTest, ReadsTheExecLineOfADesktopEntry) {
    const struct {
        const char* what;
        const char* text;
        const char* exec;
    } cases[] = {
        {"after another group",
         "[Desktop Action new]\nExec=browser --private %u\n\n[Desktop Entry]\n"
         "Name=Browser\nExec=/usr/bin/browser %u\nType=Application\n",
         "/usr/bin/browser %u"},
        {"byte-order mark and CR LF", "\xEF\xBB\xBF[Desktop Entry]\r\n  Exec=b %U  \r\n", "b %U"},
        {"no Exec line", "[Desktop Entry]\nName=Browser\n", ""},
        {"Exec outside the entry", "Exec=b %u\n[Desktop Action x]\nExec=c\n", ""},
    };
    for (const auto& c : cases) {
        const fs::path path = Write("entry.desktop", c.text);
        EXPECT_EQ(DefaultWebHandler::ReadDesktopExec(path.string()), c.exec) << c.what;
    }
    EXPECT_EQ(DefaultWebHandler::ReadDesktopExec((m_folder / "missing.desktop").string()), "");
    EXPECT_EQ(DefaultWebHandler::ReadDesktopExec((m_folder / "home").string()), "");
}

using DefaultWebHandlerTest = DesktopFolder;

TEST_F(DefaultWebHandlerTest, FoundThroughTheXdgHelpersAndTheDataFolders) {
    Write("home/applications/mine.desktop", "[Desktop Entry]\nExec=mine --home %u\n");
    Write("share/applications/web.desktop", "[Desktop Entry]\nExec=/usr/bin/web %u\n");
    Write("share/applications/mine.desktop", "[Desktop Entry]\nExec=mine --system %u\n");
    // A name xdg-settings prints is trimmed and looked for in the data home before the data
    // folders. xdg-mime receives the MIME type as its third argument, and the fourth case shows
    // text/html is tried when only that type has an answer. A name with a slash, or one without a
    // file, gives empty text.
    const struct {
        const char* what;
        const char* settings;
        const char* mime;
        const char* command;
    } cases[] = {
        {"xdg-settings names it", "echo web.desktop", "exit 1", "/usr/bin/web %u"},
        {"the data home comes first", "echo '  mine.desktop  '", "exit 1", "mine --home %u"},
        {"xdg-settings fails, xdg-mime names it", "echo web.desktop; exit 3",
         "[ \"$3\" = x-scheme-handler/http ] && echo web.desktop", "/usr/bin/web %u"},
        {"only the type text/html is known", "exit 1", "[ \"$3\" = text/html ] && echo web.desktop",
         "/usr/bin/web %u"},
        {"a name with a slash", "echo ../applications/web.desktop", "exit 1", ""},
        {"no such desktop file", "echo gone.desktop", "exit 1", ""},
        {"no answer at all", "exit 0", "exit 0", ""},
    };
    for (const auto& c : cases) {
        // Both scripts are rewritten for every case, so no helper from an earlier case can answer.
        Script("xdg-settings", c.settings);
        Script("xdg-mime", c.mime);
        EXPECT_EQ(DefaultWebHandler::Command(), c.command) << c.what;
    }
}

// Both helpers hang the same way, and one 1000 ms bound covers the whole lookup. The first helper
// uses all of it, so the second never starts and the pids file holds one pair.
TEST_F(DefaultWebHandlerTest, AHangingHelperIsEndedWithinItsBound) {
    // Each helper starts a child of its own, notes both process ids and then never answers.
    const std::string hang = "sleep 60 & echo \"$$ $!\" >> '" + (m_folder / "pids").string() +
                             "'\nwait\necho web.desktop";
    Script("xdg-settings", hang);
    Script("xdg-mime", hang);
    Write("share/applications/web.desktop", "[Desktop Entry]\nExec=/usr/bin/web %u\n");

    const int bound = 1000;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DefaultWebHandler::Command(bound), "");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    // The lower limit shows the helper was really waited on for its whole bound rather than given
    // up on early.
    EXPECT_GE(took, bound - 50);
    // Ending and reaping the helpers takes a moment beyond the bound; nothing like a minute.
    EXPECT_LT(took, bound + 3000);

    std::istringstream pids(Read("pids"));
    pid_t helper = 0;
    pid_t sleeper = 0;
    ASSERT_TRUE(pids >> helper >> sleeper) << "the helper never ran";
    // The helper was reaped here; what it started was ended with it (a zombie of that one
    // belongs to whoever adopted it).
    EXPECT_EQ(ProcessState(helper), '\0');
    // The sleeper is not a child of this process, so its end is polled for up to 5 s, and a zombie
    // counts as ended.
    EXPECT_TRUE(
        Eventually([&] { return ProcessState(sleeper) == '\0' || ProcessState(sleeper) == 'Z'; },
                   std::chrono::seconds(5)));
    EXPECT_FALSE(pids >> helper) << "the second helper ran after the time was up";
}

using HelperProgramTest = DesktopFolder;

TEST_F(HelperProgramTest, TheFallbackLeavesNoZombie) {
    // The script's name holds a space, and it writes its argument count followed by each argument
    // on its own line. The args file therefore shows exactly how the command and address were
    // split.
    Script("fake browser", "printf '%s\\n' \"$#\" \"$@\" > '" + (m_folder / "args").string() + "'");
    const std::string address = "https://qel.example/a b?c=\"d\"&e='f'";
    pid_t pid = 0;
    WebAddressOpener::OpenSteps steps = WebAddressOpener::DesktopSteps();
    // Failing the default launcher forces the handler-command fallback. The address, with its
    // spaces and both kinds of quote, must still arrive as one argument.
    steps.launchDefault = [](const std::string&) { return false; };
    steps.readHandlerCommand = [] { return std::string("'fake browser' --new-window %u"); };
    steps.startCommand = [&](const Args& argv) {
        // Maps StartDetached's success or failure onto the opener's result codes; the open is
        // expected to return 42 here.
        return HelperProgram::StartDetached(argv, &pid) ? WebAddressOpener::kOpened
                                                        : WebAddressOpener::kCannotStart;
    };
    EXPECT_EQ(WebAddressOpener::OpenAddressWith(address, steps), 42);
    ASSERT_GT(pid, 0);
    // Nobody here waits for it: it must be reaped all the same, not linger as a zombie.
    EXPECT_TRUE(Eventually([&] { return ProcessState(pid) == '\0'; }, std::chrono::seconds(10)))
        << "state " << ProcessState(pid);
    EXPECT_EQ(Read("args"), "2\n--new-window\n" + address + "\n");
}

TEST_F(HelperProgramTest, AProgramThatCannotStart) {
    // Written with Write instead of Script, so the file has no execute permission.
    Write("bin/not-executable", "#!/bin/sh\n");
    // An empty argv, a missing absolute path, a name not on PATH, a file that is not executable
    // and an empty name must each fail and leave pid at 0.
    const Args cases[] = {
        {},
        {"/nonexistent/browser", "http://x/"},
        {"qel-no-such-program", "http://x/"},
        {"not-executable", "http://x/"},
        {"", "http://x/"},
    };
    for (const Args& argv : cases) {
        pid_t pid = 0;
        EXPECT_FALSE(HelperProgram::StartDetached(argv, &pid))
            << (argv.empty() ? "(none)" : argv[0]);
        EXPECT_EQ(pid, 0);
    }
}

} // namespace
