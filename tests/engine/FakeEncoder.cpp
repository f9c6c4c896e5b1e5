// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// A stand-in for the encoder executable that plays a script, so the process runner and the
// progress path can be driven through a real child process.
//
// The script comes from the file named by the environment variable FAKE_ENCODER_SCRIPT, or from
// the file given as "--script FILE". One command a line:
//   print TEXT      write TEXT (escapes: \r \n \t \0 \\ \xHH) in one write
//   repeat N C      write N copies of the character C in one write
//   garbage N       write N pseudo-random bytes (NULs and CRs included)
//   sleep MS        pause
//   args            print each argument on a line of its own, as "arg:TEXT"
//   waitq           read standard input until a q arrives; print "quit:" and the bytes read in hex
//   closein         close standard input: what the parent writes there from now on finds no reader
//   hang            never read, never end (until killed)
//   chatter         never read, print a progress line every 10 ms (until killed)
//   touch PATH      create PATH with a few bytes; "touch-output" uses the last argument
//   exit N          end with code N
//   kill N          end by signal N
//   sched           print "policy:N" and "nice:N" of its own scheduling
//   fds             print "fd:TARGET" for every open descriptor above 2
// When "-info" is among the arguments and FAKE_INFO_SCRIPT is set, that script plays instead.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

void WriteAll(const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(STDOUT_FILENO, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            _exit(3);
        }
        done += static_cast<size_t>(n);
    }
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        switch (c) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '0':
            out += '\0';
            break;
        case 'x':
            if (i + 2 < text.size()) {
                out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
                i += 2;
            }
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

void WaitForQuit() {
    std::string seen;
    char c;
    for (;;) {
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        seen += c;
        if (c == 'q') {
            // Let the rest of the quit key arrive, then report what was read.
            usleep(50 * 1000);
            char rest[64];
            ssize_t more = read(STDIN_FILENO, rest, sizeof rest);
            if (more > 0) {
                seen.append(rest, static_cast<size_t>(more));
            }
            break;
        }
    }
    std::string hex = "quit:";
    for (unsigned char b : seen) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex += pair;
    }
    WriteAll(hex + "\n");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    const char* scriptPath = std::getenv("FAKE_ENCODER_SCRIPT");
    for (int i = 1; i + 1 < argc; ++i) {
        if (args[i] == "--script") {
            scriptPath = argv[i + 1];
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (args[i] == "-info" && std::getenv("FAKE_INFO_SCRIPT")) {
            scriptPath = std::getenv("FAKE_INFO_SCRIPT");
        }
    }
    if (!scriptPath) {
        std::fprintf(stderr, "fake encoder: no script\n");
        return 2;
    }
    std::ifstream script(scriptPath);
    std::string line;
    unsigned seed = 12345;
    while (std::getline(script, line)) {
        std::string command = line.substr(0, line.find(' '));
        std::string rest = line.size() > command.size() ? line.substr(command.size() + 1) : "";
        if (command == "print") {
            WriteAll(Unescape(rest));
        } else if (command == "repeat") {
            size_t space = rest.find(' ');
            size_t count = std::strtoul(rest.substr(0, space).c_str(), nullptr, 10);
            WriteAll(std::string(count, Unescape(rest.substr(space + 1))[0]));
        } else if (command == "garbage") {
            size_t count = std::strtoul(rest.c_str(), nullptr, 10);
            std::string bytes(count, '\0');
            for (char& b : bytes) {
                seed = seed * 1103515245u + 12345u;
                b = static_cast<char>(seed >> 16);
            }
            WriteAll(bytes);
        } else if (command == "sleep") {
            usleep(static_cast<useconds_t>(std::atoi(rest.c_str())) * 1000);
        } else if (command == "args") {
            for (const std::string& arg : args) {
                WriteAll("arg:" + arg + "\n");
            }
        } else if (command == "waitq") {
            WaitForQuit();
        } else if (command == "closein") {
            close(STDIN_FILENO);
        } else if (command == "hang") {
            for (;;) {
                pause();
            }
        } else if (command == "chatter") {
            for (;;) {
                WriteAll("size= 1kB time=1.00 bitrate=1\n");
                usleep(10 * 1000);
            }
        } else if (command == "touch" || command == "touch-output") {
            std::string path = command == "touch" ? rest : args.back();
            std::ofstream(path) << "converted";
        } else if (command == "exit") {
            return std::atoi(rest.c_str());
        } else if (command == "kill") {
            signal(std::atoi(rest.c_str()), SIG_DFL);
            raise(std::atoi(rest.c_str()));
        } else if (command == "sched") {
            WriteAll("policy:" + std::to_string(sched_getscheduler(0)) + "\n");
            WriteAll("nice:" + std::to_string(getpriority(PRIO_PROCESS, 0)) + "\n");
        } else if (command == "fds") {
            for (int fd = 3; fd < 1024; ++fd) {
                if (fcntl(fd, F_GETFD) != -1) {
                    char target[4096] = {};
                    std::string link = "/proc/self/fd/" + std::to_string(fd);
                    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
                    WriteAll("fd:" + std::string(target, n > 0 ? static_cast<size_t>(n) : 0) +
                             "\n");
                }
            }
        }
    }
    return 0;
}
