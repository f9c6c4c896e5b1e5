// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "DesktopWebHandler.h"

#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// More than any helper's answer or desktop entry needs; the rest is never looked at.
constexpr size_t kMaxHelperOutput = 64 * 1024;
// Reading a desktop entry stops after this many bytes, so an Exec line placed beyond that point is
// never found.
constexpr std::streamsize kMaxDesktopEntry = 1024 * 1024;

const char* const kBlanks = " \t\r\n\v\f";

// Strips kBlanks from both ends: "  firefox \n" gives "firefox", and a text of only blanks gives
// an empty text.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// The clamp at 0 keeps a passed deadline from reaching poll as a negative timeout, which poll
// takes as waiting forever; INT_MAX bounds a very distant deadline.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Empty parts are kept: "/a::/b" gives "/a", "", "/b", and an empty text gives one empty part, so
// callers must drop empty entries themselves.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// The regular-file test matters because access with X_OK also succeeds on a searchable directory.
bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// HOME wins when it is set and not empty; otherwise the password entry of the real user id is
// used, and the result is empty when that lookup fails, including when 16384 bytes are too few for
// the entry.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return home;
    }
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return std::string();
}

// The folders whose "applications" subfolders hold desktop entries, most important first.
std::vector<std::string> DataFolders() {
    // The per-user folder comes first: XDG_DATA_HOME, else HOME/.local/share, else none when no
    // home folder is known.
    std::vector<std::string> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && *dataHome != '\0') {
        folders.push_back(dataHome);
    } else {
        const std::string home = HomeFolder();
        if (!home.empty()) {
            folders.push_back(home + "/.local/share");
        }
    }
    // System folders follow in XDG_DATA_DIRS order, with /usr/local/share then /usr/share when the
    // variable is unset or empty.
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string dirs =
        dataDirs != nullptr && *dataDirs != '\0' ? dataDirs : "/usr/local/share:/usr/share";
    for (const std::string& dir : SplitAt(dirs, ':')) {
        folders.push_back(dir);
    }
    // Relative or empty entries would name folders below wherever the program happens to run.
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [](const std::string& f) { return f.empty() || f[0] != '/'; }),
                  folders.end());
    return folders;
}

} // namespace

// launchDefault is left empty, so OpenAddressWith goes straight to the handler command unless a
// caller fills it in.
DesktopWebHandler::OpenSteps DesktopWebHandler::DesktopSteps() {
    OpenSteps steps;
    steps.readHandlerCommand = [] { return DefaultWebHandlerCommand(); };
    steps.startCommand = [](const std::vector<std::string>& argv) { return StartDetached(argv); };
    return steps;
}

int DesktopWebHandler::OpenAddressWith(const std::string& address, const OpenSteps& steps) {
    // A launcher that reports success ends the steps; one that fails is treated like an empty one
    // and falls through to the handler command.
    if (steps.launchDefault && steps.launchDefault(address)) {
        return kOpened;
    }
    const std::string command = steps.readHandlerCommand ? steps.readHandlerCommand() : "";
    if (command.empty()) {
        return kNoAssociation;
    }
    const std::vector<std::string> argv = HandlerArguments(command, address);
    // Fewer than two arguments means the cut command held no program word: the command "%u" cuts
    // to an empty text and leaves only the address.
    if (argv.size() < 2) {
        return kNoAssociation;
    }
    return steps.startCommand ? steps.startCommand(argv) : kCannotStart;
}

std::vector<std::string> DesktopWebHandler::HandlerArguments(const std::string& command,
                                                             const std::string& address) {
    // The address stays one argument whatever blanks or quotes it holds.
    std::vector<std::string> argv = SplitCommandLine(CutHandlerCommand(command));
    // The address is appended after splitting, so quotes, blanks or backslashes in it are never
    // interpreted.
    argv.push_back(address);
    return argv;
}

std::string DesktopWebHandler::CutHandlerCommand(const std::string& command) {
    // The quoted form is searched first so that the cut also drops its opening quote: 'app "%1"'
    // gives 'app '.
    size_t cut = command.find("\"%1\"");
    if (cut == std::string::npos) {
        cut = command.find("%1");
    }
    if (cut == std::string::npos) {
        // A desktop entry's Exec line names the address with a field code instead of %1.
        for (size_t i = 0; i + 1 < command.length(); ++i) {
            if (command[i] != '%' ||
                std::string("uUfF").find(command[i + 1]) == std::string::npos) {
                continue;
            }
            // A code counts as quoted only with a quote on both sides, and then the cut starts at
            // the opening quote: 'browser "%u"' gives 'browser ', and 'browser --new %U x' gives
            // 'browser --new '.
            const bool quoted =
                i > 0 && command[i - 1] == '"' && i + 2 < command.length() && command[i + 2] == '"';
            cut = quoted ? i - 1 : i;
            break;
        }
    }
    // Everything from the placeholder on is dropped, including any arguments after it; with no
    // placeholder the whole line is kept and the address ends up as its last argument.
    return cut == std::string::npos ? command : command.substr(0, cut);
}

std::string DesktopWebHandler::BuildHandlerCommand(const std::string& command,
                                                   const std::string& address) {
    return CutHandlerCommand(command) + " " + address;
}

std::vector<std::string> DesktopWebHandler::SplitCommandLine(const std::string& command) {
    std::vector<std::string> args;
    size_t p = 0;
    const size_t end = command.length();
    for (;;) {
        // Runs of blanks and tabs between arguments are skipped, and trailing ones end the split
        // without adding an empty argument.
        while (p != end && (command[p] == ' ' || command[p] == '\t')) {
            ++p;
        }
        if (p == end) {
            return args;
        }
        std::string arg;
        bool escaped = false;
        char quote = '\0';
        for (; p != end; ++p) {
            const char ch = command[p];
            // The character after a backslash is taken as it is, inside quotes too, so a quote or
            // blank after it neither closes, opens nor separates anything.
            if (escaped) {
                escaped = false;
                arg += ch;
                continue;
            }
            // Inside quotes, blanks belong to the argument and only the same quote character
            // closes them, so "it's" keeps its apostrophe.
            if (quote != '\0') {
                if (ch == quote) {
                    quote = '\0';
                    continue;
                }
            } else if (ch == '\'' || ch == '"') {
                quote = ch;
                continue;
            } else if (ch == ' ' || ch == '\t') {
                break;
            }
            if (ch == '\\') {
                escaped = true;
                continue;
            }
            arg += ch;
        }
        // An argument made only of quotes, such as "", is kept as an empty argument; a quote left
        // open runs to the end of the line, and a trailing backslash is dropped.
        args.push_back(arg);
    }
}

std::string DesktopWebHandler::ReadDesktopExec(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::string();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::string();
    }
    // The buffer is shrunk to what was actually read, and a UTF-8 byte order mark is removed so
    // that it cannot hide a "[Desktop Entry]" header on the first line.
    std::string text(static_cast<size_t>(kMaxDesktopEntry), '\0');
    file.read(text.data(), kMaxDesktopEntry);
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3);
    }
    bool inEntry = false;
    size_t start = 0;
    while (start < text.length()) {
        // Both \r and \n end a line, so CRLF files only yield extra empty lines, which match
        // nothing.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.length();
        }
        const std::string line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        // Every group header switches the search on or off, so Exec lines of other groups are
        // skipped; the first Exec line of the [Desktop Entry] group wins.
        if (line.compare(0, 1, "[") == 0) {
            inEntry = line == "[Desktop Entry]";
        } else if (inEntry && line.compare(0, 5, "Exec=") == 0) {
            return line.substr(5);
        }
    }
    return std::string();
}

std::string DesktopWebHandler::DefaultWebHandlerCommand(int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::vector<std::string> queries[] = {
        {"xdg-settings", "get", "default-web-browser"},
        {"xdg-mime", "query", "default", "x-scheme-handler/http"},
        {"xdg-mime", "query", "default", "text/html"},
    };
    std::string entry;
    // Helpers are asked in order until one names an entry, and each gets all the time still left:
    // with 3000 ms and a first helper failing after 2950 ms, only 50 ms remain, which is below
    // kLeastTimeForAHelperMs, so no further helper runs.
    for (const std::vector<std::string>& query : queries) {
        // A helper cannot start and answer in a few milliseconds: one started with only those
        // left would just be ended again, after the time was up.
        constexpr int kLeastTimeForAHelperMs = 100;
        const int left = MillisecondsLeft(deadline);
        if (!entry.empty() || left < kLeastTimeForAHelperMs) {
            break;
        }
        entry = FirstOutputLine(query, left);
    }
    // The helpers name a desktop file; anything with a slash would leave the applications folders.
    if (entry.empty() || entry.find('/') != std::string::npos) {
        return std::string();
    }
    // The first data folder whose applications subfolder holds the entry with an Exec line wins,
    // so a per-user entry shadows a system one.
    for (const std::string& folder : DataFolders()) {
        const std::string exec = ReadDesktopExec(folder + "/applications/" + entry);
        if (!exec.empty()) {
            return exec;
        }
    }
    return std::string();
}

std::string DesktopWebHandler::FirstOutputLine(const std::vector<std::string>& argv,
                                               int timeoutMs) {
    // The deadline is fixed before anything else, so the program lookup and the start also count
    // against timeoutMs.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (argv.empty()) {
        return std::string();
    }
    std::vector<std::string> args = argv;
    args[0] = FindProgram(argv[0]);
    if (args[0].empty()) {
        return std::string();
    }
    int fds[2] = {-1, -1};
    // The pipe ends lie above 2, so wiring the write end to the child's standard output cannot
    // overwrite the read end.
    if (MakePipe(fds) != 0) {
        return std::string();
    }
    // The helper's standard error goes to /dev/null, so its complaints never reach the program's
    // own error output.
    int discard = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (discard < 0) {
        CloseDescriptor(fds[0]);
        CloseDescriptor(fds[1]);
        return std::string();
    }
    ChildProcess child;
    // Its own group, so that a helper that hangs is ended with whatever it started.
    child.SetOwnProcessGroup(true);
    const int err = child.Start(args, -1, fds[1], discard);
    // The parent's copy of the write end must be closed right after the start; while it stays
    // open, the read loop never sees end of file.
    CloseDescriptor(fds[1]);
    CloseDescriptor(discard);
    if (err != 0) {
        CloseDescriptor(fds[0]);
        return std::string();
    }

    std::string output;
    bool complete = false;
    for (;;) {
        const int left = MillisecondsLeft(deadline);
        if (left <= 0) {
            break;
        }
        // Reading stops at end of file, at a read error, or when the deadline passes, and poll
        // only waits for the time still left.
        pollfd ready{fds[0], POLLIN, 0};
        const int polled = poll(&ready, 1, left);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            break;
        }
        char buffer[4096];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got <= 0) {
            complete = got == 0;
            break;
        }
        // Beyond kMaxHelperOutput bytes the data is still read but dropped, so the helper keeps
        // draining instead of blocking on a full pipe.
        const size_t room = kMaxHelperOutput - std::min(kMaxHelperOutput, output.size());
        output.append(buffer, std::min(room, static_cast<size_t>(got)));
    }
    CloseDescriptor(fds[0]);

    // The helper gets whatever time is left to end; if it has not ended, its whole group is killed
    // through the negated pid, and Terminate then reaps it.
    if (!child.Wait(MillisecondsLeft(deadline))) {
        kill(-child.Pid(), SIGKILL);
        child.Terminate(0);
        return std::string();
    }
    const int status = child.Status();
    // Only a normal exit with status 0 counts; a helper that was signalled or reported failure
    // gives an empty result even if it wrote a name.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::string();
    }
    const size_t newline = output.find('\n');
    // When the output reached end of file without a newline, the whole output is the line, because
    // substr with npos takes everything.
    if (newline == std::string::npos && !complete) {
        // Cut off before its first line ended: not an answer.
        return std::string();
    }
    return Trimmed(output.substr(0, newline));
}

int DesktopWebHandler::StartDetached(const std::vector<std::string>& argv, pid_t* pid) {
    if (argv.empty()) {
        return kCannotStart;
    }
    std::vector<std::string> args = argv;
    args[0] = FindProgram(argv[0]);
    if (args[0].empty()) {
        return kCannotStart;
    }
    auto child = std::make_unique<ChildProcess>();
    // The child's standard input is /dev/null, and it shares the program's own standard output and
    // error.
    if (child->Start(args, -1, STDOUT_FILENO, STDERR_FILENO) != 0) {
        return kCannotStart;
    }
    if (pid != nullptr) {
        *pid = child->Pid();
    }
    // Nobody waits for the handler; a small thread of its own reaps it whenever it ends.
    ChildProcess* started = child.release();
    try {
        std::thread([started] {
            std::unique_ptr<ChildProcess> owned(started);
            owned->Wait(-1);
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the handler is still running and must not be ended: it stays unreaped.
    }
    return kOpened;
}

std::string DesktopWebHandler::FindProgram(const std::string& name) {
    if (name.empty()) {
        return std::string();
    }
    // A name holding a slash is returned without any check, so a missing file is only found out
    // when the start fails.
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* path = std::getenv("PATH");
    // An unset PATH falls back to /bin:/usr/bin, while a set but empty PATH splits into one empty
    // entry, which is skipped, so nothing is found.
    for (const std::string& folder : SplitAt(path != nullptr ? path : "/bin:/usr/bin", ':')) {
        // An empty or relative entry would run programs from wherever the program happens to be.
        if (folder.empty() || folder[0] != '/') {
            continue;
        }
        const std::string candidate = folder + "/" + name;
        // PATH folders are tried in order, and the first executable regular file wins.
        if (IsExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::string();
}
