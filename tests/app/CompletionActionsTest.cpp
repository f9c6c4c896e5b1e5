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

class CompletionActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_folder.Path() / "bin");
        m_env.Set("PATH", m_folder / "bin");
        m_env.Set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (m_folder / "no-bus"));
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
    void Forget(const std::string& name) {
        fs::remove(m_folder.Path() / (name + ".args"));
        fs::remove(m_folder.Path() / (name + ".args.pid"));
    }

    TestFolder m_folder;
    ScopedEnvironment m_env;
};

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
        Fake("gdbus", c.rest);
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
    Fake("gdbus", "/bin/sleep 60 &\necho $! > '" + (m_folder / "sleeper.pid") + "'\nwait");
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
