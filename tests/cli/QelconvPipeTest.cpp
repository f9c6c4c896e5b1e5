// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// qelconv in a shell pipeline: names read from a list, a dry run, quiet runs, and results kept
// apart from failures.
#include "EngineTestSupport.h"
#include "QelconvChild.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The temporary stream writes the bytes unchanged, NULs and line ends included. It is flushed and
// closed at the end of the statement, before the child reads the file.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// With "--files-from -" and "-0", the names come from standard input, separated by NUL bytes.
TEST(QelconvPipe, NulNamesFromStandardInputKeepTheirFoldersUnderTheOutput) {
    TempDir dir;
    fs::create_directories(dir.File("a/b"));
    fs::create_directories(dir.File("c"));
    // A line end inside a name: only NUL bytes may separate the names.
    const std::vector<std::string> names = {"a/b/x.wav", "a/y z.wav", "c/two\nlines.wav"};
    std::string list;
    for (const std::string& name : names) {
        ASSERT_TRUE(MakeTone(dir.File(name), 1));
        list += name + '\0';
    }
    // The same name given a second time must not give a second output named "x (2).mp3".
    list += std::string("a/b/x.wav") + '\0'; // named twice, converted once
    WriteFile(dir.File("list"), list);

    ChildSetup setup;
    // The list file becomes the child's standard input, which "--files-from -" reads.
    setup.input = dir.File("list");
    QelconvChild child(dir.Path(), {"--files-from", "-", "-0", "--jobs", "2", "--output", "OUT"},
                       setup);
    ASSERT_TRUE(child.WaitFor(120));
    const std::string output = child.Output();
    EXPECT_EQ(child.ExitCode(), 0) << output;
    // Each output keeps the source's folders below OUT, including the name that holds a line end.
    // The check after the loop rules out an output flattened into OUT itself.
    for (const char* expected : {"OUT/a/b/x.mp3", "OUT/a/y z.mp3", "OUT/c/two\nlines.mp3"}) {
        EXPECT_EQ(AudioCodecOf(dir.File(expected)), "mp3") << expected << " after:\n" << output;
    }
    EXPECT_FALSE(fs::exists(dir.File("OUT/a/b/x (2).mp3"))) << output;
    EXPECT_FALSE(fs::exists(dir.File("OUT/x.mp3"))) << output;
}

// One dry run under an --existing policy, with or without an earlier output already in place.
struct DryCase {
    const char* name;
    const char* existing; // the --existing policy
    bool outputThere;     // an earlier output is in place
    const char* line;     // what the dry run prints
};

// The prefix "would convert", "would skip" or "would rename", plus any suffix, must match what the
// real run would do under each policy.
const DryCase kDryCases[] = {
    {"Convert", "skip", false, "would convert tone.wav -> out/tone.mp3\n"},
    {"Skip", "skip", true, "would skip tone.wav -> out/tone.mp3: it is up to date\n"},
    {"Rename", "rename", true, "would rename tone.wav -> out/tone (2).mp3\n"},
    {"Overwrite", "overwrite", true, "would convert tone.wav -> out/tone.mp3 (replacing it)\n"},
};

class DryRunTest : public ::testing::TestWithParam<DryCase> {};

TEST_P(DryRunTest, TellsWhatWouldHappenAndWritesNothing) {
    const DryCase& dry = GetParam();
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("tone.wav"), 1));
    if (dry.outputThere) {
        fs::create_directories(dir.File("out"));
        ASSERT_TRUE(MakeTone(dir.File("out/tone.mp3"), 1));
    }
    // Adding or removing a file in a folder changes the folder's modification time. An unchanged
    // time therefore shows the dry run wrote nothing. The default value is never compared, because
    // it is only used when "out" is absent.
    const auto before =
        fs::exists(dir.File("out")) ? fs::last_write_time(dir.File("out")) : fs::file_time_type();
    QelconvChild child(dir.Path(),
                       {"-n", "--existing", dry.existing, "--output", "out", "tone.wav"});
    ASSERT_TRUE(child.WaitFor(60));
    const std::string output = child.Output();
    EXPECT_EQ(child.ExitCode(), 0) << output;
    // Exact equality: the single "would ..." line is all the dry run prints.
    EXPECT_EQ(output, dry.line);
    // Nothing written: no output folder made, no file added to it, no trace of an encoder.
    EXPECT_EQ(fs::exists(dir.File("out")), dry.outputThere);
    if (dry.outputThere) {
        EXPECT_EQ(fs::last_write_time(dir.File("out")), before);
    }
    EXPECT_FALSE(fs::exists(dir.File("out/tone (2).mp3")));
    // No trace files left behind by this run's process id.
    EXPECT_TRUE(TracesOfRun(child.Pid()).empty());
}

INSTANTIATE_TEST_SUITE_P(Policies, DryRunTest, ::testing::ValuesIn(kDryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One run given an existing and a missing source, with the texts expected on standard output, on
// standard error, or nowhere.
struct StreamCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> out;     // in standard output
    std::vector<std::string> errors;  // in standard error
    std::vector<std::string> nowhere; // in neither
};

// none.wav never exists, so every case has one failure and must exit with 1. In Verbose, the
// encoder's command line ("-acodec mp3") goes to standard error along with the failure.
const StreamCase kStreamCases[] = {
    {"Normal", {}, {"converted tone.wav -> out/tone.mp3\n"}, {"FAILED none.wav: "}, {}},
    {"Quiet", {"--quiet"}, {}, {"FAILED none.wav: "}, {"converted"}},
    {"Verbose",
     {"--verbose"},
     {"converted tone.wav -> out/tone.mp3\n"},
     {"-acodec mp3", "FAILED none.wav: "},
     {}},
    {"DryRun", {"--dry-run"}, {"would convert tone.wav -> out/tone.mp3\n"}, {"none.wav"}, {}},
};

class StreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamTest, ResultsOnStandardOutputFailuresOnStandardError) {
    const StreamCase& stream = GetParam();
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("tone.wav"), 1));
    std::vector<std::string> arguments = stream.options;
    arguments.insert(arguments.end(), {"--jobs", "1", "--output", "out", "tone.wav", "none.wav"});
    ChildSetup setup;
    // Sends standard error to its own file, which Errors reads apart from Output.
    setup.errorsApart = true;
    QelconvChild child(dir.Path(), arguments, setup);
    ASSERT_TRUE(child.WaitFor(120));
    const std::string out = child.Output();
    const std::string errors = child.Errors();
    EXPECT_EQ(child.ExitCode(), 1) << out << errors;
    for (const std::string& text : stream.out) {
        EXPECT_NE(out.find(text), std::string::npos) << text << " in:\n" << out;
        EXPECT_EQ(errors.find(text), std::string::npos) << text << " in:\n" << errors;
    }
    for (const std::string& text : stream.errors) {
        EXPECT_NE(errors.find(text), std::string::npos) << text << " in:\n" << errors;
        EXPECT_EQ(out.find(text), std::string::npos) << text << " in:\n" << out;
    }
    for (const std::string& text : stream.nowhere) {
        EXPECT_EQ((out + errors).find(text), std::string::npos) << text << " in:\n"
                                                                << out << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamTest, ::testing::ValuesIn(kStreamCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QelconvPipe, TheStatusLineIsCutToTheTerminalsWidth) {
    TempDir dir;
    const std::string name = "a-tone-with-a-name-far-longer-than-the-narrow-terminal.wav";
    ASSERT_TRUE(MakeTone(dir.File(name), 2));
    std::string output;
    // With 40 columns, any status drawing must stay at 39 characters or fewer, so it never wraps
    // onto a second line.
    const size_t columns = 40;
    ASSERT_EQ(QelconvChild::RunOnTerminal(dir.Path(), {"--output", "out", name}, &output, 120,
                                          static_cast<int>(columns)),
              0)
        << output;
    // Each drawing after "\r\033[K" that a line end does not close is the status line.
    int statusLines = 0;
    const std::string clear = "\r\033[K";
    // `at` is moved past the clearing sequence before the next search, so each search begins after
    // the previous match and the loop moves forward.
    for (size_t at = output.find(clear); at != std::string::npos; at = output.find(clear, at)) {
        at += clear.size();
        const size_t end = output.find_first_of("\r\n", at);
        // When no line end follows, npos is passed as the length and the rest of the output is
        // taken.
        const std::string drawn = output.substr(at, end == std::string::npos ? end : end - at);
        // A drawing closed by "\n" is a finished line such as "converted ...", not the status
        // line.
        if (end != std::string::npos && output[end] == '\n') {
            continue;
        }
        // Status lines start with '['. For example, "\r\033[K[50%] a-tone..." followed by another
        // "\r" is counted and must be shorter than 40.
        if (drawn.find('[') == 0) {
            ++statusLines;
            EXPECT_LT(drawn.size(), columns) << drawn;
        }
    }
    EXPECT_GT(statusLines, 0) << output;
}

struct PlainCase {
    const char* variable;
    const char* value;
};

class PlainTerminalTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainTerminalTest, DrawsNoEscapeSequences) {
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("tone.wav"), 1));
    // The variable is set in the test's own environment so the child inherits it. The earlier
    // value is put back, or the variable removed, before any check can end the test.
    const char* before = std::getenv(GetParam().variable);
    const std::string kept = before ? before : "";
    setenv(GetParam().variable, GetParam().value, 1);
    std::string output;
    const int code =
        QelconvChild::RunOnTerminal(dir.Path(), {"--output", "out", "tone.wav"}, &output);
    if (before) {
        setenv(GetParam().variable, kept.c_str(), 1);
    } else {
        unsetenv(GetParam().variable);
    }
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("converted tone.wav -> out/tone.mp3"), std::string::npos) << output;
    // Not a single escape byte may appear anywhere in what the child drew.
    EXPECT_EQ(output.find('\033'), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Variables, PlainTerminalTest,
                         ::testing::Values(PlainCase{"TERM", "dumb"}, PlainCase{"NO_COLOR", "1"}),
                         [](const auto& info) { return std::string(info.param.variable); });

} // namespace
