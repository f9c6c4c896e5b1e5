// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// One window for one settings file: real later starts of the program, run as processes of
// their own on the test's display, hand their files to the window that runs and end.

#include "AppPaths.h"
#include "CCheckListCtrl.h"
#include "CConverterApp.h"
#include "CInstanceChannel.h"
#include "EngineTestSupport.h"
#include "ResourceIds.h"
#include "TraceLog.h"
#include "WindowTestSupport.h"

#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

/// The program's settings file, which names its channel: the one the real program uses here.
std::string ProgramSettingsFile() {
    return AppPaths::For(BinFolder(), AppPaths::FolderIsWritable(BinFolder())).settingsFile;
}

/// A start of the real program with arguments, run from `folder`, not waited for.
class ProgramStart {
public:
    ProgramStart(const std::vector<std::string>& arguments, const std::string& folder) {
        std::vector<std::string> words = {BinFolder() + "qel-audio-converter"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ProgramStart() {
        if (Running()) {
            kill(m_pid, SIGTERM);
            WaitForEnd(10000);
        }
    }
    bool Started() const { return m_pid > 0; }
    bool Running() { return Started() && !Ended(); }
    /// Pumps the test's events (the window under test answers the start) until it ends; the
    /// bound only catches a hang (a start under the sanitizers on a loaded machine is slow).
    bool WaitForEnd(long timeoutMs = 90000) {
        return WaitFor([this] { return Ended(); }, timeoutMs);
    }
    int ExitCode() const {
        return m_status >= 0 && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    }
    void Terminate() {
        if (Running()) {
            kill(m_pid, SIGTERM);
        }
    }

private:
    bool Ended() {
        if (m_status >= 0) {
            return true;
        }
        int status = 0;
        if (m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = status;
            return true;
        }
        return m_pid <= 0;
    }

    pid_t m_pid = -1;
    int m_status = -1;
};

/// How many main windows of the program the display shows.
int ProgramWindows() {
    FILE* tree = popen("xwininfo -root -tree 2>/dev/null", "r");
    if (!tree) {
        return -1;
    }
    // A main window's line: 0x... "title": ("qel-audio-converter" "Qel Audio Converter")  WxH+..
    const std::string mainWindow = "(\"qel-audio-converter\" \"Qel Audio Converter\")";
    int count = 0;
    char line[1024];
    while (std::fgets(line, sizeof line, tree)) {
        const char* at = std::strstr(line, mainWindow.c_str());
        int width = 0;
        int height = 0;
        if (at != nullptr && std::sscanf(at + mainWindow.size(), " %dx%d", &width, &height) == 2 &&
            width >= 300 && height >= 300) {
            ++count;
        }
    }
    pclose(tree);
    return count;
}

struct FileState {
    bool exists = false;
    off_t size = 0;
    timespec modified{};
};

FileState StateOf(const std::string& path) {
    FileState state;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        state = {true, info.st_size, info.st_mtim};
    }
    return state;
}

bool Same(const FileState& a, const FileState& b) {
    return a.exists == b.exists && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec;
}

class InstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_runtime = CInstanceChannel::RuntimeFolder();
        ASSERT_FALSE(m_runtime.empty()) << "XDG_RUNTIME_DIR names no folder";
        m_lock = CInstanceChannel::LockPath(ProgramSettingsFile(), m_runtime);
        m_socket = CInstanceChannel::SocketPath(ProgramSettingsFile(), m_runtime);
        ASSERT_FALSE(FileExists(m_lock)) << "another window of this build runs on the display";
    }

    std::string m_runtime;
    std::string m_lock;
    std::string m_socket;
    TempDir m_dir;
};

TEST_F(InstanceChannelTest, ALaterStartHandsItsFilesToTheRunningWindowAndEnds) {
    // This process is the running window, listening as the program does.
    AppPaths paths;
    paths.appFolder = BinFolder();
    paths.settingsFile = m_dir.File("option.ini");
    paths.traceFile = TracePath();
    paths.scriptFile = m_dir.File("qel.avs");
    RecordingActions actions;
    wxWeakRef<TestConverterDlg> dlg(new TestConverterDlg(paths, actions));
    dlg->Show();
    CInstanceChannel channel(ProgramSettingsFile(), m_runtime);
    ASSERT_EQ(CInstanceChannel::Role::First, channel.Start({}));
    channel.SetFilesHandler([&dlg](const wxArrayString& files) {
        return CConverterApp::TakeHandedOverFiles(dlg, files);
    });
    EXPECT_TRUE(FileExists(m_socket));

    // The later start names one file by an absolute path, one relative to its own folder, and
    // one that does not exist; it must leave the program's trace alone.
    const std::string first = ToneFile("handed-one.wav", 1);
    WriteFile(m_dir.File("handed two.wav"), ReadFile(ToneFile("handed-two.wav", 2)));
    const std::string traceFile = AppPaths::For(BinFolder(), true).traceFile;
    const FileState traceBefore = StateOf(traceFile);
    ProgramStart later({first, "handed two.wav", "missing.wav"}, m_dir.Path());
    ASSERT_TRUE(later.Started());
    ASSERT_TRUE(later.WaitForEnd()) << "the later start ends";
    EXPECT_EQ(0, later.ExitCode());
    auto& list = dynamic_cast<CCheckListCtrl&>(*dlg->FindWindow(ResourceIds::IDC_FILE_LIST));
    ASSERT_TRUE(WaitFor([&list] { return list.GetItemCount() == 2; }));
    EXPECT_EQ(" " + first, list.GetItemText(0, 1).utf8_string());
    EXPECT_EQ(" " + m_dir.File("handed two.wav"), list.GetItemText(1, 1).utf8_string());
    EXPECT_TRUE(dlg->boxes.empty());
    EXPECT_TRUE(Same(traceBefore, StateOf(traceFile))) << "the later start left the trace alone";

    // While a box of the window is open the files wait, and come once it has closed.
    dlg->Disable();
    ProgramStart whileBusy({ToneFile("handed-three.wav", 1)}, m_dir.Path());
    ASSERT_TRUE(whileBusy.WaitForEnd());
    EXPECT_EQ(0, whileBusy.ExitCode());
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(2, list.GetItemCount());
    dlg->Enable();
    EXPECT_TRUE(WaitFor([&list] { return list.GetItemCount() == 3; }));
    dlg->Destroy();
    EXPECT_TRUE(WaitFor([] { return wxTopLevelWindows.empty(); }));
}

TEST_F(InstanceChannelTest, WithNoWindowRunningAStartOpensItsWindowDespiteACrashedOnesLeftovers) {
    // What a crashed window leaves: a lock file that nobody holds, naming a process that runs
    // but is no window of the program (its number was given again), and a socket nobody
    // listens on.
    WriteFile(m_lock, std::to_string(getpid()));
    chmod(m_lock.c_str(), 0600);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", m_socket.c_str());
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address))
        << std::strerror(errno);
    close(fd);
    ASSERT_EQ(0, ProgramWindows());

    ProgramStart window({ToneFile("alone.wav", 1)}, m_dir.Path());
    ASSERT_TRUE(window.Started());
    ASSERT_TRUE(WaitFor([] { return ProgramWindows() == 1; }, 90000)) << "a window opens";
    EXPECT_TRUE(window.Running());

    // The next start finds that window: it hands over and ends, and no second window opens.
    ProgramStart later({ToneFile("alone-too.wav", 1)}, m_dir.Path());
    ASSERT_TRUE(later.WaitForEnd());
    EXPECT_EQ(0, later.ExitCode());
    EXPECT_EQ(1, ProgramWindows());
    EXPECT_TRUE(window.Running());

    window.Terminate();
    EXPECT_TRUE(window.WaitForEnd());
}

TEST(InstanceChannelPackTest, FilesTravelAsTheyAreNamed) {
    wxArrayString files;
    files.Add("/a/b c.wav");
    files.Add(wxString::FromUTF8("/x/Grüße\n\"y\".mp3"));
    const std::string data = CInstanceChannel::Pack(files);
    EXPECT_EQ(files, CInstanceChannel::Unpack(data.data(), data.size()));
    const char nothing[] = {'\0'};
    EXPECT_TRUE(CInstanceChannel::Unpack(nothing, 1).empty());
}

} // namespace
