// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The desktop's completion actions, with the bus call and the folder opener played by scripts in
// a private folder. PATH holds only that folder and the system bus address names no bus, so that
// nothing here can reach a real power-off, whatever happens.

#include "DesktopCompletionActions.h"
#include "ScopedEnvironment.h"
#include "TestFolder.h"

#include "ProcessWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Polls a condition until it holds or the time is up.
// One line per argument, after the count: what a fake program was called with.
std::string ArgumentLines(const std::vector<std::string>& args) {
    std::string text = std::to_string(args.size()) + "\n";
    for (const std::string& arg : args) {
        text += arg + "\n";
    }
    return text;
}

const std::vector<std::string> kPowerOff = {
    "call",          "--system",
    "--dest",        "org.freedesktop.login1",
    "--object-path", "/org/freedesktop/login1",
    "--method",      "org.freedesktop.login1.Manager.PowerOff",
    "true"};

// What a bus call to a name nobody owns answers.
const std::string kNoSessionManager =
    "case \"$2\" in --session) echo 'Error: GDBus.Error:org.freedesktop.DBus.Error."
    "ServiceUnknown' >&2; exit 1;; esac\n";

class CompletionActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_folder.Path() / "bin");
        m_env.Set("PATH", m_folder / "bin");
        m_env.Set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (m_folder / "no-bus"));
        m_env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (m_folder / "no-session-bus"));
        m_env.Unset("QEL_NO_POWEROFF");
    }

    // A fake program that notes its process id and its arguments (written whole at once), then
    // does `rest`.
    void Fake(const std::string& name, const std::string& rest) {
        const std::string noted = m_folder / (name + ".args");
        m_folder.Script("bin/" + name,
                        "echo $$ > '" + noted + ".pid'\nprintf '%s\\n' \"$#\" \"$@\" > '" + noted +
                            ".tmp'\n/bin/mv '" + noted + ".tmp' '" + noted + "'\n" + rest);
    }
    bool Called(const std::string& name) const {
        return fs::exists(m_folder.Path() / (name + ".args"));
    }
    std::string Arguments(const std::string& name) const { return m_folder.Read(name + ".args"); }
    pid_t Pid(const std::string& name) const {
        std::istringstream text(m_folder.Read(name + ".args.pid"));
        pid_t pid = 0;
        text >> pid;
        return pid;
    }
    // A fake program that appends its arguments to a log, one call after the other, then does
    // `rest`.
    void LoggingFake(const std::string& name, const std::string& rest) {
        const std::string log = m_folder / (name + ".log");
        m_folder.Script("bin/" + name, "printf '%s\\n' \"$#\" \"$@\" >> '" + log + "'\n" + rest);
    }
    std::string Log(const std::string& name) const {
        return fs::exists(m_folder.Path() / (name + ".log")) ? m_folder.Read(name + ".log") : "";
    }
    void Forget(const std::string& name) {
        fs::remove(m_folder.Path() / (name + ".log"));
        fs::remove(m_folder.Path() / (name + ".args"));
        fs::remove(m_folder.Path() / (name + ".args.pid"));
    }

    TestFolder m_folder;
    ScopedEnvironment m_env;
};

TEST_F(CompletionActionsTest, TheDesktopSessionIsAskedFirstTheLoginManagerOtherwise) {
    const auto sessions = DesktopCompletionActions::SessionShutdownArguments();
    ASSERT_FALSE(sessions.empty());
    EXPECT_EQ(sessions[0],
              (std::vector<std::string>{"call", "--session", "--dest", "org.gnome.SessionManager",
                                        "--object-path", "/org/gnome/SessionManager", "--method",
                                        "org.gnome.SessionManager.RequestShutdown"}));
    for (const auto& request : sessions) {
        ASSERT_GE(request.size(), 2u);
        EXPECT_EQ(request[1], "--session") << "a session manager lives on the session bus";
    }
    // Which session manager answers: its index in the list, -1 for none.
    for (int answering = -1; answering < static_cast<int>(sessions.size()); ++answering) {
        Forget("gdbus");
        std::string expected;
        std::string script;
        for (int i = 0; i < static_cast<int>(sessions.size()); ++i) {
            if (answering >= 0 && i > answering) {
                break;
            }
            expected += ArgumentLines(sessions[static_cast<size_t>(i)]);
            const std::string& dest = sessions[static_cast<size_t>(i)][3];
            script += std::string("[ \"$4\" = '") + dest + "' ] && exit " +
                      (i == answering ? "0" : "1") + "\n";
        }
        if (answering < 0) {
            expected += ArgumentLines(kPowerOff);
        }
        LoggingFake("gdbus", script + "exit 0\n");
        EXPECT_TRUE(DesktopCompletionActions().ShutdownComputer()) << answering;
        EXPECT_EQ(Log("gdbus"), expected) << answering;
    }
    // Neither a session manager nor the login manager: no power-off, and it says so.
    Forget("gdbus");
    LoggingFake("gdbus", "exit 1\n");
    EXPECT_FALSE(DesktopCompletionActions().ShutdownComputer());
    std::string everyone;
    for (const auto& request : sessions) {
        everyone += ArgumentLines(request);
    }
    EXPECT_EQ(Log("gdbus"), everyone + ArgumentLines(kPowerOff));
}

TEST_F(CompletionActionsTest, PowerOffIsAPoliteRequestToTheLoginManager) {
    EXPECT_EQ(DesktopCompletionActions::PowerOffArguments(), kPowerOff);
    const std::string fakePath = m_folder / "bin/gdbus";
    const struct {
        const char* what;
        const char* rest;
        bool usePath; // the default programs, found on PATH; else the fake by its path
        bool result;
    } cases[] = {
        {"the call succeeds", "echo '()'; exit 0", true, true},
        {"the call is refused", "echo 'Error: Access denied' >&2; exit 1", true, false},
        {"the program given by its path", "exit 0", false, true},
        {"killed by a signal", "kill -9 $$", false, false},
    };
    for (const auto& c : cases) {
        Forget("gdbus");
        Fake("gdbus", kNoSessionManager + c.rest);
        DesktopCompletionActions actions =
            c.usePath ? DesktopCompletionActions() : DesktopCompletionActions(fakePath, "xdg-open");
        EXPECT_EQ(actions.ShutdownComputer(), c.result) << c.what;
        ASSERT_TRUE(Called("gdbus")) << c.what;
        EXPECT_EQ(Arguments("gdbus"), ArgumentLines(kPowerOff)) << c.what;
        // Waited for: nothing of it is left.
        EXPECT_EQ(ProcessState(Pid("gdbus")), '\0') << c.what;
    }
}

TEST_F(CompletionActionsTest, NoPowerOffMeansNothingAtAll) {
    Fake("gdbus", "exit 0");
    for (const char* value : {"1", "", "0"}) {
        ScopedEnvironment env;
        env.Set("QEL_NO_POWEROFF", value);
        EXPECT_FALSE(DesktopCompletionActions().ShutdownComputer()) << '"' << value << '"';
        EXPECT_FALSE(
            DesktopCompletionActions(m_folder / "bin/gdbus", "xdg-open").ShutdownComputer())
            << '"' << value << '"';
        EXPECT_FALSE(Called("gdbus")) << '"' << value << '"';
    }
}

TEST_F(CompletionActionsTest, APowerOffProgramThatCannotStart) {
    m_folder.Write("bin/not-executable", "#!/bin/sh\nexit 0\n");
    for (const char* program : {"gdbus", "not-executable", "/nonexistent/gdbus", ""}) {
        EXPECT_FALSE(DesktopCompletionActions(program, "xdg-open").ShutdownComputer()) << program;
    }
}

TEST_F(CompletionActionsTest, ACallThatDoesNotAnswerIsEndedWithinItsBound) {
    // The call starts a child of its own and waits for it, as a bus call waiting for a reply.
    Fake("gdbus", kNoSessionManager + "/bin/sleep 60 &\necho $! > '" + (m_folder / "sleeper.pid") +
                      "'\nwait");
    const int bound = 500;
    DesktopCompletionActions actions("gdbus", "xdg-open", bound);
    const auto start = Clock::now();
    EXPECT_FALSE(actions.ShutdownComputer());
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(took, bound - 50);
    EXPECT_LT(took, bound + 3000);
    ASSERT_TRUE(Called("gdbus"));
    EXPECT_EQ(ProcessState(Pid("gdbus")), '\0');
    std::istringstream text(m_folder.Read("sleeper.pid"));
    pid_t sleeper = 0;
    ASSERT_TRUE(text >> sleeper);
    // Ended with the call; a zombie of it belongs to whoever adopted it.
    EXPECT_TRUE(
        Eventually([&] { return ProcessState(sleeper) == '\0' || ProcessState(sleeper) == 'Z'; },
                   std::chrono::seconds(5)));
}

TEST_F(CompletionActionsTest, TheFolderOpensAsOneArgumentAndLeavesNoZombie) {
    const struct {
        const char* folder;
        const char* argument;
    } cases[] = {
        {"/srv/my music/", "/srv/my music/"},
        {"/a'b\"c $(touch x); `d` *", "/a'b\"c $(touch x); `d` *"},
        {"D:\\music\\", "D:\\music\\"},
        {"--help", "./--help"},
    };
    for (const auto& c : cases) {
        Forget("xdg-open");
        Fake("xdg-open", "exit 0");
        EXPECT_TRUE(DesktopCompletionActions().OpenFolder(c.folder)) << c.folder;
        ASSERT_TRUE(Eventually([&] { return Called("xdg-open"); }, std::chrono::seconds(10)))
            << c.folder;
        EXPECT_EQ(Arguments("xdg-open"), ArgumentLines({c.argument})) << c.folder;
        // Nobody waits for the opener here: it must be reaped all the same.
        const pid_t pid = Pid("xdg-open");
        EXPECT_TRUE(Eventually([&] { return ProcessState(pid) == '\0'; }, std::chrono::seconds(10)))
            << c.folder << " state " << ProcessState(pid);
    }
    EXPECT_FALSE(fs::exists("x"));
}

TEST_F(CompletionActionsTest, AFolderOpenerThatCannotStart) {
    Fake("xdg-open", "exit 0");
    EXPECT_FALSE(DesktopCompletionActions().OpenFolder(""));
    EXPECT_FALSE(Called("xdg-open"));
    fs::remove(m_folder.Path() / "bin/xdg-open");
    EXPECT_FALSE(DesktopCompletionActions().OpenFolder("/srv/music/"));
    EXPECT_FALSE(DesktopCompletionActions("gdbus", "/nonexistent/xdg-open").OpenFolder("/srv/"));
}

} // namespace
