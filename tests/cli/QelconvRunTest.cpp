// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// qelconv as one run among others: its signals, its trace and its messages.
#include "EngineTestSupport.h"
#include "QelconvChild.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Where `text` holds a control character other than the line end, a C1 control or a byte that is
// not UTF-8; npos when nowhere. Overlong forms are out of this check's scope.
size_t UnsafeByteAt(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\n') || byte == 0x7f) {
                return at;
            }
            ++at;
            continue;
        }
        const size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 ? 2 : 0;
        if (length == 0 || at + length > text.size()) {
            return at;
        }
        for (size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) {
                return at;
            }
        }
        if (byte == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0) {
            return at;
        }
        at += length;
    }
    return std::string::npos;
}

struct NameCase {
    const char* name;
    std::string file;    // the source's name, as raw bytes
    std::string printed; // how its line shows it
};

class NameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameTest, ANamesControlBytesArePrintedEscaped) {
    const NameCase& name = GetParam();
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("tone.wav"), 1));
    fs::rename(dir.File("tone.wav"), dir.File(name.file));
    std::string output;
    ASSERT_EQ(QelconvChild::Run(dir.Path(), {"--output", "out", "--", name.file}, &output), 0)
        << output;
    EXPECT_NE(output.find("converted " + name.printed + " -> out/"), std::string::npos) << output;
    EXPECT_EQ(UnsafeByteAt(output), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    ::testing::Values(NameCase{"Escape", "red\033[31m.wav", "red\\x1b[31m.wav"},
                      NameCase{"NewLine", "two\nlines.wav", "two\\x0alines.wav"},
                      NameCase{"Return", "back\rover.wav", "back\\x0dover.wav"},
                      NameCase{"Bell", "ring\a.wav", "ring\\x07.wav"},
                      NameCase{"Delete", "del\x7f.wav", "del\\x7f.wav"},
                      NameCase{"C1Csi",
                               "csi\xc2\x9b"
                               "31m.wav",
                               "csi\\xc2\\x9b31m.wav"},
                      NameCase{"BadUtf8", "latin\xe9.wav", "latin\\xe9.wav"},
                      NameCase{"GoodUtf8", "caf\xc3\xa9 \xe2\x99\xab.wav",
                               "caf\xc3\xa9 \xe2\x99\xab.wav"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QelconvMessages, AFileNameBeginningWithADashIsConvertedAfterDoubleDash) {
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("-dash.wav"), 1));
    std::string output;
    EXPECT_EQ(QelconvChild::Run(dir.Path(), {"--output", "out", "-dash.wav"}, &output), 2);
    EXPECT_NE(output.find("qelconv: use -- before file names that begin with -\n"),
              std::string::npos)
        << output;
    ASSERT_EQ(QelconvChild::Run(dir.Path(), {"--output", "out", "--", "-dash.wav"}, &output), 0)
        << output;
    EXPECT_NEAR(MediaLength(dir.File("out/-dash.mp3")), 1.0, 0.5) << output;
}

struct FolderErrorCase {
    const char* name;
    const char* output;
    const char* reason;
};

class OutputFolderTest : public ::testing::TestWithParam<FolderErrorCase> {};

TEST_P(OutputFolderTest, AnOutputFolderThatCannotBeMadeSaysWhy) {
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("tone.wav"), 1));
    WriteFile(dir.File("file"), "a file, not a folder");
    std::string output;
    EXPECT_EQ(QelconvChild::Run(dir.Path(), {"--output", GetParam().output, "tone.wav"}, &output),
              1);
    EXPECT_NE(output.find(std::string("qelconv: cannot create the output folder ") +
                          GetParam().output + ": " + GetParam().reason + "\n"),
              std::string::npos)
        << output;
}

INSTANTIATE_TEST_SUITE_P(OutputFolders, OutputFolderTest,
                         ::testing::Values(FolderErrorCase{"BelowAFile", "file/out",
                                                           "Not a directory"},
                                           FolderErrorCase{"AFile", "file", "Not a directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The trace file a failure line names, or empty.
std::string TraceNamedIn(const std::string& output) {
    const std::string marker = "(trace: ";
    const size_t at = output.find(marker);
    if (at == std::string::npos) {
        return std::string();
    }
    const size_t start = at + marker.size();
    const size_t end = output.find(")\n", start);
    return end == std::string::npos ? std::string() : output.substr(start, end - start);
}

TEST(QelconvTrace, RunsSideBySideEachKeepTheirOwnTrace) {
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("alpha.wav"), 2));
    ASSERT_TRUE(MakeTone(dir.File("beta.wav"), 2));
    ASSERT_TRUE(MakeTone(dir.File("long.wav"), 20, "8000"));
    fs::create_directories(dir.File("a"));
    fs::create_directories(dir.File("b"));
    // Each run fails on its short file (the clip starts after its end) while the other converts.
    QelconvChild first(dir.File("a"),
                       {"--start", "00:00:05", "--output", "out", "../alpha.wav", "../long.wav"});
    QelconvChild second(dir.File("b"),
                        {"--start", "00:00:05", "--output", "out", "../long.wav", "../beta.wav"});
    ASSERT_TRUE(first.WaitFor(120));
    ASSERT_TRUE(second.WaitFor(120));
    EXPECT_EQ(first.ExitCode(), 1) << first.Output();
    EXPECT_EQ(second.ExitCode(), 1) << second.Output();
    const std::string firstTrace = TraceNamedIn(first.Output());
    const std::string secondTrace = TraceNamedIn(second.Output());
    ASSERT_FALSE(firstTrace.empty()) << first.Output();
    ASSERT_FALSE(secondTrace.empty()) << second.Output();
    EXPECT_NE(firstTrace, secondTrace);
    EXPECT_EQ(TracesOfRun(first.Pid()), std::vector<std::string>{firstTrace});
    EXPECT_EQ(TracesOfRun(second.Pid()), std::vector<std::string>{secondTrace});
    const std::string firstText = ReadFile(firstTrace);
    const std::string secondText = ReadFile(secondTrace);
    EXPECT_NE(firstText.find("alpha.wav"), std::string::npos) << firstText;
    EXPECT_EQ(firstText.find("beta.wav"), std::string::npos) << firstText;
    EXPECT_NE(secondText.find("beta.wav"), std::string::npos) << secondText;
    EXPECT_EQ(secondText.find("alpha.wav"), std::string::npos) << secondText;
    EXPECT_EQ(firstText.find('\0'), std::string::npos);
    EXPECT_EQ(secondText.find('\0'), std::string::npos);
    fs::remove(firstTrace);
    fs::remove(secondTrace);
}

TEST(QelconvTrace, OnlyTheNewestTracesAreKept) {
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("tone.wav"), 1));
    // Traces of runs long over, older than any real one; no process has these ids.
    std::vector<std::string> old;
    for (int i = 0; i < 25; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "qelconv-20000101-0000%02d-999999999.dbg", i);
        old.push_back(BinFolder() + name);
        WriteFile(old.back(), "an old run\n");
    }
    QelconvChild child(dir.Path(), {"--output", "out", "tone.wav"});
    ASSERT_TRUE(child.WaitFor(120));
    EXPECT_EQ(child.ExitCode(), 0) << child.Output();
    EXPECT_EQ(TracesOfRun(child.Pid()).size(), 1u);
    // 25 old ones and the new one: at least the 6 oldest go, whatever other runs left.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FALSE(fs::exists(old[i])) << old[i];
    }
    for (const std::string& path : old) {
        fs::remove(path);
    }
    for (const std::string& path : TracesOfRun(child.Pid())) {
        fs::remove(path);
    }
}

TEST(QelconvTrace, ATraceThatCannotBeWrittenIsSaidOnce) {
    TempDir dir;
    std::vector<std::string> arguments = {"--jobs", "1", "--output", "out"};
    for (int i = 0; i < 7; ++i) {
        arguments.push_back("tone" + std::to_string(i) + ".wav");
        ASSERT_TRUE(MakeTone(dir.File(arguments.back()), 1));
    }
    // The trace outgrows the limit within a few files, the status lines do not; the outputs
    // cannot be written either, so every file fails.
    ChildSetup setup;
    setup.maxFileSize = 1400;
    std::string output;
    QelconvChild child(dir.Path(), arguments, setup);
    ASSERT_TRUE(child.WaitFor(120));
    output = child.Output();
    EXPECT_EQ(child.ExitCode(), 1) << output;
    const std::string warning = "qelconv: cannot write the trace file ";
    const size_t at = output.find(warning);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.find(warning, at + 1), std::string::npos) << output;
    EXPECT_NE(output.find("File too large"), std::string::npos) << output;
    for (const std::string& path : TracesOfRun(child.Pid())) {
        fs::remove(path);
    }
}

TEST(QelconvTrace, StatusLinesNeverLandInTheTraceWhenStandardOutputIsClosed) {
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("tone.wav"), 1));
    ChildSetup setup;
    setup.stdoutClosed = true;
    QelconvChild child(dir.Path(), {"--output", "out", "tone.wav"}, setup);
    ASSERT_TRUE(child.WaitFor(120));
    EXPECT_EQ(child.ExitCode(), 0) << child.Output();
    EXPECT_NEAR(MediaLength(dir.File("out/tone.mp3")), 1.0, 0.5);
    const std::vector<std::string> traces = TracesOfRun(child.Pid());
    ASSERT_EQ(traces.size(), 1u);
    const std::string trace = ReadFile(traces.front());
    EXPECT_FALSE(trace.empty());
    EXPECT_EQ(trace.find("converted tone.wav"), std::string::npos) << trace;
    fs::remove(traces.front());
}

struct CtrlCCase {
    const char* name;
    const char* outputMarker; // begins the name of an output being written when caught
    int files;
};

class CtrlCTest : public ::testing::TestWithParam<CtrlCCase> {};

// Ctrl+C goes to the whole process group: qelconv and its encoder, which may end first.
TEST_P(CtrlCTest, ACtrlCIsAStopNeverAFailure) {
    const CtrlCCase& press = GetParam();
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("first.wav"), 0.3));
    std::vector<std::string> arguments = {"--jobs", "1", "--output", "out"};
    for (int i = 0; i < press.files; ++i) {
        const std::string name = "t" + std::to_string(i) + ".wav";
        fs::copy_file(dir.File("first.wav"), dir.File(name));
        arguments.push_back(name);
    }
    if (press.files == 0) {
        ASSERT_TRUE(MakeTone(dir.File("long.wav"), 30 * 60, "8000"));
        arguments.push_back("long.wav");
    }
    ChildSetup setup;
    setup.ownGroup = true;
    QelconvChild child(dir.Path(), arguments, setup);
    // Caught in the act: the encoder runs, and outputs of the kind asked for are being written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool caught = false;
    while (!caught && std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.File("out"), error)) {
            caught = caught || entry.path().filename().string().rfind(press.outputMarker, 0) == 0;
        }
        caught = caught && !child.EncoderChildren().empty();
    }
    ASSERT_TRUE(caught) << child.Output();
    ASSERT_EQ(kill(-child.Pid(), SIGINT), 0);
    ASSERT_TRUE(child.WaitFor(30)) << child.Output();
    EXPECT_EQ(child.ExitCode(), 130) << child.Output();
    EXPECT_EQ(child.Output().find("FAILED"), std::string::npos) << child.Output();
    EXPECT_FALSE(fs::exists(dir.File("out/long.mp3")));
    for (const std::string& path : TracesOfRun(child.Pid())) {
        fs::remove(path);
    }
}

INSTANTIATE_TEST_SUITE_P(CtrlC, CtrlCTest,
                         // Files are measured in this process: among many short conversions
                         // the one caught may end before qelconv hears the signal.
                         ::testing::Values(CtrlCCase{"AmongShortConversions", "t", 200},
                                           CtrlCCase{"DuringAConversion", "long", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop that finds the encoder no longer reading: the quit key goes into a pipe without a reader,
// which must not end qelconv. The stand-in encoder closes its input, says so, and ends a moment
// later by itself.
TEST(QelconvStop, AStopAfterTheEncoderClosedItsInputIsStillAStop) {
    TempDir dir;
    const std::string bin = dir.File("bin/");
    fs::create_directories(bin);
    fs::copy_file(BinFolder() + "qelconv", bin + "qelconv");
    {
        std::ofstream script(bin + "acm.exe");
        script << "#!/bin/sh\n"
               << "case \" $* \" in *\" -info \"*) exec '" << BinFolder()
               << "acm.exe' \"$@\" ;; esac\n"
               << "exec 0<&-\n"
               << ": > '" << dir.File("closed") << "'\n"
               << "sleep 2\n";
    }
    fs::permissions(bin + "acm.exe", fs::perms::owner_all);
    ASSERT_TRUE(MakeTone(dir.File("tone.wav"), 0.3));
    ChildSetup setup;
    setup.program = bin + "qelconv";
    QelconvChild child(dir.Path(), {"--jobs", "1", "--output", "out", "tone.wav"}, setup);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(dir.File("closed")) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(fs::exists(dir.File("closed"))) << child.Output();
    // Only qelconv hears it, so the encoder is still there (without its input) for the quit key.
    ASSERT_EQ(kill(child.Pid(), SIGINT), 0);
    ASSERT_TRUE(child.WaitFor(30)) << child.Output();
    EXPECT_EQ(child.ExitCode(), 130) << child.Output();
    for (const std::string& path : TracesOfRun(child.Pid())) {
        fs::remove(path);
    }
}

} // namespace
