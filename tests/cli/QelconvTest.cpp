// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// qelconv end to end: the built program run as a child, on media made with the ffmpeg tool,
// converted by the real encoder.
#include "EngineTestSupport.h"
#include "QelVersion.h"
#include "QelconvChild.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Prepending "\n" lets a match at the very start of the output count, and wrapping the line in
// "\n" on both sides means only a whole line matches, never a prefix or a part. For example,
// "converted a -> b\n" yields a match for the line "converted a -> b" at position 0, but not for
// "converted a". A last line that has no newline after it never matches.
bool HasLine(const std::string& output, const std::string& line) {
    return ("\n" + output).find("\n" + line + "\n") != std::string::npos;
}

// One --to value, the extension its output file should get, and the codec name AudioCodecOf should
// report for that file; the wma target reports "wmav2", and m4a and aac both report "aac".
struct TargetCase {
    const char* to;
    const char* extension;
    const char* codec;
};

class TargetTest : public ::testing::TestWithParam<TargetCase> {};

// The 4 s tone must come out in out/ with the target's extension and codec, within 0.5 s of the
// source's length, and be announced on a line of its own.
TEST_P(TargetTest, ConvertsToTheTargetsCodecWithTheSourcesLength) {
    const TargetCase& target = GetParam();
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("tone.wav"), 4));
    std::string output;
    ASSERT_EQ(
        QelconvChild::Run(dir.Path(), {"--to", target.to, "--output", "out", "tone.wav"}, &output),
        0)
        << output;
    // The output keeps the source's base name "tone" and takes only the target's extension.
    const std::string result = dir.File(std::string("out/tone") + target.extension);
    ASSERT_TRUE(FileExists(result)) << output;
    EXPECT_EQ(AudioCodecOf(result), target.codec);
    EXPECT_NEAR(MediaLength(result), 4.0, 0.5);
    EXPECT_TRUE(HasLine(output, std::string("converted tone.wav -> out/tone") + target.extension))
        << output;
}

// --to reads the name without regard to case (the last case).
INSTANTIATE_TEST_SUITE_P(Targets, TargetTest,
                         ::testing::Values(TargetCase{"mp3", ".mp3", "mp3"},
                                           TargetCase{"wma", ".wma", "wmav2"},
                                           TargetCase{"aac", ".aac", "aac"},
                                           TargetCase{"M4a", ".m4a", "aac"}),
                         [](const auto& info) { return std::string(info.param.to); });

// The clip options for one case, and the length in seconds the output of the ten-second source
// should have.
struct ClipCase {
    const char* name;
    std::vector<std::string> arguments;
    double length;
};

class ClipTest : public ::testing::TestWithParam<ClipCase> {};

// The expected length follows from the window: "Middle" keeps 5 - 2 = 3 s, "StartOnly" keeps 10 -
// 6 = 4 s, and "EndOnly" keeps 0 to 4 s.
TEST_P(ClipTest, StartAndEndChooseThePartConverted) {
    const ClipCase& clip = GetParam();
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("ten.wav"), 10));
    std::vector<std::string> arguments = clip.arguments;
    // The output folder and the source are appended after the case's own options, so the source is
    // always the last argument.
    arguments.insert(arguments.end(), {"--output", "out", "ten.wav"});
    std::string output;
    ASSERT_EQ(QelconvChild::Run(dir.Path(), arguments, &output), 0) << output;
    EXPECT_NEAR(MediaLength(dir.File("out/ten.mp3")), clip.length, 0.5) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Clips, ClipTest,
    ::testing::Values(ClipCase{"Whole", {}, 10},
                      ClipCase{"Middle", {"--start", "00:00:02", "--end", "00:00:05"}, 3},
                      ClipCase{"EndOnly", {"--end", "00:00:04"}, 4},
                      ClipCase{"StartOnly", {"--start", "00:00:06"}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Subfolders are mirrored under out/, and only the last extension is swapped: "top.wav.mp3" is
// already an mp3 name and stays "top.wav.mp3". The mp4 with a video and an audio stream yields an
// audio-only mp3. The text file yields no output, and its name appears nowhere in the messages.
TEST(QelconvFolder, KeepsTheFolderStructureUnderTheOutputFolder) {
    TempDir dir;
    fs::create_directories(dir.File("in/sub/deeper"));
    ASSERT_TRUE(MakeTone(dir.File("in/top.wav.mp3"), 2));
    ASSERT_TRUE(MakeTone(dir.File("in/sub/middle.ogg"), 2));
    ASSERT_TRUE(MakeMedia(dir.File("in/sub/deeper/film.mp4"),
                          {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=2", "-f",
                           "lavfi", "-i", "sine=duration=2", "-shortest"}));
    WriteFile(dir.File("in/sub/notes.txt"), "not media");
    std::string output;
    ASSERT_EQ(QelconvChild::Run(dir.Path(), {"--jobs", "2", "--output", "out", "in"}, &output), 0)
        << output;
    for (const char* file : {"out/top.wav.mp3", "out/sub/middle.mp3", "out/sub/deeper/film.mp3"}) {
        EXPECT_NEAR(MediaLength(dir.File(file)), 2.0, 0.5) << file << "\n" << output;
    }
    EXPECT_FALSE(FileExists(dir.File("out/sub/notes.mp3")));
    EXPECT_EQ(output.find("notes"), std::string::npos) << output;
}

// Files tone00 to tone34 are made by copying one half-second mp3; every one of them must give an
// .mp3 in out/.
TEST(QelconvFolder, ConvertsMoreFilesThanTheWindowsListHolds) {
    TempDir dir;
    fs::create_directories(dir.File("many"));
    ASSERT_TRUE(MakeTone(dir.File("many/tone00.mp3"), 0.5));
    constexpr int kFiles = 35; // the window's list holds 30
    for (int i = 1; i < kFiles; ++i) {
        // Adding 100 and dropping the first digit pads to two digits: for i = 7, "107" becomes
        // "07".
        fs::copy_file(dir.File("many/tone00.mp3"),
                      dir.File("many/tone" + std::to_string(100 + i).substr(1) + ".mp3"));
    }
    std::string output;
    ASSERT_EQ(QelconvChild::Run(dir.Path(), {"--jobs", "2", "--output", "out", "many"}, &output), 0)
        << output;
    // Only files ending in .mp3 are counted, so a leftover of another name in out/ does not raise
    // the count.
    int converted = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.File("out"))) {
        converted += entry.path().extension() == ".mp3" ? 1 : 0;
    }
    EXPECT_EQ(converted, kFiles) << output;
}

// A missing file, or one holding the given text, placed between two good tones; the reason is a
// substring expected on its FAILED line.
struct FailureCase {
    const char* name;
    const char* file;
    const char* content; // null: the file is missing
    const char* reason;
};

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

// With one job the three sources run in order. The bad one in the middle must give exit code 1, a
// FAILED line with its reason and a trace reference, and must not stop either neighbour from being
// converted.
TEST_P(FailureTest, NamesTheFileAndReasonAndConvertsTheOthers) {
    const FailureCase& failure = GetParam();
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("first.wav"), 2));
    ASSERT_TRUE(MakeTone(dir.File("last.wav"), 2));
    if (failure.content) {
        WriteFile(dir.File(failure.file), failure.content);
    }
    std::string output;
    ASSERT_EQ(
        QelconvChild::Run(dir.Path(),
                          {"--jobs", "1", "--output", "out", "first.wav", failure.file, "last.wav"},
                          &output),
        1)
        << output;
    const std::string prefix = std::string("FAILED ") + failure.file + ": ";
    const size_t at = output.find(prefix);
    ASSERT_NE(at, std::string::npos) << output;
    // The line runs from the prefix to the next newline; if none follows, find returns npos and
    // substr clamps to the end of the output.
    const std::string line = output.substr(at, output.find('\n', at) - at);
    EXPECT_NE(line.find(failure.reason), std::string::npos) << line;
    EXPECT_NE(line.find("(trace: "), std::string::npos) << line;
    EXPECT_NEAR(MediaLength(dir.File("out/first.mp3")), 2.0, 0.5) << output;
    EXPECT_NEAR(MediaLength(dir.File("out/last.mp3")), 2.0, 0.5) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureTest,
    ::testing::Values(FailureCase{"Missing", "gone.mp3", nullptr, "No such file"},
                      FailureCase{"Undecodable", "noise.mp3",
                                  "this is no audio at all, only text pretending to be one",
                                  "not a media file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Starting at 30 s in a 2 s source makes the conversion fail. The FAILED line must carry the
// encoder's "Error: " text and a trace reference, and no output file may be left.
TEST(QelconvFailure, AnEncoderFailureNamesTheEncodersErrorLine) {
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("short.wav"), 2));
    std::string output;
    ASSERT_EQ(QelconvChild::Run(dir.Path(), {"--start", "00:00:30", "--output", "out", "short.wav"},
                                &output),
              1)
        << output;
    EXPECT_NE(output.find("FAILED short.wav: Error: "), std::string::npos) << output;
    EXPECT_NE(output.find("(trace: "), std::string::npos) << output;
    EXPECT_FALSE(FileExists(dir.File("out/short.mp3")));
}

// Options that should be refused, and a substring of the message that names what is allowed.
struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

class UsageTest : public ::testing::TestWithParam<UsageCase> {};

// Exit code 2 marks bad usage. Since out/ must not exist afterwards, the options have to be
// rejected before any output folder is made.
TEST_P(UsageTest, ABadValueIsBadUsageNamingTheAllowedValues) {
    const UsageCase& usage = GetParam();
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("tone.wav"), 1));
    std::vector<std::string> arguments = usage.arguments;
    arguments.insert(arguments.end(), {"--output", "out", "tone.wav"});
    std::string output;
    EXPECT_EQ(QelconvChild::Run(dir.Path(), arguments, &output), 2) << output;
    EXPECT_NE(output.find(usage.message), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir.File("out")));
}

INSTANTIATE_TEST_SUITE_P(
    Usage, UsageTest,
    ::testing::Values(
        UsageCase{"Mp3Bitrate", {"--bitrate", "100"}, "allowed: 64, 80, 96, 112, 128, 160"},
        UsageCase{"AacBitrate", {"--to", "aac", "--bitrate", "320"}, "allowed: 16, 32, 48"},
        UsageCase{"Flac", {"--to", "flac"}, "allowed: mp3, wma, aac, m4a"},
        UsageCase{"ThreeChannels", {"--channels", "3"}, "allowed: 1, 2"},
        UsageCase{"SampleRate", {"--samplerate", "12345"}, "allowed: 8000, 11025"},
        UsageCase{"Volume", {"--volume", "301"}, "allowed: 0 to 300"},
        UsageCase{"StartTime", {"--start", "1:2"}, "hh:mm:ss"},
        UsageCase{"StartAfterEnd",
                  {"--start", "00:00:05", "--end", "00:00:02"},
                  "must come before --end"},
        UsageCase{"NoJobs", {"--jobs", "0"}, "--jobs"},
        UsageCase{"TooManyJobs", {"--jobs", "40000"}, "--jobs 40000 is too many; allowed: 1 to 64"},
        UsageCase{"DashFile", {"-dash.mp3"}, "use -- before file names that begin with -"},
        UsageCase{"UnknownOption", {"--speed", "2"}, "--speed"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both sources map to out/a.mp3, so one keeps that name and the other gets "a (2).mp3". With two
// jobs either source may take either name, so both are equally long and only the names and lengths
// are checked.
TEST(QelconvNames, TwoSourcesWithOneBaseNameGetTwoOutputs) {
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("a.mp3"), 3));
    ASSERT_TRUE(MakeTone(dir.File("a.wav"), 3));
    std::string output;
    ASSERT_EQ(QelconvChild::Run(dir.Path(), {"--jobs", "2", "--output", "out", "a.mp3", "a.wav"},
                                &output),
              0)
        << output;
    EXPECT_NEAR(MediaLength(dir.File("out/a.mp3")), 3.0, 0.5) << output;
    EXPECT_NEAR(MediaLength(dir.File("out/a (2).mp3")), 3.0, 0.5) << output;
    EXPECT_NE(output.find("-> out/a.mp3\n"), std::string::npos) << output;
    EXPECT_NE(output.find("-> out/a (2).mp3\n"), std::string::npos) << output;
}

// With "." as the output folder, x.mp3 is an input, so its name is never used for an output and
// its bytes must stay as they were. Numbering starts at "(2)": with one job, x.wav gets "x
// (2).mp3" and x.mp3 gets "x (3).mp3".
TEST(QelconvNames, AnOutputNeverTakesTheNameOfAnInput) {
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("x.wav"), 2));
    ASSERT_TRUE(MakeTone(dir.File("x.mp3"), 3));
    const std::string before = ReadFile(dir.File("x.mp3"));
    std::string output;
    ASSERT_EQ(
        QelconvChild::Run(dir.Path(), {"--jobs", "1", "--output", ".", "x.wav", "x.mp3"}, &output),
        0)
        << output;
    EXPECT_EQ(ReadFile(dir.File("x.mp3")), before);
    EXPECT_TRUE(HasLine(output, "converted x.wav -> ./x (2).mp3")) << output;
    EXPECT_TRUE(HasLine(output, "converted x.mp3 -> ./x (3).mp3")) << output;
    EXPECT_NEAR(MediaLength(dir.File("x (2).mp3")), 2.0, 0.5);
    EXPECT_NEAR(MediaLength(dir.File("x (3).mp3")), 3.0, 0.5);
}

// Each pair is a source name and the output name expected for it. Dots inside the name stay, and a
// name such as ".notes", whose only dot leads it, is kept whole and gets ".m4a" appended.
TEST(QelconvNames, TheOutputKeepsAllButTheLastExtension) {
    TempDir dir;
    const char* const cases[][2] = {
        {"01. Mr. Brightside.mp3", "01. Mr. Brightside.m4a"},
        {"a.b.c.wav", "a.b.c.m4a"},
        {"back\\slash.wav", "back\\slash.m4a"},
        {".hidden.mp3", ".hidden.m4a"},
        {".notes", ".notes.m4a"},
    };
    std::vector<std::string> arguments = {"--to", "m4a", "--jobs", "1", "--output", "out", "--"};
    for (const auto& c : cases) {
        // The -f wav option writes WAV data whatever the name ends in, so ".mp3" and ".notes"
        // files hold WAV audio too.
        ASSERT_TRUE(
            MakeMedia(dir.File(c[0]), {"-f", "lavfi", "-i", "sine=duration=1", "-f", "wav"}));
        arguments.push_back(c[0]);
    }
    std::string output;
    ASSERT_EQ(QelconvChild::Run(dir.Path(), arguments, &output), 0) << output;
    for (const auto& c : cases) {
        EXPECT_TRUE(HasLine(output, std::string("converted ") + c[0] + " -> out/" + c[1]))
            << output;
        EXPECT_NEAR(MediaLength(dir.File(std::string("out/") + c[1])), 1.0, 0.5) << c[1];
    }
}

// One --existing policy, how the age of an existing out/tone.mp3 compares with the source's, and
// what should happen to it.
struct ExistingCase {
    const char* name;
    std::vector<std::string> option; // empty: the default
    bool outputNewer;                // the existing output is newer than the source
    const char* line;                // what is printed for the source
    const char* converted;           // the new output, or null when none is made
};

class ExistingTest : public ::testing::TestWithParam<ExistingCase> {};

// Under each policy, a user file already at out/tone.mp3 is kept or replaced, or the new output
// takes another name. Afterwards the folder must hold nothing else.
TEST_P(ExistingTest, AnExistingOutputIsReplacedOnlyWhenAsked) {
    const ExistingCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("tone.wav"), 2));
    fs::create_directories(dir.File("out"));
    // A file of the user's that happens to have the output's name.
    WriteFile(dir.File("out/tone.mp3"), "notes");
    const auto sourceTime = fs::last_write_time(dir.File("tone.wav"));
    // Moving the file's time 100 s to either side of the source's time makes "up to date" depend
    // only on outputNewer.
    fs::last_write_time(dir.File("out/tone.mp3"),
                        sourceTime + std::chrono::seconds(c.outputNewer ? 100 : -100));
    std::vector<std::string> arguments = {"--jobs", "1", "--output", "out"};
    arguments.insert(arguments.end(), c.option.begin(), c.option.end());
    arguments.push_back("tone.wav");
    std::string output;
    ASSERT_EQ(QelconvChild::Run(dir.Path(), arguments, &output), 0) << output;
    EXPECT_TRUE(HasLine(output, c.line)) << output;
    if (c.converted) {
        EXPECT_NEAR(MediaLength(dir.File(c.converted)), 2.0, 0.5) << output;
    }
    // The user's file counts as replaced only when the new output took its name. In that case its
    // "notes" text must be gone; in every other case it must be unchanged.
    const bool replaced = c.converted && std::string(c.converted) == "out/tone.mp3";
    EXPECT_EQ(!replaced, ReadFile(dir.File("out/tone.mp3")) == "notes");
    // Nothing else is left in the folder: no temporary, no claim.
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.File("out"))) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    // Rename leaves the notes file plus "tone (2).mp3", which makes 2; skip, update and overwrite
    // leave one file. A second file, such as a temporary or a claim, would break either count.
    EXPECT_EQ(files, c.converted && !replaced ? 2u : 1u) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Policies, ExistingTest,
    ::testing::Values(ExistingCase{"DefaultSkipsUpToDate",
                                   {},
                                   true,
                                   "skipped tone.wav: out/tone.mp3 is up to date",
                                   nullptr},
                      ExistingCase{"DefaultSkipsOlder",
                                   {},
                                   false,
                                   "skipped tone.wav: out/tone.mp3 already exists",
                                   nullptr},
                      ExistingCase{"SkipUpToDate",
                                   {"--existing", "skip"},
                                   true,
                                   "skipped tone.wav: out/tone.mp3 is up to date",
                                   nullptr},
                      ExistingCase{"UpdateUpToDate",
                                   {"--existing", "update"},
                                   true,
                                   "skipped tone.wav: out/tone.mp3 is up to date",
                                   nullptr},
                      ExistingCase{"UpdateOlder",
                                   {"--existing", "update"},
                                   false,
                                   "converted tone.wav -> out/tone.mp3",
                                   "out/tone.mp3"},
                      ExistingCase{"Overwrite",
                                   {"--existing", "overwrite"},
                                   true,
                                   "converted tone.wav -> out/tone.mp3",
                                   "out/tone.mp3"},
                      ExistingCase{"Rename",
                                   {"--existing", "rename"},
                                   true,
                                   "converted tone.wav -> out/tone (2).mp3",
                                   "out/tone (2).mp3"}),
    [](const auto& info) { return std::string(info.param.name); });

// The --existing option given to both runs; an empty option means the default policy.
struct TwoRunsCase {
    const char* name;
    std::vector<std::string> option;
};

class TwoRunsTest : public ::testing::TestWithParam<TwoRunsCase> {};

// Two runs with the same absolute sources and output folder start at once from different working
// folders. Each name must end up written by only one run.
TEST_P(TwoRunsTest, TwoRunsStartedTogetherNeverWriteOneOutput) {
    const TwoRunsCase& c = GetParam();
    // Any option given here is "--existing rename", so a non-empty option means rename.
    const bool rename = !c.option.empty();
    TempDir dir;
    const std::vector<std::string> names = {"a", "b", "c"};
    std::vector<std::string> arguments = {"--jobs", "2", "--output", dir.File("out")};
    arguments.insert(arguments.end(), c.option.begin(), c.option.end());
    for (const std::string& name : names) {
        ASSERT_TRUE(MakeTone(dir.File(name + ".wav"), 3));
        arguments.push_back(dir.File(name + ".wav"));
    }
    fs::create_directories(dir.File("one"));
    fs::create_directories(dir.File("two"));
    QelconvChild one(dir.File("one"), arguments);
    QelconvChild two(dir.File("two"), arguments);
    ASSERT_TRUE(one.WaitFor(120));
    ASSERT_TRUE(two.WaitFor(120));
    const std::string output = one.Output() + two.Output();
    EXPECT_EQ(one.ExitCode(), 0) << output;
    EXPECT_EQ(two.ExitCode(), 0) << output;
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        const std::string converted = "converted " + dir.File(name + ".wav") + " -> ";
        const std::string first = dir.File("out/" + name + ".mp3");
        const std::string second = dir.File("out/" + name + " (2).mp3");
        // The four HasLine results add up as 0 or 1 each. By default exactly one run converts each
        // name and the other skips, giving 1. With rename, one run writes "name.mp3" and the other
        // "name (2).mp3", giving 2.
        const int both =
            HasLine(one.Output(), converted + first) + HasLine(two.Output(), converted + first) +
            HasLine(one.Output(), converted + second) + HasLine(two.Output(), converted + second);
        // Each name went to one run: the other skipped the source or took "(2)".
        EXPECT_EQ(both, rename ? 2 : 1) << output;
        if (!rename) {
            // Under the default policy, the combined output must hold exactly one "skipped"
            // message for each source.
            EXPECT_EQ(
                1, (output.find("skipped " + dir.File(name + ".wav") + ": ") != std::string::npos))
                << output;
        }
        expected.push_back(name + ".mp3");
        if (rename) {
            expected.push_back(name + " (2).mp3");
        }
    }
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.File("out"))) {
        files.push_back(entry.path().filename().string());
        EXPECT_NEAR(MediaLength(entry.path().string()), 3.0, 0.5) << entry.path();
    }
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    // The folder must hold exactly the expected names, each about 3 s long, with no temporary or
    // claim left beside them.
    EXPECT_EQ(files, expected) << output;
}

INSTANTIATE_TEST_SUITE_P(Policies, TwoRunsTest,
                         ::testing::Values(TwoRunsCase{"Default", {}},
                                           TwoRunsCase{"Rename", {"--existing", "rename"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A forked process stands in for a run killed while converting: it creates the claim and the
// temporary, locks both, writes a little and then waits. Once it is killed, qelconv must reuse the
// claim's name rather than move to "(2)", and must remove the temporary.
TEST(QelconvNames, WhatAKilledRunLeftIsTakenOver) {
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("tone.wav"), 2));
    fs::create_directories(dir.File("out"));
    // A run killed while converting leaves its empty claim and the encoder's temporary, both
    // held until it died.
    const std::string claim = dir.File("out/tone.mp3");
    const std::string temporary = dir.File("out/tone.mp3.Ab12Cd.part");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        // O_EXCL makes creation fail if either file already exists, so held reports only files
        // this process made.
        const int claimFd = open(claim.c_str(), O_RDONLY | O_CREAT | O_EXCL, 0666);
        const int tempFd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        // held is 1 only if every step worked. The parent reads it before killing the process, so
        // the locks are known to have been held.
        const char held = claimFd >= 0 && tempFd >= 0 && flock(claimFd, LOCK_EX) == 0 &&
                          flock(tempFd, LOCK_EX) == 0 && write(tempFd, "half", 4) == 4;
        // _exit leaves the test process's atexit handlers and stdio buffers, copied by fork,
        // untouched.
        if (write(ready[1], &held, 1) != 1) {
            _exit(1);
        }
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char held = 0;
    EXPECT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    // Killing and reaping come before the ASSERT on held, so the forked process never outlives a
    // failed setup. The locks go with its death.
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    ASSERT_EQ(held, 1);

    std::string output;
    ASSERT_EQ(
        QelconvChild::Run(dir.Path(), {"--jobs", "1", "--output", "out", "tone.wav"}, &output), 0)
        << output;
    EXPECT_TRUE(HasLine(output, "converted tone.wav -> out/tone.mp3")) << output;
    EXPECT_NEAR(MediaLength(claim), 2.0, 0.5);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_FALSE(fs::exists(dir.File("out/tone (2).mp3")));
}

// deep has five 200-byte folder names with slashes, 1005 bytes in all. Together with the absolute
// temp folder and the file name, the path exceeds 1023 bytes. Each case makes one of the two paths
// too long; the file must then fail with the stated reason, and no regular file may appear under
// out/.
TEST(QelconvNames, APathLongerThanTheRequestTakesIsRefusedAndNothingIsWritten) {
    std::string deep;
    for (int i = 0; i < 5; ++i) {
        deep += std::string(200, 'd') + "/";
    }
    const struct {
        const char* name;
        std::string source;
        std::string outputDir;
        const char* reason;
    } cases[] = {
        {"long source", deep + "tone.wav", "out", "the path is longer than 1023 bytes"},
        {"long output", "tone.wav", "out/" + deep, "is longer than 1023 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The source's folders are created first. For the long output case this is just the temp
        // folder.
        fs::create_directories(fs::path(dir.File(c.source)).parent_path());
        ASSERT_TRUE(MakeTone(dir.File(c.source), 1));
        // Absolute, so that the paths are longer than the request's fields.
        std::string output;
        ASSERT_EQ(QelconvChild::Run(
                      dir.Path(),
                      {"--jobs", "1", "--output", dir.File(c.outputDir), dir.File(c.source)},
                      &output),
                  1)
            << output;
        const std::string line = "FAILED " + dir.File(c.source) + ": ";
        const size_t at = output.find(line);
        ASSERT_NE(at, std::string::npos) << output;
        EXPECT_NE(output.find(c.reason, at), std::string::npos) << output;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.File("out"))) {
            EXPECT_FALSE(entry.is_regular_file()) << entry.path();
        }
    }
}

// The bytes of every file in `folder` whose name starts with "long" (the output, or the
// encoder's file in the making).
uintmax_t LongOutputBytes(const std::string& folder) {
    // The error_code overloads stop a missing folder from throwing; the loop then sees no entries
    // and the sum stays 0.
    uintmax_t bytes = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().filename().string().rfind("long", 0) == 0) {
            bytes += entry.file_size(error);
        }
    }
    return bytes;
}

// With the input folder also given as the output folder, new outputs must not be picked up by the
// folder walk as further sources, and x.mp3 must keep its bytes. x (4).mp3 would appear only if an
// output had been converted again.
TEST(QelconvNames, OutputsIntoTheInputFolderNeitherOverwriteNorBecomeSources) {
    TempDir dir;
    fs::create_directories(dir.File("in"));
    ASSERT_TRUE(MakeTone(dir.File("in/x.ogg"), 2));
    ASSERT_TRUE(MakeTone(dir.File("in/x.mp3"), 3));
    const std::string before = ReadFile(dir.File("in/x.mp3"));
    std::string output;
    ASSERT_EQ(QelconvChild::Run(dir.Path(), {"--jobs", "1", "--output", "in", "in"}, &output), 0)
        << output;
    EXPECT_EQ(ReadFile(dir.File("in/x.mp3")), before);
    // One output for each source, in the walk's order: together 2 s and 3 s.
    const double first = MediaLength(dir.File("in/x (2).mp3"));
    const double second = MediaLength(dir.File("in/x (3).mp3"));
    // Which source took "(2)" depends on the walk's order, so only the pair of lengths, 2 s and 3
    // s, is checked.
    EXPECT_NEAR(std::min(first, second), 2.0, 0.5) << output;
    EXPECT_NEAR(std::max(first, second), 3.0, 0.5) << output;
    EXPECT_FALSE(FileExists(dir.File("in/x (4).mp3"))) << output;
}

// A signal to send, the exit code expected after it, and the job count. Each exit code is 128 plus
// the signal number: 2 + 128 = 130, 15 + 128 = 143, 1 + 128 = 129.
struct SignalCase {
    const char* name;
    int signal;
    int exitCode;
    const char* jobs;
};

class SignalTest : public ::testing::TestWithParam<SignalCase> {};

// The short file finishes first. The signal is sent only once the long file's encoder runs and has
// written bytes. After that, no encoder may remain, no "long" file may be left, and the short
// output must be whole.
TEST_P(SignalTest, StopsTheConversionLeavingNoEncoderAndNoPartialFile) {
    const SignalCase& signal = GetParam();
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("short.wav"), 2));
    // A 30-minute tone is used so that its conversion is still running when the signal arrives.
    ASSERT_TRUE(MakeTone(dir.File("long.wav"), 30 * 60, "8000"));
    // Absolute paths, so that the encoder's command line names this test's folder.
    QelconvChild child(dir.Path(), {"--jobs", signal.jobs, "--output", dir.File("out"),
                                    dir.File("short.wav"), dir.File("long.wav")});
    ASSERT_TRUE(child.WaitForOutput(
        "converted " + dir.File("short.wav") + " -> " + dir.File("out/short.mp3") + "\n", 60))
        << child.Output();
    // The long file's conversion runs: its encoder is a child, and it has written output.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((child.EncoderChildren().empty() || LongOutputBytes(dir.File("out")) == 0) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The encoder ids are taken before the signal, so they can still be checked after qelconv has
    // exited.
    const std::vector<pid_t> encoders = child.EncoderPids();
    ASSERT_FALSE(encoders.empty());
    ASSERT_GT(LongOutputBytes(dir.File("out")), 0u);
    // The signal goes to qelconv's process only, not its group, so ending the encoder is left to
    // qelconv.
    ASSERT_EQ(kill(child.Pid(), signal.signal), 0);
    ASSERT_TRUE(child.WaitFor(30)) << child.Output();
    EXPECT_EQ(child.ExitCode(), signal.exitCode) << child.Output();
    for (pid_t encoder : encoders) {
        EXPECT_TRUE(EncoderGone(encoder)) << encoder;
    }
    EXPECT_EQ(LongOutputBytes(dir.File("out")), 0u);
    EXPECT_FALSE(fs::exists(dir.File("out/long.mp3")));
    EXPECT_NEAR(MediaLength(dir.File("out/short.mp3")), 2.0, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT, 130, "1"},
                                           SignalCase{"Terminate", SIGTERM, 143, "1"},
                                           SignalCase{"Hangup", SIGHUP, 129, "1"},
                                           SignalCase{"InterruptTwoJobs", SIGINT, 130, "2"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whether the run gets a terminal, and the substrings that must or must not appear in what it
// prints.
struct ScreenCase {
    const char* name;
    bool terminal;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

class ScreenTest : public ::testing::TestWithParam<ScreenCase> {};

// One good source and one missing source give exit code 1. On a terminal, the status is redrawn
// with "\r\033[K", a carriage return followed by an erase to the end of the line, and a summary is
// printed. Through a pipe there are no escapes, no percentages and no summary line with "skipped".
TEST_P(ScreenTest, ATerminalGetsALiveStatusAndASummaryOtherOutputPlainLines) {
    const ScreenCase& screen = GetParam();
    TempDir dir;
    ASSERT_TRUE(MakeTone(dir.File("tone.wav"), 5));
    const std::vector<std::string> arguments = {"--jobs", "2",        "--output",
                                                "out",    "tone.wav", "none.wav"};
    std::string output;
    const int code = screen.terminal ? QelconvChild::RunOnTerminal(dir.Path(), arguments, &output)
                                     : QelconvChild::Run(dir.Path(), arguments, &output);
    EXPECT_EQ(code, 1) << output;
    for (const std::string& text : screen.present) {
        EXPECT_NE(output.find(text), std::string::npos) << text << " in:\n" << output;
    }
    for (const std::string& text : screen.absent) {
        EXPECT_EQ(output.find(text), std::string::npos) << text << " in:\n" << output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenTest,
    ::testing::Values(ScreenCase{"Terminal",
                                 true,
                                 {"\r\033[K", "tone.wav 0%", "converted tone.wav -> out/tone.mp3",
                                  "FAILED none.wav: ", "1 converted, 1 failed, 0 skipped, "},
                                 {}},
                      ScreenCase{"Pipe",
                                 false,
                                 {"converted tone.wav -> out/tone.mp3\n", "FAILED none.wav: "},
                                 {"\033[", "%", "skipped"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A single option that prints information, and a substring its output must contain.
struct InfoCase {
    const char* option;
    const char* text;
};

class InfoTest : public ::testing::TestWithParam<InfoCase> {};

// The run is given no sources, so it must print and exit 0 before any conversion is asked for.
TEST_P(InfoTest, ExitsZeroAfterPrinting) {
    TempDir dir;
    std::string output;
    EXPECT_EQ(QelconvChild::Run(dir.Path(), {GetParam().option}, &output), 0) << output;
    EXPECT_NE(output.find(GetParam().text), std::string::npos) << output;
}

// The expected version text is joined with QEL_VERSION at compile time. The test name is the
// option with its leading "--" skipped, so "--help" becomes "help".
INSTANTIATE_TEST_SUITE_P(Info, InfoTest,
                         ::testing::Values(InfoCase{"--version", "qelconv " QEL_VERSION
                                                                 " (Qel Audio Converter)"},
                                           InfoCase{"--help", "--samplerate"}),
                         [](const auto& info) { return std::string(info.param.option + 2); });

} // namespace
