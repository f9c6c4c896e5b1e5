// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// Runs the real acm.exe: progress lines, the quit key, the "-info" line and every error path.

#include "ChildProcess.h"
#include "MediaReport.h"
#include "PipedChild.h"
#include "TestWorkspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const std::string kToken = CTestWorkspace::kToken;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// Matches "size=<blanks><digits>kB time=<digits>.<2 digits>
// bitrate=<blanks><digits>.<digit>kbits/s".
bool IsProgressLine(const std::string& line) {
    size_t pos = 0;
    auto literal = [&](const char* text) {
        const std::string word(text);
        if (line.compare(pos, word.size(), word) != 0) {
            return false;
        }
        pos += word.size();
        return true;
    };
    auto blanks = [&]() {
        while (pos < line.size() && line[pos] == ' ') {
            ++pos;
        }
        return true;
    };
    auto digits = [&](size_t least, size_t most) {
        size_t count = 0;
        while (pos < line.size() && count < most &&
               std::isdigit(static_cast<unsigned char>(line[pos]))) {
            ++pos;
            ++count;
        }
        return count >= least;
    };
    const size_t many = std::string::npos;
    return literal("size=") && blanks() && digits(1, many) && literal("kB time=") &&
           digits(1, many) && literal(".") && digits(2, 2) && literal(" bitrate=") && blanks() &&
           digits(1, many) && literal(".") && digits(1, 1) && literal("kbits/s") &&
           pos == line.size();
}

std::vector<double> ProgressTimes(const std::string& output) {
    std::vector<double> times;
    for (const std::string& line : Lines(output)) {
        if (IsProgressLine(line)) {
            // The engine's own reading: skip two words, then "time=".
            int seconds = -1;
            EXPECT_EQ(1, std::sscanf(line.c_str(), "%*s %*s time=%d", &seconds)) << line;
            times.push_back(std::stod(line.substr(line.find("time=") + 5)));
        }
    }
    return times;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> ConvertCommand(const std::string& input, const std::string& output,
                                        const std::string& codec = "mp3") {
    return {CTestWorkspace::EncoderPath(),
            kToken,
            "-i",
            input,
            "-ab",
            "128.00k",
            "-ac",
            "2",
            "-ar",
            "44100.00",
            "-vol",
            "256",
            "-vn",
            "-acodec",
            codec,
            "-y",
            output};
}

TEST(AcmProgressTest, PrintsProgressLinesEndingWithTheWholeLength) {
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("tone.wav", 3.0));
    std::string output;
    // Standard input is closed at once: its end is not a quit.
    ASSERT_EQ(0,
              CPipedChild::Run(ConvertCommand(work.Path("tone.wav"), work.Path("o.mp3")), output))
        << output;
    EXPECT_EQ(std::string::npos, output.find('\r'));
    ASSERT_FALSE(output.empty());
    EXPECT_EQ('\n', output.back());
    const std::vector<double> times = ProgressTimes(output);
    ASSERT_GE(times.size(), 2u) << output;
    EXPECT_DOUBLE_EQ(0.0, times.front());
    EXPECT_NEAR(3.0, times.back(), 0.01);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_EQ(0, Lines(output).front().rfind("size=", 0)) << output;
}

// A named pipe as input, fed by the test at its own pace, to stop a conversion mid-way.
class CSlowInput {
public:
    CSlowInput(const std::string& fifo, std::string bytes, size_t upFront, bool stall)
        : m_fifo(fifo), m_bytes(std::move(bytes)) {
        mkfifo(fifo.c_str(), 0600);
        if (m_bytes.empty()) {
            return; // nobody ever opens the pipe for writing: opening it for reading blocks
        }
        m_thread = std::thread([this, upFront, stall]() {
            const int fd = open(m_fifo.c_str(), O_WRONLY);
            if (fd < 0) {
                return;
            }
            size_t done = 0;
            auto put = [&](size_t count) {
                count = std::min(count, m_bytes.size() - done);
                const ssize_t n = write(fd, m_bytes.data() + done, count);
                done += n > 0 ? static_cast<size_t>(n) : 0;
                return n > 0;
            };
            bool open = put(upFront);
            while (open && !m_done && done < m_bytes.size()) {
                if (stall) {
                    std::this_thread::sleep_for(10ms);
                    continue;
                }
                open = put(8820); // 50 ms of 44.1 kHz stereo 16-bit audio
                std::this_thread::sleep_for(50ms);
            }
            close(fd);
        });
    }
    ~CSlowInput() {
        m_done = true;
        // Unblock a writer still waiting for a reader.
        const int fd = open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (fd >= 0) {
            close(fd);
        }
    }

private:
    std::string m_fifo;
    std::string m_bytes;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// True when a thread of the process waits in the kernel function `wchan` (as /proc shows it).
bool AThreadWaitsIn(pid_t pid, const char* wchan) {
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        if (ReadAll(task.path().string() + "/wchan").find(wchan) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// True when a thread of the process waits in opening a named pipe that has no writer yet.
bool WaitsForAWriter(pid_t pid) {
    return AThreadWaitsIn(pid, "wait_for_partner");
}

TEST(AcmQuitTest, QuitKeyOrSignalEndsPromptlyAndLeavesNoFile) {
    std::signal(SIGPIPE, SIG_IGN);
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("long.wav", 20.0));
    const std::string wav = ReadAll(work.Path("long.wav"));
    const struct {
        const char* name;
        bool stall;  // the input stops delivering after its first part
        bool signal; // stopped by SIGTERM instead of the quit key
        int exitCode;
        bool opened = true; // false: the input pipe never gets a writer, nothing is converted
    } cases[] = {
        {"flowing input, quit key", false, false, 0},
        {"stalled input, quit key", true, false, 0},
        {"stalled input, SIGTERM", true, true, 1},
        {"input never opened, quit key", true, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fifo = work.Path("input.wav");
        // The libraries read a few seconds of a pipe before they start converting.
        CSlowInput input(fifo, c.opened ? wav : std::string(), 44100 * 4 * 6, c.stall);
        const std::string output = work.Path("out.m4a");
        CPipedChild child;
        ASSERT_TRUE(child.Start(ConvertCommand(fifo, output, "mpeg4aac")));
        if (c.opened) {
            // Mid-way: some audio has been encoded, and progress lines keep coming; a stalled
            // input repeats the same position.
            ASSERT_TRUE(child.ReadUntil(
                [&c](const std::string& text) {
                    const std::vector<double> times = ProgressTimes(text);
                    const size_t n = times.size();
                    return n >= 3 && times.back() > 0.2 &&
                           (!c.stall ||
                            (times[n - 1] == times[n - 2] && times[n - 2] == times[n - 3]));
                },
                10s))
                << child.Output();
        } else {
            // The quit key is to reach an encoder that waits in opening its input.
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (!WaitsForAWriter(child.Pid()) && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(5ms);
            }
            ASSERT_TRUE(WaitsForAWriter(child.Pid()));
            EXPECT_EQ(std::string::npos, child.Output().find("time="));
        }
        const auto stopAt = std::chrono::steady_clock::now();
        if (c.signal) {
            ASSERT_TRUE(child.Signal(SIGTERM));
        } else {
            ASSERT_TRUE(child.WriteInput(std::string("q") + std::string(9, '\0')));
        }
        const int code = child.Wait(5s);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - stopAt);
        EXPECT_EQ(c.exitCode, code) << child.Output();
        EXPECT_LT(took.count(), 3000) << "did not stop";
        EXPECT_FALSE(CTestWorkspace::Exists(output));
        unlink(fifo.c_str());
        EXPECT_TRUE(work.List().size() == 1) << "left behind: " << work.List().back();
        std::printf("[ %s: stopped %lld ms after the request ]\n", c.name,
                    static_cast<long long>(took.count()));
    }
}

// True when a thread of the process waits in a write to a full pipe.
bool BlockedWritingToAPipe(pid_t pid) {
    return AThreadWaitsIn(pid, "pipe_write");
}

// A parent that has stopped reading the encoder's output can still stop it: SIGTERM ends the
// encoder while its output pipe is full, and leaves no file behind.
TEST(AcmQuitTest, SignalEndsPromptlyWhileTheOutputIsNotRead) {
    std::signal(SIGPIPE, SIG_IGN);
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("long.wav", 20.0));
    const std::string fifo = work.Path("input.wav");
    CSlowInput input(fifo, ReadAll(work.Path("long.wav")), 44100 * 4 * 6, true);
    const std::string output = work.Path("out.mp3");

    // Standard output and error: one pipe, full before the encoder writes its first line.
    int pipeFds[2];
    ASSERT_EQ(0, pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK));
    const std::string block(4096, '.');
    while (write(pipeFds[1], block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(0, fcntl(pipeFds[1], F_SETFL, 0)); // the encoder's writes block
    ChildProcess child;
    ASSERT_EQ(0, child.Start(ConvertCommand(fifo, output), -1, pipeFds[1], pipeFds[1]));
    close(pipeFds[1]);

    // The conversion has begun once its temporary file is there; from then on it has lines to
    // print. An encoder whose writes block is caught blocked in one within a few progress
    // periods; one whose writes do not block is given those periods, then signalled.
    auto converting = [&]() {
        const std::vector<std::string> names = work.List();
        return std::any_of(names.begin(), names.end(), [](const std::string& name) {
            return name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
        });
    };
    auto waitFor = [&](const std::function<bool()>& condition, std::chrono::milliseconds most) {
        const auto deadline = std::chrono::steady_clock::now() + most;
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            if (child.Wait(20)) {
                return false; // it ended by itself
            }
        }
        return condition();
    };
    ASSERT_TRUE(waitFor(converting, 10s)) << "the conversion did not begin";
    waitFor([&]() { return BlockedWritingToAPipe(child.Pid()); }, 1s);
    ASSERT_TRUE(child.Running());
    const auto stopAt = std::chrono::steady_clock::now();
    ASSERT_EQ(0, kill(child.Pid(), SIGTERM));
    const bool ended = child.Wait(5000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - stopAt);
    if (!ended) {
        child.Terminate(0);
    }
    close(pipeFds[0]);
    ASSERT_TRUE(ended) << "SIGTERM was not acted on";
    EXPECT_TRUE(WIFEXITED(child.Status()));
    EXPECT_EQ(1, WEXITSTATUS(child.Status()));
    EXPECT_FALSE(CTestWorkspace::Exists(output));
    unlink(fifo.c_str());
    EXPECT_EQ(1u, work.List().size()) << "left behind: " << work.List().back();
    std::printf("[ stalled output, SIGTERM: ended %lld ms after the signal ]\n",
                static_cast<long long>(took.count()));
}

TEST(AcmInfoTest, PrintsTheInfoLineFirst) {
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("tone.wav", 3.7));
    ASSERT_TRUE(work.MakeTone("short.wav", 0.4));
    ASSERT_TRUE(work.MakeTone("blip.mp3", 0.05, 44100, 2, {"-c:a", "libmp3lame"}));
    ASSERT_TRUE(CTestWorkspace::Ffmpeg(
        {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=2.5", "-f", "lavfi", "-i",
         "sine=duration=2.5", "-c:v", "mpeg4", "-c:a", "aac", work.Path("clip.mp4")}));
    ASSERT_TRUE(
        CTestWorkspace::Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=10:duration=4",
                                "-c:v", "mpeg4", work.Path("silent.mp4")}));
    // An MP3 with cover art: the picture is no video.
    ASSERT_TRUE(CTestWorkspace::Ffmpeg({"-f",
                                        "lavfi",
                                        "-i",
                                        "sine=duration=2",
                                        "-f",
                                        "lavfi",
                                        "-i",
                                        "testsrc=size=64x64:duration=0.1",
                                        "-map",
                                        "0",
                                        "-map",
                                        "1",
                                        "-frames:v",
                                        "1",
                                        "-c:v",
                                        "mjpeg",
                                        "-disposition:v",
                                        "attached_pic",
                                        "-c:a",
                                        "libmp3lame",
                                        work.Path("cover.mp3")}));
    const std::string script = work.WriteFile(
        "qel.avs", "LoadPlugin(\"DirectShowSource.dll\")\r\nDirectShowSource(\"" +
                       work.Path("clip.mp4") + "\", fps=23.976, convertfps=false )\r\nreturn last");
    const struct {
        std::string path;
        const char* line;
    } cases[] = {
        {work.Path("tone.wav"), "Duration:3 Width:0 Height:0 Video:0 Audio:1\n"},
        // Under a second is still a length: 0 would keep the file off the program's list.
        {work.Path("short.wav"), "Duration:1 Width:0 Height:0 Video:0 Audio:1\n"},
        {work.Path("blip.mp3"), "Duration:1 Width:0 Height:0 Video:0 Audio:1\n"},
        {work.Path("clip.mp4"), "Duration:2 Width:160 Height:120 Video:1 Audio:1\n"},
        {work.Path("silent.mp4"), "Duration:4 Width:320 Height:240 Video:1 Audio:0\n"},
        {work.Path("cover.mp3"), "Duration:2 Width:0 Height:0 Video:0 Audio:1\n"},
        {script, "Duration:2 Width:160 Height:120 Video:1 Audio:1\n"},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(
            0, CPipedChild::Run({CTestWorkspace::EncoderPath(), kToken, "-info", c.path}, output));
        EXPECT_EQ(0u, output.find(c.line)) << c.path << ": " << output;
        int values[5] = {-1, -1, -1, -1, -1};
        EXPECT_EQ(5, std::sscanf(output.c_str(), "Duration:%d Width:%d Height:%d Video:%d Audio:%d",
                                 &values[0], &values[1], &values[2], &values[3], &values[4]));
    }
}

TEST(AcmInfoTest, UnreadableFilesGiveNoInfoLine) {
    CTestWorkspace work;
    const std::string cases[] = {
        work.WriteFile("empty.mp3", ""),
        work.WriteFile("garbage.mp3", std::string(4000, '\x17')),
        work.Path("missing.wav"),
        work.WriteFile("qel.avs", "LoadPlugin(\"DirectShowSource.dll\")\r\nDirectShowSource(\"" +
                                      work.Path("missing.mov") + "\")\r\nreturn last"),
    };
    for (const std::string& path : cases) {
        std::string output;
        EXPECT_NE(0,
                  CPipedChild::Run({CTestWorkspace::EncoderPath(), kToken, "-info", path}, output));
        EXPECT_EQ(std::string::npos, output.find("Duration:")) << path;
        EXPECT_NE(std::string::npos, output.find("Error")) << path;
    }
}

// Input names are local files only: no protocol of the libraries ("pipe:", "concat:",
// "subfile,", "http://") is interpreted, for "-info" and conversions alike, directly or as the
// source an input script names. "-info" refuses at once what is not a regular file (a named pipe
// would block it forever). A file whose name merely looks like a protocol is read as that file.
TEST(AcmInputTest, OpensLocalFilesOnly) {
    std::signal(SIGPIPE, SIG_IGN);
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("a.wav", 0.5));
    ASSERT_TRUE(work.MakeTone("concat:b.wav", 0.5));
    const std::string wav = ReadAll(work.Path("a.wav"));
    ASSERT_EQ(0, mkfifo(work.Path("fifo.wav").c_str(), 0600)); // never gets a writer
    ASSERT_EQ(0, mkfifo(work.Path("fifo.avs").c_str(), 0600));

    // A listener that any connection attempt would reach.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, listen(listener, 4));
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
    const std::string http = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/a";

    const std::string load = "LoadPlugin(\"DirectShowSource.dll\")\r\nDirectShowSource(\"";
    const std::string end = "\")\r\nreturn last";
    const std::string httpScript = work.WriteFile("http.avs", load + http + end);
    const std::string pipeScript = work.WriteFile("pipe.avs", load + "pipe:0" + end);
    const std::string concat = "concat:" + work.Path("a.wav") + "|" + work.Path("a.wav");
    const std::string subfile = "subfile,,start,0,end,0,,:" + work.Path("a.wav");
    const std::string exe = CTestWorkspace::EncoderPath();
    const std::string out = work.Path("out.mp3");
    auto info = [&](const std::string& path) {
        return std::vector<std::string>{exe, kToken, "-info", path};
    };
    const struct {
        const char* name;
        std::vector<std::string> argv;
        const char* message; // nullptr: succeeds
        bool inFolder = false;
    } cases[] = {
        {"info of a named pipe", info(work.Path("fifo.wav")), "not a regular file"},
        {"info of a named pipe named as a script", info(work.Path("fifo.avs")),
         "not a regular file"},
        {"info of pipe:0", info("pipe:0"), "does not exist"},
        {"info of concat:", info(concat), "does not exist"},
        {"info of subfile,", info(subfile), "does not exist"},
        {"info of http://", info(http), "does not exist"},
        {"info through a script naming http://", info(httpScript), "does not exist"},
        {"info through a script naming pipe:0", info(pipeScript), "does not exist"},
        {"info of a file named concat:", info("concat:b.wav"), nullptr, true},
        {"conversion from a named pipe named as a script",
         ConvertCommand(work.Path("fifo.avs"), out), "not a regular file"},
        {"conversion from pipe:0", ConvertCommand("pipe:0", out), "does not exist"},
        {"conversion from concat:", ConvertCommand(concat, out), "does not exist"},
        {"conversion from subfile,", ConvertCommand(subfile, out), "does not exist"},
        {"conversion from http://", ConvertCommand(http, out), "does not exist"},
        {"conversion through a script naming http://", ConvertCommand(httpScript, out),
         "does not exist"},
        {"conversion from a file named concat:", ConvertCommand("concat:b.wav", "out.mp3"), nullptr,
         true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = c.argv;
        if (c.inFolder) {
            argv.insert(argv.begin(), {"/usr/bin/env", "-C", work.Folder()});
        }
        CPipedChild child;
        ASSERT_TRUE(child.Start(argv)) << c.name;
        if (argv[argv.size() - 2] == "-info") {
            // What "pipe:0" would read (a conversion reads its input for the quit key instead).
            child.WriteInput(wav.substr(0, 16384));
        }
        child.CloseInput();
        const int code = child.Wait(10s);
        const std::string& output = child.Output();
        if (c.message == nullptr) {
            EXPECT_EQ(0, code) << c.name << ": " << output;
            EXPECT_EQ(std::string::npos, output.find("Error")) << c.name << ": " << output;
            std::remove(out.c_str());
        } else {
            EXPECT_GT(code, 0) << c.name << " (-1: it blocked): " << output;
            EXPECT_NE(std::string::npos, output.find(c.message)) << c.name << ": " << output;
            EXPECT_EQ(std::string::npos, output.find("Duration:")) << c.name << ": " << output;
            EXPECT_FALSE(CTestWorkspace::Exists(out)) << c.name;
        }
        pollfd connection{listener, POLLIN, 0};
        if (poll(&connection, 1, 0) != 0) {
            ADD_FAILURE() << c.name << ": it connected to " << http;
            const int accepted = accept(listener, nullptr, nullptr);
            if (accepted >= 0) {
                close(accepted);
            }
        }
    }
    close(listener);
}

// A file is read as an input script only when its name says so: a small text file named like a
// media file that reads like a script must not lead the encoder to the file it names.
TEST(AcmInputTest, ReadsAScriptOnlyWhenItsNameSaysSo) {
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("secret.wav", 0.5));
    const std::string text = "DirectShowSource(\"" + work.Path("secret.wav") + "\")";
    const std::string exe = CTestWorkspace::EncoderPath();
    const std::string out = work.Path("out.mp3");
    for (const char* name : {"innocent.mp3", "innocent.wav", "innocent"}) {
        const std::string input = work.WriteFile(name, text);
        for (const bool info : {false, true}) {
            std::string output;
            const std::vector<std::string> argv =
                info ? std::vector<std::string>{exe, kToken, "-info", input}
                     : ConvertCommand(input, out);
            EXPECT_GT(CPipedChild::Run(argv, output, 10s), 0) << name << ": " << output;
            EXPECT_EQ(std::string::npos, output.find("Duration:")) << name << ": " << output;
            EXPECT_FALSE(CTestWorkspace::Exists(out)) << name;
        }
    }
    // Named as a script, the same text is one.
    const std::string script = work.WriteFile("named.avs", text);
    std::string output;
    EXPECT_EQ(0, CPipedChild::Run(ConvertCommand(script, out), output)) << output;
    EXPECT_TRUE(CTestWorkspace::Exists(out));
}

// An encoder whose parent is not the process that says it started it (that process has died
// and the encoder was handed on) ends at once; started by the process it names, it works.
TEST(AcmParentTest, EndsAtOnceWhenItsStarterIsGone) {
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("tone.wav", 0.5));
    const std::string variable = std::string("QEL_ENCODER_PARENT_PID=");
    const struct {
        std::string parent;
        bool runs;
    } cases[] = {
        {"1", false},
        {std::to_string(getpid() == 2 ? 3 : 2), false},
        {std::to_string(getpid()), true},
        {"", true},
    };
    for (const auto& c : cases) {
        std::string output;
        // env replaces itself with the encoder, which keeps this process as its parent.
        const std::vector<std::string> argv = {
            "/usr/bin/env", variable + c.parent,  CTestWorkspace::EncoderPath(), kToken,
            "-info",        work.Path("tone.wav")};
        const int code = CPipedChild::Run(argv, output, 10s);
        EXPECT_EQ(c.runs ? 0 : 1, code) << c.parent << ": " << output;
        EXPECT_EQ(c.runs, output.find("Duration:") != std::string::npos) << c.parent;
    }
}

// Each failure exits non-zero with a message and leaves nothing in the output folder.
TEST(AcmErrorTest, FailuresExitNonZeroAndLeaveNoOutput) {
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("tone.wav", 1.0));
    ASSERT_TRUE(work.MakeTone("tone.mp3", 1.0, 44100, 2, {"-c:a", "libmp3lame"}));
    ASSERT_TRUE(CTestWorkspace::Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:duration=1",
                                        "-c:v", "mpeg4", work.Path("silent.mp4")}));
    const std::string wav = ReadAll(work.Path("tone.wav"));
    work.WriteFile("header-only.wav", wav.substr(0, 20));
    work.WriteFile("empty.wav", "");
    work.WriteFile("bad.avs", "LoadPlugin(\"DirectShowSource.dll\")\r\nreturn last");
    work.WriteFile("lost.avs", "LoadPlugin(\"DirectShowSource.dll\")\r\nDirectShowSource(\"" +
                                   work.Path("gone.mov") + "\")\r\nreturn last");
    ASSERT_EQ(0, mkdir(work.Path("out").c_str(), 0755));
    const std::string out = work.Path("out/result.mp3");
    const std::string exe = CTestWorkspace::EncoderPath();
    const std::string in = work.Path("tone.wav");
    auto convert = [&](const std::string& input, const std::string& output,
                       std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {exe, kToken, "-i", input, "-ab", "128.00k"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        for (const char* word : {"-acodec", "mp3", "-y"}) {
            argv.push_back(word);
        }
        argv.push_back(output);
        return argv;
    };
    const struct {
        const char* name;
        std::vector<std::string> argv;
        int exitCode; // 0: any non-zero code
        const char* message;
    } cases[] = {
        {"bad token",
         {exe, "hhs-zhuw-xqcfyibrgrqtmx", "-i", in, "-acodec", "mp3", "-y", out},
         2,
         "usage:"},
        {"no token", {exe, "-i", in, "-acodec", "mp3", "-y", out}, 2, "usage:"},
        {"no arguments", {exe}, 2, "usage:"},
        {"unknown option", convert(in, out, {"-threads", "4"}), 2, "unknown option"},
        {"unknown codec", {exe, kToken, "-i", in, "-acodec", "vorbis", "-y", out}, 2, "-acodec"},
        {"length 0", convert(in, out, {"-t", "0"}), 2, "greater than 0"},
        {"negative length", convert(in, out, {"-ss", "00:00:30", "-t", "-30"}), 2,
         "greater than 0"},
        {"missing input", convert(work.Path("nothing.wav"), out), 0, "does not exist"},
        {"empty input", convert(work.Path("empty.wav"), out), 0, "cannot read"},
        {"header cut short", convert(work.Path("header-only.wav"), out), 0, "cannot read"},
        {"no audio stream", convert(work.Path("silent.mp4"), out), 0, "no audio stream"},
        {"malformed script", convert(work.Path("bad.avs"), out), 0, "script"},
        {"script names a missing source", convert(work.Path("lost.avs"), out), 0, "does not exist"},
        {"start past the end", convert(in, out, {"-ss", "00:00:05", "-t", "10"}), 0,
         "past the end"},
        {"output is the input", convert(work.Path("tone.mp3"), work.Path("tone.mp3")), 0,
         "is the input"},
        {"missing output folder", convert(in, work.Path("nowhere/result.mp3")), 0, "cannot write"},
        {"output folder is a file", convert(in, work.Path("tone.wav/result.mp3")), 0,
         "cannot write"},
    };
    const std::string mp3Before = ReadAll(work.Path("tone.mp3"));
    const std::vector<std::string> before = work.List();
    for (const auto& c : cases) {
        std::string output;
        const int code = CPipedChild::Run(c.argv, output);
        if (c.exitCode != 0) {
            EXPECT_EQ(c.exitCode, code) << c.name << ": " << output;
        } else {
            EXPECT_GT(code, 0) << c.name << ": " << output;
        }
        EXPECT_NE(std::string::npos, output.find(c.message)) << c.name << ": " << output;
        EXPECT_FALSE(CTestWorkspace::Exists(out)) << c.name;
        EXPECT_EQ(before, work.List()) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(work.Path("out"))) << c.name;
    }
    EXPECT_EQ(mp3Before, ReadAll(work.Path("tone.mp3")));
}

// "-y" replaces an older file, but nothing else that stands under the output name: a named pipe,
// a device node or a symbolic link (to a file or to a device) stays as it is.
TEST(AcmErrorTest, OverwriteOptionLeavesAnOutputThatIsNoRegularFileAlone) {
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("tone.wav", 0.5));
    const std::string target = work.WriteFile("target.mp3", "keep me");
    ASSERT_EQ(0, mkfifo(work.Path("fifo.mp3").c_str(), 0600));
    ASSERT_EQ(0, symlink(target.c_str(), work.Path("link.mp3").c_str()));
    ASSERT_EQ(0, symlink("/dev/null", work.Path("null-link.mp3").c_str()));
    ASSERT_EQ(0, symlink(work.Path("gone.mp3").c_str(), work.Path("dangling.mp3").c_str()));
    // A device node of its own (the same device as /dev/null) where the test may make one.
    const bool device = mknod(work.Path("device.mp3").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    struct Case {
        const char* name;
        mode_t type;
        std::string linkTarget; // for a symbolic link
    };
    std::vector<Case> cases = {
        {"fifo.mp3", S_IFIFO, ""},
        {"link.mp3", S_IFLNK, target},
        {"null-link.mp3", S_IFLNK, "/dev/null"},
        {"dangling.mp3", S_IFLNK, work.Path("gone.mp3")},
    };
    if (device) {
        cases.push_back({"device.mp3", S_IFCHR, ""});
    }
    const std::vector<std::string> before = work.List();
    for (const Case& c : cases) {
        const std::string output = work.Path(c.name);
        std::string log;
        EXPECT_GT(CPipedChild::Run(ConvertCommand(work.Path("tone.wav"), output), log, 20s), 0)
            << c.name << ": " << log;
        EXPECT_NE(std::string::npos, log.find("not a regular file")) << c.name << ": " << log;
        struct stat info {};
        ASSERT_EQ(0, lstat(output.c_str(), &info)) << c.name;
        EXPECT_EQ(c.type, info.st_mode & S_IFMT) << c.name;
        if (c.type == S_IFLNK) {
            std::error_code error;
            EXPECT_EQ(c.linkTarget, std::filesystem::read_symlink(output, error).string());
        }
        if (c.type == S_IFCHR) {
            EXPECT_EQ(makedev(1, 3), info.st_rdev);
        }
        EXPECT_EQ(before, work.List()) << c.name << ": something was added or removed";
    }
    EXPECT_EQ("keep me", ReadAll(target));
    struct stat null {};
    ASSERT_EQ(0, stat("/dev/null", &null));
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

TEST(AcmErrorTest, KeepsAnExistingOutputWithoutTheOverwriteOption) {
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("tone.wav", 0.5));
    const std::string output = work.WriteFile("old.mp3", "keep me");
    std::string log;
    EXPECT_NE(0, CPipedChild::Run({CTestWorkspace::EncoderPath(), kToken, "-i",
                                   work.Path("tone.wav"), "-acodec", "mp3", output},
                                  log));
    EXPECT_NE(std::string::npos, log.find("already exists")) << log;
    EXPECT_EQ("keep me", ReadAll(output));
    EXPECT_EQ(2u, work.List().size());
}

} // namespace

// A serving encoder ("--serve") run by the test: requests are written to its input, answers read
// from its joined output.
class CServedEncoder {
public:
    CServedEncoder() {
        m_started = m_child.Start({CTestWorkspace::EncoderPath(), kToken, "--serve"});
    }

    bool Started() const { return m_started; }
    CPipedChild& Child() { return m_child; }

    /// The request frame for a command line (its program name first); `id` names it.
    static std::string Frame(const std::string& id, const std::vector<std::string>& argv) {
        std::string body;
        for (size_t i = 1; i < argv.size(); ++i) {
            body += argv[i];
            body += '\0';
        }
        return "run " + id + " " + std::to_string(body.size()) + "\n" + body;
    }

    /// Sends a request, with `after` written right behind it; returns its id.
    std::string Send(const std::vector<std::string>& argv, const std::string& after = "") {
        const std::string id = "t" + std::to_string(++m_count);
        EXPECT_TRUE(m_child.WriteInput(Frame(id, argv) + after));
        return id;
    }

    /// Waits for the answer to request `id`: its exit code (-1 when none came in time), and in
    /// `output` what the encoder printed since the last answer.
    int Answer(const std::string& id, std::string& output,
               std::chrono::milliseconds timeout = 60s) {
        const std::string head = "acm-done " + id + " ";
        auto find = [&](const std::string& text) {
            size_t at = text.find(head, m_read);
            while (at != std::string::npos && at != m_read && text[at - 1] != '\n') {
                at = text.find(head, at + 1);
            }
            return at != std::string::npos && text.find('\n', at) != std::string::npos
                       ? at
                       : std::string::npos;
        };
        const bool answered = m_child.ReadUntil(
            [&](const std::string& text) { return find(text) != std::string::npos; }, timeout);
        const std::string& text = m_child.Output();
        if (!answered) {
            output = text.substr(m_read);
            return -1;
        }
        const size_t at = find(text);
        const size_t end = text.find('\n', at);
        output = text.substr(m_read, at - m_read);
        m_read = end + 1;
        return std::atoi(text.c_str() + at + head.size());
    }

    /// Output since the last answer.
    std::string Pending() const { return m_child.Output().substr(m_read); }
    size_t ReadOffset() const { return m_read; }

private:
    CPipedChild m_child;
    bool m_started = false;
    int m_count = 0;
    size_t m_read = 0;
};

// The lines of an encoder's output that say something else than progress.
std::vector<std::string> MessageLines(const std::string& output) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(output)) {
        if (!IsProgressLine(line)) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// One serving encoder takes requests of every kind one after another, and answers each with the
// exit code and the lines the same command line gives run alone, writing the same audio.
TEST(AcmServeTest, EachRequestEndsAsTheSameCommandLineRunAloneWould) {
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("tone.wav", 2.0));
    ASSERT_TRUE(work.MakeTone("mono.wav", 1.5, 22050, 1));
    const std::string exe = CTestWorkspace::EncoderPath();
    const std::string tone = work.Path("tone.wav");
    // Each command line names its output "@.ext"; the one-shot and served runs write apart.
    const struct {
        const char* name;
        std::vector<std::string> argv;
        const char* output; // the output's extension, empty when none is written
        bool succeeds = true;
    } cases[] = {
        {"mp3", ConvertCommand(tone, "@.mp3", "mp3"), ".mp3"},
        {"m4a clip",
         {exe, kToken, "-i", tone, "-ab", "96.00k", "-ss", "00:00:00.5", "-t", "1", "-acodec",
          "mpeg4aac", "-y", "@.m4a"},
         ".m4a"},
        {"wma mono",
         {exe, kToken, "-i", work.Path("mono.wav"), "-ab", "64.00k", "-ac", "1", "-ar", "22050",
          "-vol", "512", "-acodec", "wmav2", "-y", "@.wma"},
         ".wma"},
        {"aac", ConvertCommand(tone, "@.aac", "libfaac"), ".aac"},
        {"info", {exe, kToken, "-info", tone}, ""},
        {"missing input", ConvertCommand(work.Path("nothing.wav"), "@.mp3"), "", false},
        {"unknown option",
         {exe, kToken, "-i", tone, "-threads", "4", "-acodec", "mp3", "@.mp3"},
         "",
         false},
        {"bad token",
         {exe, "hhs-zhuw-xqcfyibrgrqtmx", "-i", tone, "-acodec", "mp3", "@.mp3"},
         "",
         false},
        {"mp3 again", ConvertCommand(tone, "@.mp3", "mp3"), ".mp3"},
    };
    CServedEncoder served;
    ASSERT_TRUE(served.Started());
    const pid_t pid = served.Child().Pid();
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string alone = work.Path("alone" + std::to_string(index));
        const std::string byServer = work.Path("served" + std::to_string(index));
        ++index;
        auto withOutput = [&](const std::string& base) {
            std::vector<std::string> argv = c.argv;
            for (std::string& arg : argv) {
                arg = ReplaceAll(arg, "@", base);
            }
            return argv;
        };
        std::string aloneOutput;
        const int aloneCode = CPipedChild::Run(withOutput(alone), aloneOutput);
        std::string servedOutput;
        const int servedCode = served.Answer(served.Send(withOutput(byServer)), servedOutput);
        EXPECT_EQ(aloneCode, servedCode) << servedOutput;
        EXPECT_EQ(MessageLines(aloneOutput),
                  MessageLines(ReplaceAll(servedOutput, byServer, alone)))
            << "alone:\n"
            << aloneOutput << "served:\n"
            << servedOutput;
        if (*c.output != '\0') {
            ASSERT_EQ(0, aloneCode) << aloneOutput;
            CMediaReport expected;
            CMediaReport actual;
            std::string error;
            ASSERT_TRUE(expected.Read(alone + c.output, error, true)) << error;
            ASSERT_TRUE(actual.Read(byServer + c.output, error, true)) << error;
            EXPECT_EQ(expected.m_codec, actual.m_codec);
            EXPECT_EQ(expected.m_sampleRate, actual.m_sampleRate);
            EXPECT_EQ(expected.m_channels, actual.m_channels);
            EXPECT_EQ(expected.m_tags, actual.m_tags);
            EXPECT_GT(actual.m_samples.size(), 0u);
            EXPECT_TRUE(expected.m_samples == actual.m_samples) << "the decoded audio differs";
        }
        EXPECT_EQ(c.succeeds, aloneCode == 0) << aloneOutput;
    }
    // Nothing but the outputs and the sources is left.
    for (const std::string& name : work.List()) {
        EXPECT_EQ(std::string::npos, name.find(".part")) << name;
    }
    EXPECT_EQ(pid, served.Child().Pid());
    served.Child().CloseInput();
    EXPECT_EQ(0, served.Child().Wait(10s)) << served.Pending();
}

// The quit key stops the request that runs, even one whose conversion has not begun yet; a quit
// key while no request runs is lost, and every later request converts.
TEST(AcmServeTest, QuitKeyStopsTheRunningRequestOnlyAndTheNextOneRuns) {
    std::signal(SIGPIPE, SIG_IGN);
    CTestWorkspace work;
    // A file, not a pipe: the conversion never waits long for its input, so it winds up and is
    // answered (an encoder held in a read ends itself instead, as a one-shot one does).
    ASSERT_TRUE(work.MakeTone("long.wav", 900.0, 8000, 1));
    ASSERT_TRUE(work.MakeTone("tone.wav", 1.0));
    const std::string quitKey = std::string("q") + std::string(9, '\0');
    CServedEncoder served;
    ASSERT_TRUE(served.Started());

    // Mid-way through a conversion.
    const std::string first =
        served.Send(ConvertCommand(work.Path("long.wav"), work.Path("stopped.m4a"), "mpeg4aac"));
    ASSERT_TRUE(served.Child().ReadUntil(
        [&](const std::string& text) {
            const std::vector<double> times = ProgressTimes(text.substr(served.ReadOffset()));
            return times.size() >= 2 && times.back() > 0.2;
        },
        10s))
        << served.Pending();
    ASSERT_TRUE(served.Child().WriteInput(quitKey));
    std::string output;
    EXPECT_EQ(0, served.Answer(first, output, 10s)) << output;
    EXPECT_NE(std::string::npos, output.find("Conversion stopped.")) << output;
    EXPECT_FALSE(CTestWorkspace::Exists(work.Path("stopped.m4a")));

    // A quit key between requests, then one right behind a request.
    ASSERT_TRUE(served.Child().WriteInput(quitKey));
    const std::string second =
        served.Send(ConvertCommand(work.Path("tone.wav"), work.Path("a.mp3")));
    EXPECT_EQ(0, served.Answer(second, output)) << output;
    EXPECT_TRUE(CTestWorkspace::Exists(work.Path("a.mp3"))) << output;
    const std::string third =
        served.Send(ConvertCommand(work.Path("tone.wav"), work.Path("b.mp3")), quitKey);
    EXPECT_EQ(0, served.Answer(third, output)) << output;
    EXPECT_NE(std::string::npos, output.find("Conversion stopped.")) << output;
    EXPECT_FALSE(CTestWorkspace::Exists(work.Path("b.mp3")));

    const std::string fourth =
        served.Send(ConvertCommand(work.Path("tone.wav"), work.Path("c.mp3")));
    EXPECT_EQ(0, served.Answer(fourth, output)) << output;
    EXPECT_TRUE(CTestWorkspace::Exists(work.Path("c.mp3"))) << output;
    EXPECT_EQ(std::string::npos, output.find("stopped")) << output;
    served.Child().CloseInput();
    EXPECT_EQ(0, served.Child().Wait(10s));
    for (const std::string& name : work.List()) {
        EXPECT_EQ(std::string::npos, name.find(".part")) << name;
    }
}

// A request that cannot be read is answered as bad usage and the next one is served; a
// termination signal stops the running request and ends the encoder, as it ends a one-shot run.
TEST(AcmServeTest, UnreadableRequestsAreAnsweredAndASignalEndsTheEncoder) {
    std::signal(SIGPIPE, SIG_IGN);
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("long.wav", 20.0));
    ASSERT_TRUE(work.MakeTone("tone.wav", 1.0));
    CServedEncoder served;
    ASSERT_TRUE(served.Started());
    const struct {
        const char* name;
        std::string bytes;
        const char* id;
        const char* message;
    } cases[] = {
        {"no request word", "hello there\n", "-", "cannot read the request"},
        {"no length", "run x1\n", "x1", "cannot read the request"},
        {"length not a number", "run x2 ten\n", "x2", "cannot read the request"},
        {"arguments not NUL-ended", "run x3 5\nabcde", "x3", "not NUL-ended"},
        {"too long", "run x4 99999999999\n", "x4", "bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(served.Child().WriteInput(c.bytes));
        std::string output;
        EXPECT_EQ(2, served.Answer(c.id, output, 10s)) << output;
        EXPECT_NE(std::string::npos, output.find(c.message)) << output;
        const std::string id =
            served.Send(ConvertCommand(work.Path("tone.wav"), work.Path("t.mp3")));
        EXPECT_EQ(0, served.Answer(id, output)) << output;
    }

    const std::string fifo = work.Path("input.wav");
    CSlowInput input(fifo, ReadAll(work.Path("long.wav")), 44100 * 4 * 6, true);
    const std::string id = served.Send(ConvertCommand(fifo, work.Path("stopped.mp3")));
    ASSERT_TRUE(served.Child().ReadUntil(
        [&](const std::string& text) {
            return ProgressTimes(text.substr(served.ReadOffset())).size() >= 2;
        },
        10s))
        << served.Pending();
    ASSERT_TRUE(served.Child().Signal(SIGTERM));
    // Answered with 1, or, when the stalled input holds the conversion, ended at once with 1.
    EXPECT_EQ(1, served.Child().Wait(10s));
    const std::string output = served.Pending();
    EXPECT_NE(std::string::npos, output.find("Conversion stopped.")) << output;
    const size_t answer = output.find("acm-done ");
    if (answer != std::string::npos) {
        EXPECT_EQ("acm-done " + id + " 1\n", output.substr(answer)) << output;
    }
    EXPECT_FALSE(CTestWorkspace::Exists(work.Path("stopped.mp3")));
    unlink(fifo.c_str());
}
