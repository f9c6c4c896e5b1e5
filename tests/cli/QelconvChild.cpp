// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "QelconvChild.h"

#include "EngineTestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/capability.h>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A missing or unreadable file gives an empty string, which EncoderGone takes as a process that is
// gone and Output as nothing written yet.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A /proc command line with its zero separators as blanks.
std::string CommandLineOf(const std::string& pid) {
    // For example, "acm.exe\0-i\0x\0" becomes "acm.exe -i x ", and a process that no longer exists
    // gives an empty string.
    std::string text = ReadWhole("/proc/" + pid + "/cmdline");
    for (char& c : text) {
        if (c == '\0') {
            c = ' ';
        }
    }
    return text;
}

// "qelconv ARGS..." as execv takes it; the strings live as long as the returned object.
struct ProgramArguments {
    // program is declared before strings, so it is set first and strings starts with it as
    // argv[0].
    ProgramArguments(const std::vector<std::string>& arguments, const std::string& other)
        : program(other.empty() ? BinFolder() + "qelconv" : other), strings{program} {
        strings.insert(strings.end(), arguments.begin(), arguments.end());
        for (std::string& argument : strings) {
            // Pointers are taken only after every string is in place, since an insert could move
            // the strings and leave earlier pointers dangling; the final nullptr ends the list as
            // execv requires.
            pointers.push_back(argument.data());
        }
        pointers.push_back(nullptr);
    }
    std::string program;
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

// In the forked child, before exec: only async-signal-safe calls.
void ApplySetup(const ChildSetup& setup) {
    if (setup.ownGroup) {
        setpgid(0, 0);
    }
    if (setup.openFiles > 0) {
        const rlimit limit{static_cast<rlim_t>(setup.openFiles),
                           static_cast<rlim_t>(setup.openFiles)};
        // Soft and hard limits are both set, so the program cannot raise its own limit again.
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (setup.maxFileSize > 0) {
        // With SIGXFSZ ignored, a write past the size limit fails with EFBIG instead of killing
        // the program.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(setup.maxFileSize),
                           static_cast<rlim_t>(setup.maxFileSize)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (setup.stdoutClosed) {
        // This runs after the constructor's redirections, so it closes the redirected stdout.
        close(STDOUT_FILENO);
    }
    if (setup.noPermissionOverride && geteuid() == 0) {
        // Root keeps the capabilities of its bounding set across exec; without these two it is
        // bound by permissions as any user.
        prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    }
}

} // namespace

QelconvChild::QelconvChild(const std::string& folder, const std::vector<std::string>& arguments,
                           const ChildSetup& setup)
    : m_outputFile(folder + "/qelconv.out") {
    // Built before fork, so the child does not need to build argv.
    ProgramArguments argv(arguments, setup.program);
    m_pid = fork();
    if (m_pid == 0) {
        const int fd = open(m_outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Failing to open the output file or to enter the folder ends the child with 127, the same
        // code a failed execv gives below.
        if (fd < 0 || chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        dup2(fd, STDOUT_FILENO);
        // With errorsApart, stderr goes to qelconv.err beside the output file, which Errors reads;
        // otherwise it shares the output file.
        if (setup.errorsApart) {
            const int errors =
                open((folder + "/qelconv.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(errors, STDERR_FILENO);
            close(errors);
        } else {
            dup2(fd, STDERR_FILENO);
        }
        close(fd);
        // Standard input is the given file or /dev/null, so the program never reads the test's own
        // input.
        const int null = open(setup.input.empty() ? "/dev/null" : setup.input.c_str(), O_RDONLY);
        dup2(null, STDIN_FILENO);
        sigset_t none;
        sigemptyset(&none);
        // A blocked-signal mask survives both fork and exec, so it is emptied before the program
        // starts.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        ApplySetup(setup);
        execv(argv.program.c_str(), argv.pointers.data());
        _exit(127);
    }
}

QelconvChild::~QelconvChild() {
    // Only a child that WaitFor has not reaped is killed and waited for; m_exitCode stays -1 until
    // WaitFor reaps it.
    if (m_pid > 0 && m_exitCode == -1) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

bool QelconvChild::WaitFor(double seconds) {
    // No child exists when fork failed.
    if (m_pid <= 0) {
        return false;
    }
    if (m_exitCode != -1) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(m_pid, &status, WNOHANG);
        if (ended == m_pid) {
            // A normal exit gives its status; a signal gives 1000 plus the signal number, so
            // SIGKILL (9) reads 1009.
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Polls with WNOHANG every 20 ms until the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string QelconvChild::Output() const {
    return ReadWhole(m_outputFile);
}

std::string QelconvChild::Errors() const {
    // m_outputFile ends in ".out", so dropping four characters and adding ".err" gives the
    // errorsApart file: folder/qelconv.out becomes folder/qelconv.err.
    return ReadWhole(m_outputFile.substr(0, m_outputFile.size() - 4) + ".err");
}

bool QelconvChild::WaitForOutput(const std::string& text, double seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The whole file is read again on each pass, so text that arrives over several writes is still
    // found.
    while (Output().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<std::string> QelconvChild::EncoderChildren() const {
    std::vector<std::string> found;
    for (pid_t pid : EncoderPids()) {
        found.push_back(CommandLineOf(std::to_string(pid)));
    }
    return found;
}

std::vector<pid_t> QelconvChild::EncoderPids() const {
    std::vector<pid_t> found;
    // Each thread of the program has its own children list under /proc/PID/task, so every thread
    // is read to find all direct children; a gone process gives an empty result.
    const std::string tasks = "/proc/" + std::to_string(m_pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) {
        return found;
    }
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::istringstream children(ReadWhole(tasks + "/" + entry->d_name + "/children"));
        std::string child;
        while (children >> child) {
            const std::string command = CommandLineOf(child);
            // Only direct children whose command line names acm.exe are counted.
            if (command.find("acm.exe") != std::string::npos) {
                found.push_back(static_cast<pid_t>(std::stol(child)));
            }
        }
    }
    closedir(dir);
    return found;
}

bool EncoderGone(pid_t pid) {
    const std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
    // The command name in parentheses may itself contain ')', so the last one is used; the state
    // letter sits two characters after it.
    const size_t name = stat.rfind(')');
    // A missing stat, one too short to hold a state, or state Z (exited but not yet reaped) counts
    // as gone.
    if (stat.empty() || name == std::string::npos || name + 2 >= stat.size() ||
        stat[name + 2] == 'Z') {
        return true;
    }
    // A live process whose command line no longer names acm.exe counts as gone too.
    return CommandLineOf(std::to_string(pid)).find("acm.exe") == std::string::npos;
}

int QelconvChild::Run(const std::string& folder, const std::vector<std::string>& arguments,
                      std::string* output, double seconds, const ChildSetup& setup) {
    // If the wait times out, the child's destructor kills it; the output read before that still
    // holds what it wrote.
    QelconvChild child(folder, arguments, setup);
    const bool ended = child.WaitFor(seconds);
    if (output) {
        *output = child.Output();
    }
    return ended ? child.ExitCode() : -1;
}

int QelconvChild::RunOnTerminal(const std::string& folder,
                                const std::vector<std::string>& arguments, std::string* output,
                                double seconds, int columns) {
    ProgramArguments argv(arguments, "");
    int master = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    // forkpty gives the child a new terminal as its standard streams; with columns above zero it
    // is 24 rows by that many columns, otherwise no size is set.
    const pid_t pid = forkpty(&master, nullptr, nullptr, columns > 0 ? &size : nullptr);
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        execv(argv.program.c_str(), argv.pointers.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string text;
    // Read until the terminal closes (the program ended) or the time is up.
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{master, POLLIN, 0};
        // poll waits at most 50 ms, so the deadline is checked again even while the program prints
        // nothing.
        if (poll(&ready, 1, 50) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) {
            // read on the master returns an error or 0 once the terminal's other side is closed,
            // which ends the loop when the program has exited.
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    close(master);
    if (output) {
        *output = text;
    }
    int status = 0;
    // Waits for the exit within the same deadline; a program still running then is killed, reaped
    // and reported as -1.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// Returns the command lines, zeros shown as blanks, of every other process whose command line
// contains text.
std::vector<std::string> ProcessesMentioning(const std::string& text) {
    std::vector<std::string> found;
    DIR* dir = opendir("/proc");
    if (!dir) {
        return found;
    }
    const std::string self = std::to_string(getpid());
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Only all-digit entries of /proc are processes, and this process itself is left out.
        if (name.find_first_not_of("0123456789") != std::string::npos || name == self) {
            continue;
        }
        const std::string command = CommandLineOf(name);
        if (command.find(text) != std::string::npos) {
            found.push_back(command);
        }
    }
    closedir(dir);
    return found;
}

std::string AudioCodecOf(const std::string& path) {
    // ffprobe prints only the codec name of the first audio stream, with no key or section; its
    // errors are discarded, so a failed probe or a file without audio gives an empty string.
    const std::string command = "ffprobe -v error -select_streams a:0 -show_entries "
                                "stream=codec_name -of default=nw=1:nk=1 '" +
                                path + "' 2>/dev/null";
    std::string result;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            result += buffer;
        }
        pclose(pipe);
    }
    // Drops the line end ffprobe prints, so "mp3\n" becomes "mp3".
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) {
        result.pop_back();
    }
    return result;
}

// std::to_string prints the length with six decimals, so 2.5 seconds becomes duration=2.500000 in
// the filter.
bool MakeTone(const std::string& path, double seconds, const std::string& rate) {
    return MakeMedia(
        path, {"-f", "lavfi", "-i",
               "sine=frequency=440:sample_rate=" + rate + ":duration=" + std::to_string(seconds)});
}

std::vector<std::string> TracesOfRun(pid_t pid) {
    std::vector<std::string> found;
    // Trace names start with "qelconv-" and end in "-PID.dbg", so pid 4242 gives the ending
    // "-4242.dbg"; full paths in the bin folder are returned.
    const std::string ending = "-" + std::to_string(pid) + ".dbg";
    DIR* dir = opendir(BinFolder().c_str());
    if (!dir) {
        return found;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind("qelconv-", 0) == 0 && name.size() > ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
            found.push_back(BinFolder() + name);
        }
    }
    closedir(dir);
    return found;
}
