// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// How an address is opened with the desktop's web handler: the open steps with replaced outside
// actions, the handler's command line, desktop entries, and the real helpers and handler played
// by scripts in a private folder placed first on PATH.

#include "DesktopWebHandler.h"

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

// The handler command is cut just before its placeholder, including an opening quote directly
// before it, and whatever follows is dropped. %1, %u and %U all count, and a command with no
// placeholder stays whole. Building then adds a space and the address, so the kept trailing space
// gives two spaces before it.
TEST(DesktopWebHandler, HandlerCommandIsCutAtThePlaceholder) {
    const struct {
        const char* command;
        const char* cut;
    } cases[] = {
        {"\"C:\\Program Files\\Browser\\b.exe\" \"%1\"", "\"C:\\Program Files\\Browser\\b.exe\" "},
        {"browser.exe -nohome %1", "browser.exe -nohome "},
        {"\"b.exe\" -url \"%1\" -new", "\"b.exe\" -url "},
        {"firefox-esr %u", "firefox-esr "},
        {"\"/opt/web browser/run\" \"%U\"", "\"/opt/web browser/run\" "},
        {"browser", "browser"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopWebHandler::CutHandlerCommand(c.command), c.cut) << c.command;
    }
    EXPECT_EQ(DesktopWebHandler::BuildHandlerCommand("\"C:\\b.exe\" \"%1\"", "http://qel.example/"),
              "\"C:\\b.exe\"  http://qel.example/");
}

// Double quotes group words, and a backslash outside quotes escapes the next character. The fourth
// case shows that single quotes drop a backslash inside them. Quoted and bare parts join into one
// word: the C text "a\\\\\"b\" c" is the a, an escaped backslash, a closing quote, then b and an
// unclosed quote that runs to the end, giving one word. A trailing backslash vanishes, an empty
// quoted pair stays an empty argument, and blank text gives no arguments.
TEST(DesktopWebHandler, CommandLinesSplitTheUnixWay) {
    const struct {
        const char* command;
        Args args;
    } cases[] = {
        {"a b", {"a", "b"}},
        {"\"x y\" z", {"x y", "z"}},
        {"a\\ b", {"a b"}},
        {"'a\\b' c", {"ab", "c"}},
        {"\"a\\\\\"b\" c", {"a\\b c"}},
        {"a\"b c\"d", {"ab cd"}},
        {"a'b\"c'd", {"ab\"cd"}},
        {"  a\t\tb  ", {"a", "b"}},
        {"\"/opt/my browser/b\" ", {"/opt/my browser/b"}},
        {"a\\", {"a"}},
        {"\"unterminated x", {"unterminated x"}},
        {"x \"\" y", {"x", "", "y"}},
        {"   ", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopWebHandler::SplitCommandLine(c.command), c.args) << c.command;
    }
}

// The placeholder word, quotes included, becomes exactly one argument holding the address. Spaces,
// quotes, $( ) and backticks in the address pass through as plain text. A command that is only the
// placeholder makes the address argv[0].
TEST(DesktopWebHandler, AddressStaysOneArgument) {
    const struct {
        const char* command;
        const char* address;
        Args argv;
    } cases[] = {
        {"\"/opt/my browser/b\" \"%1\"",
         "http://x/?a=1 b\"c",
         {"/opt/my browser/b", "http://x/?a=1 b\"c"}},
        {"browser --new %u",
         "http://x/'a' $(b) `c`;d",
         {"browser", "--new", "http://x/'a' $(b) `c`;d"}},
        {"%u", "http://x/", {"http://x/"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopWebHandler::HandlerArguments(c.command, c.address), c.argv) << c.command;
    }
}

// Stands in for the desktop's outside actions. launches decides whether the default launcher
// succeeds, handler is the text the reader returns, and startResult is what starting returns.
// launchCalls and started record what the steps were asked to do.
struct FakeDesktop {
    bool launches = false;
    std::string handler;
    int startResult = 42;
    int launchCalls = 0;
    Args started;

    DesktopWebHandler::OpenSteps Steps() {
        DesktopWebHandler::OpenSteps steps;
        // The lambdas capture this, so the FakeDesktop must outlive the steps it hands out, as it
        // does within each loop pass.
        steps.launchDefault = [this](const std::string&) {
            ++launchCalls;
            return launches;
        };
        steps.readHandlerCommand = [this]() { return handler; };
        steps.startCommand = [this](const Args& argv) {
            started = argv;
            return startResult;
        };
        return steps;
    }
};

// The default launcher is tried exactly once in every case, and when it succeeds nothing is
// started. Otherwise the handler command is split with the address filled in, then started, and
// the start result is returned as is, such as 2 in the last case. An empty handler, or one with no
// program, gives 31 and starts nothing.
TEST(DesktopWebHandler, DefaultHandlerFirstThenTheWebHandler) {
    const std::string address = "https://qel.example/support";
    const struct {
        const char* what;
        bool launches;
        const char* handler;
        int startResult;
        int result;
        Args started;
    } cases[] = {
        {"the default launcher opens it", true, "browser %u", 42, 42, {}},
        {"the web handler's own command",
         false,
         "/usr/bin/web-browser --new-window %u",
         42,
         42,
         {"/usr/bin/web-browser", "--new-window", address}},
        // No web handler known: the desktop's own failure is the result.
        {"no web handler", false, "", 42, 31, {}},
        {"a handler without a program", false, "%u", 42, 31, {}},
        {"the handler cannot start",
         false,
         "/missing/browser %u",
         2,
         2,
         {"/missing/browser", address}},
    };
    for (const auto& c : cases) {
        FakeDesktop desktop;
        desktop.launches = c.launches;
        desktop.handler = c.handler;
        desktop.startResult = c.startResult;
        EXPECT_EQ(DesktopWebHandler::OpenAddressWith(address, desktop.Steps()), c.result) << c.what;
        EXPECT_EQ(desktop.launchCalls, 1) << c.what;
        EXPECT_EQ(desktop.started, c.started) << c.what;
    }
}

// Default-constructed steps count as a failed launch with no handler, which gives 31. Once a
// handler is read, the missing start step gives 2, the same as a start that failed.
TEST(DesktopWebHandler, StepsLeftEmptyCountAsFailed) {
    DesktopWebHandler::OpenSteps none;
    EXPECT_EQ(DesktopWebHandler::OpenAddressWith("http://x/", none), 31);
    none.readHandlerCommand = [] { return std::string("browser %u"); };
    EXPECT_EQ(DesktopWebHandler::OpenAddressWith("http://x/", none), 2);
}

// A private folder, first on PATH and holding the XDG data folders, removed afterwards; the
// environment is put back as it was.
class DesktopFolder : public ::testing::Test {
protected:
    // Remembers PATH and both XDG data variables, set or not, then builds bin, home/applications
    // and share/applications in a new temporary folder and points the variables there. PATH keeps
    // its old entries after the private bin.
    void SetUp() override {
        for (const char* name : {"PATH", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            const char* value = std::getenv(name);
            m_saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
        }
        std::string pattern = (fs::temp_directory_path() / "qel-desktop-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        fs::create_directories(m_folder / "bin");
        fs::create_directories(m_folder / "home" / "applications");
        fs::create_directories(m_folder / "share" / "applications");
        const std::string path = (m_folder / "bin").string() + ":" + m_saved[0].value;
        setenv("PATH", path.c_str(), 1);
        setenv("XDG_DATA_HOME", (m_folder / "home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (m_folder / "share").c_str(), 1);
    }
    // Puts each variable back exactly, unsetting those that were absent, then removes the folder
    // and ignores any error.
    void TearDown() override {
        for (const Saved& saved : m_saved) {
            if (saved.set) {
                setenv(saved.name, saved.value.c_str(), 1);
            } else {
                unsetenv(saved.name);
            }
        }
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // Overwrites the file on each call and returns its full path for the code under test.
    fs::path Write(const fs::path& relative, const std::string& text) {
        const fs::path path = m_folder / relative;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A shell script standing in for a program of that name on PATH.
    fs::path Script(const std::string& name, const std::string& body) {
        // The shebang line lets the system run the body with /bin/sh once execute permission is
        // granted just below.
        const fs::path path = Write(fs::path("bin") / name, "#!/bin/sh\n" + body + "\n");
        fs::permissions(path,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
        return path;
    }
    // Returns the file's whole content as written, for comparing what a helper wrote.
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

// ReadDesktopExec takes Exec only from the [Desktop Entry] group. An Exec in an action group
// before it is skipped, while one before any group, or only in another group, gives empty text.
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
        EXPECT_EQ(DesktopWebHandler::ReadDesktopExec(path.string()), c.exec) << c.what;
    }
    EXPECT_EQ(DesktopWebHandler::ReadDesktopExec((m_folder / "missing.desktop").string()), "");
    EXPECT_EQ(DesktopWebHandler::ReadDesktopExec((m_folder / "home").string()), "");
}

using DefaultWebHandlerTest = DesktopFolder;

// When the same name exists in both the data home and the data folders, the data home copy wins. A
// name xdg-settings prints is trimmed of spaces first. A slash in the name, a name with no file,
// or no answer from either helper all give empty text.
TEST_F(DefaultWebHandlerTest, FoundThroughTheXdgHelpersAndTheDataFolders) {
    Write("home/applications/mine.desktop", "[Desktop Entry]\nExec=mine --home %u\n");
    Write("share/applications/web.desktop", "[Desktop Entry]\nExec=/usr/bin/web %u\n");
    Write("share/applications/mine.desktop", "[Desktop Entry]\nExec=mine --system %u\n");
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
        Script("xdg-settings", c.settings);
        Script("xdg-mime", c.mime);
        EXPECT_EQ(DesktopWebHandler::DefaultWebHandlerCommand(), c.command) << c.what;
    }
}

// The 1000 ms bound covers the whole lookup. The first helper uses all of it and is ended along
// with the child it started, and the second helper is never run.
TEST_F(DefaultWebHandlerTest, AHangingHelperIsEndedWithinItsBound) {
    // Each helper starts a child of its own, notes both process ids and then never answers.
    const std::string hang = "sleep 60 & echo \"$$ $!\" >> '" + (m_folder / "pids").string() +
                             "'\nwait\necho web.desktop";
    Script("xdg-settings", hang);
    Script("xdg-mime", hang);
    Write("share/applications/web.desktop", "[Desktop Entry]\nExec=/usr/bin/web %u\n");

    const int bound = 1000;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DesktopWebHandler::DefaultWebHandlerCommand(bound), "");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    // The lower limit shows the wait really lasted the bound; the upper one leaves room for ending
    // and reaping the helper.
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
    // The sleeper belongs to whichever process adopted it, so only its end can be awaited here,
    // and a zombie counts as ended.
    EXPECT_TRUE(
        Eventually([&] { return ProcessState(sleeper) == '\0' || ProcessState(sleeper) == 'Z'; },
                   std::chrono::seconds(5)));
    EXPECT_FALSE(pids >> helper) << "the second helper ran after the time was up";
}

using StartDetachedTest = DesktopFolder;

TEST_F(StartDetachedTest, TheFallbackLeavesNoZombie) {
    // printf writes the argument count, then each argument on its own line. The file shows that
    // the quoted script name and the address produced exactly two arguments after the program.
    Script("fake browser", "printf '%s\\n' \"$#\" \"$@\" > '" + (m_folder / "args").string() + "'");
    const std::string address = "https://qel.example/a b?c=\"d\"&e='f'";
    pid_t pid = 0;
    DesktopWebHandler::OpenSteps steps = DesktopWebHandler::DesktopSteps();
    // Failing the default launcher sends the open down the handler-command path to StartDetached.
    steps.launchDefault = [](const std::string&) { return false; };
    steps.readHandlerCommand = [] { return std::string("'fake browser' --new-window %u"); };
    steps.startCommand = [&](const Args& argv) {
        return DesktopWebHandler::StartDetached(argv, &pid);
    };
    // StartDetached's success result of 42 comes back unchanged from OpenAddressWith.
    EXPECT_EQ(DesktopWebHandler::OpenAddressWith(address, steps), 42);
    ASSERT_GT(pid, 0);
    // Nobody here waits for it: it must be reaped all the same, not linger as a zombie.
    EXPECT_TRUE(Eventually([&] { return ProcessState(pid) == '\0'; }, std::chrono::seconds(10)))
        << "state " << ProcessState(pid);
    EXPECT_EQ(Read("args"), "2\n--new-window\n" + address + "\n");
}

TEST_F(StartDetachedTest, AProgramThatCannotStart) {
    // Plain Write leaves this file without execute permission, so starting it must fail.
    Write("bin/not-executable", "#!/bin/sh\n");
    const Args cases[] = {
        {},
        {"/nonexistent/browser", "http://x/"},
        {"qel-no-such-program", "http://x/"},
        {"not-executable", "http://x/"},
        {"", "http://x/"},
    };
    // Every case must return 2 and leave pid untouched at 0.
    for (const Args& argv : cases) {
        pid_t pid = 0;
        EXPECT_EQ(DesktopWebHandler::StartDetached(argv, &pid), 2)
            << (argv.empty() ? "(none)" : argv[0]);
        EXPECT_EQ(pid, 0);
    }
}

} // namespace
