// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// qelconv's folder walks: which files a walk takes, what it says about the rest, and that each
// file is converted once, never an output of an earlier run.
#include "EngineTestSupport.h"
#include "QelconvChild.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// How many lines of `output` begin with `start`.
int LinesStartingWith(const std::string& output, const std::string& start) {
    // Each line is checked from its first character up to its newline. The last line counts even
    // without a trailing newline. A trailing newline adds no empty line. An empty `start` matches
    // every line. For example, "a\nab\n" with "a" gives 2.
    int count = 0;
    for (size_t at = 0; at < output.size();) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos) {
            end = output.size();
        }
        // Near the end of the output, compare sees fewer characters than `start` has, so a short
        // last line cannot match.
        if (output.compare(at, start.size(), start) == 0) {
            ++count;
        }
        at = end + 1;
    }
    return count;
}

// One source made in the input folder. `withPicture` adds a second, picture-only lavfi input, so
// the file holds video as well as sound.
struct FormatCase {
    const char* file;
    std::vector<std::string> encoding; // the ffmpeg arguments after the inputs
    bool withPicture;
};

// All stems differ, so each source maps to its own out/<stem>.mp3. A new case with a stem already
// in use would make two sources share one output.
const std::vector<FormatCase> kFormats = {
    {"wav.wav", {}, false},
    {"flac.flac", {}, false},
    {"opus.opus", {}, false},
    {"ogg-opus.oga", {"-c:a", "libopus"}, false},
    {"ogg-vorbis.ogg", {"-c:a", "libvorbis"}, false},
    {"aiff.aiff", {}, false},
    {"aif.AIF", {"-f", "aiff"}, false},
    {"matroska.mka", {}, false},
    {"matroska-video.mkv", {"-shortest"}, true},
    {"webm.webm", {"-shortest"}, true},
};

// All formats sit in one folder and go through a single run with two jobs. Each must yield a
// two-second mp3 and exactly one "converted in/" line, ten in all.
TEST(QelconvWalk, TakesEveryCommonAudioFormatAndVideoWithSound) {
    TempDir dir;
    fs::create_directories(dir.File("in"));
    for (const FormatCase& format : kFormats) {
        // The sine source lasts two seconds, which is the 2.0 that each output's length is held
        // to, within half a second.
        std::vector<std::string> arguments = {"-f", "lavfi", "-i", "sine=duration=2"};
        if (format.withPicture) {
            arguments.insert(arguments.end(),
                             {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=2"});
        }
        // These arguments come after every input, so they shape the output rather than an input.
        arguments.insert(arguments.end(), format.encoding.begin(), format.encoding.end());
        ASSERT_TRUE(MakeMedia(dir.File(std::string("in/") + format.file), arguments))
            << format.file;
    }
    std::string output;
    ASSERT_EQ(QelconvChild::Run(dir.Path(), {"--jobs", "2", "--output", "out", "in"}, &output), 0)
        << output;
    for (const FormatCase& format : kFormats) {
        const std::string base = fs::path(format.file).stem().string();
        EXPECT_NEAR(MediaLength(dir.File("out/" + base + ".mp3")), 2.0, 0.5) << format.file << "\n"
                                                                             << output;
    }
    EXPECT_EQ(LinesStartingWith(output, "converted in/"), static_cast<int>(kFormats.size()))
        << output;
}

// `name` becomes the gtest case name through the lambda at INSTANTIATE_TEST_SUITE_P, so it must
// stay a valid test name.
struct SkipCase {
    const char* name;
    const char* file;
    const char* reason; // nullptr: the walk passes over it without a word
};

const std::vector<SkipCase> kSkips = {
    {"SilentVideo", "silent.mp4", "a video without sound"},
    {"TextNamedAsMedia", "notes.mp3", "not recognised as audio or video"},
    {"Picture", "cover.jpg", nullptr},
    {"Text", "readme.txt", nullptr},
};

// The file's content is chosen by its name. silent.mp4 gets pictures only, and cover.jpg gets a
// single frame. Every other name, including notes.mp3, gets plain text. A new SkipCase that needs
// real media needs its own branch here.
bool MakeSkipFile(const TempDir& dir, const SkipCase& skip) {
    const std::string path = dir.File(std::string("in/") + skip.file);
    const std::string name = skip.file;
    if (name == "silent.mp4") {
        return MakeMedia(path, {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=2"});
    }
    if (name == "cover.jpg") {
        return MakeMedia(path, {"-f", "lavfi", "-i", "testsrc=size=64x64", "-frames:v", "1"});
    }
    WriteFile(path, "words, not sound, under the name of a media file");
    return true;
}

class WalkSkipTest : public ::testing::TestWithParam<SkipCase> {};

// The one-second tone gives the run something to convert, so it exits 0. Without the tone, the run
// would take the failing "nothing to convert" path tested below.
TEST_P(WalkSkipTest, SaysWhatItSkippedAndWhy) {
    const SkipCase& skip = GetParam();
    TempDir dir;
    fs::create_directories(dir.File("in"));
    ASSERT_TRUE(MakeTone(dir.File("in/tone.wav"), 1));
    ASSERT_TRUE(MakeSkipFile(dir, skip));
    std::string output;
    ASSERT_EQ(QelconvChild::Run(dir.Path(), {"--output", "out", "in"}, &output), 0) << output;
    EXPECT_NE(output.find("converted in/tone.wav -> out/tone.mp3\n"), std::string::npos) << output;
    const std::string name = skip.file;
    if (skip.reason) {
        EXPECT_NE(output.find("skipped in/" + name + ": " + skip.reason + "\n"), std::string::npos)
            << output;
    } else {
        // A quiet skip must leave the file's name out of the output entirely, not just off a
        // "skipped" line.
        EXPECT_EQ(output.find(name), std::string::npos) << output;
    }
    EXPECT_EQ(output.find("FAILED"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Skips, WalkSkipTest, ::testing::ValuesIn(kSkips),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the four skip files are present, and in/sub stays empty. The walk finds nothing it can
// convert, so the exit code must be 1.
TEST(QelconvWalk, AFolderWithNothingToConvertSaysSoAndFails) {
    TempDir dir;
    fs::create_directories(dir.File("in/sub"));
    for (const SkipCase& skip : kSkips) {
        ASSERT_TRUE(MakeSkipFile(dir, skip));
    }
    std::string output;
    EXPECT_EQ(QelconvChild::Run(dir.Path(), {"--output", "out", "in"}, &output), 1) << output;
    EXPECT_NE(output.find("qelconv: found nothing to convert"), std::string::npos) << output;
}

// The regular files below a folder, as paths relative to `root`, sorted.
std::vector<std::string> FilesBelow(const std::string& root, const std::string& folder) {
    // Only regular files are kept, so folders are not listed. Paths are relative to `root`, so
    // they keep the `folder` prefix, as in in/converted/top.mp3. Sorting makes the result
    // independent of the directory iteration order.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(root) / folder)) {
        if (entry.is_regular_file()) {
            files.push_back(fs::relative(entry.path(), root).string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The output folder lies inside the walked folder. Each run would find the outputs of the previous
// one if the walk did not keep out of it.
TEST(QelconvWalk, ARerunNeverConvertsTheOutputsOfTheFirst) {
    TempDir dir;
    fs::create_directories(dir.File("in/sub"));
    ASSERT_TRUE(MakeTone(dir.File("in/top.wav"), 1));
    ASSERT_TRUE(MakeTone(dir.File("in/sub/deep.flac"), 1));
    for (int run = 1; run <= 2; ++run) {
        std::string output;
        const int code = QelconvChild::Run(dir.Path(), {"--output", "in/converted", "in"}, &output);
        EXPECT_EQ(code, 0) << "run " << run << "\n" << output;
        // The two sources, nothing below the output folder: converted by the first run, found
        // up to date by the second (an earlier output is no source that its name must avoid).
        EXPECT_EQ(LinesStartingWith(output, "converted in/converted"), 0) << output;
        // On the second run both sources are already up to date, so each must be reported as
        // skipped instead of converted.
        const std::string verb = run == 1 ? "converted " : "skipped ";
        EXPECT_EQ(LinesStartingWith(output, verb + "in/top.wav") +
                      LinesStartingWith(output, verb + "in/sub/deep.flac"),
                  2)
            << output;
    }
    // A second-level converted folder would appear if the second run had treated in/converted as a
    // source.
    EXPECT_FALSE(fs::exists(dir.File("in/converted/converted")));
    // The order "sub/deep" before "top" is the sorted order from FilesBelow, since 's' sorts
    // before 't'.
    EXPECT_EQ(std::vector<std::string>({"in/converted/sub/deep.mp3", "in/converted/top.mp3"}),
              FilesBelow(dir.Path(), "in/converted"));
}

// `conversions` is the number of "converted " lines the run must print for `inputs`.
struct TwiceCase {
    const char* name;
    std::vector<std::string> inputs;
    int conversions;
};

class TwiceTest : public ::testing::TestWithParam<TwiceCase> {};

TEST_P(TwiceTest, AFileReachedTwiceConvertsOnce) {
    const TwiceCase& twice = GetParam();
    TempDir dir;
    fs::create_directories(dir.File("in/sub"));
    ASSERT_TRUE(MakeTone(dir.File("in/one.wav"), 1));
    ASSERT_TRUE(MakeTone(dir.File("in/sub/two.wav"), 1));
    // linked.wav is the same file as in/one.wav under a second name, outside in. Only the HardLink
    // case passes it as an input, and no folder walk reaches it.
    fs::create_hard_link(dir.File("in/one.wav"), dir.File("linked.wav"));
    std::vector<std::string> arguments = {"--jobs", "2", "--output", "out"};
    arguments.insert(arguments.end(), twice.inputs.begin(), twice.inputs.end());
    std::string output;
    ASSERT_EQ(QelconvChild::Run(dir.Path(), arguments, &output), 0) << output;
    EXPECT_EQ(LinesStartingWith(output, "converted "), twice.conversions) << output;
}

// Each case reaches the same files more than once, through repeats, other spellings, a hard link
// or overlapping folders. The expected count is the number of distinct files: one.wav alone, or
// both tones.
INSTANTIATE_TEST_SUITE_P(
    Twice, TwiceTest,
    ::testing::Values(TwiceCase{"FileTwice", {"in/one.wav", "in/one.wav"}, 1},
                      TwiceCase{"TwoSpellings", {"in/one.wav", "in/../in/./one.wav"}, 1},
                      TwiceCase{"HardLink", {"in/one.wav", "linked.wav"}, 1},
                      TwiceCase{"FolderTwice", {"in", "in"}, 2},
                      TwiceCase{"FolderAndItsFile", {"in", "in/sub/two.wav"}, 2},
                      TwiceCase{"FileAndItsFolder", {"in/sub/two.wav", "in"}, 2},
                      TwiceCase{"FolderAndSubfolder", {"in", "in/sub"}, 2},
                      TwiceCase{"SubfolderAndFolder", {"in/sub", "in"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QelconvWalk, AnUnreadableFolderIsReportedAndFails) {
    TempDir dir;
    fs::create_directories(dir.File("in/locked"));
    ASSERT_TRUE(MakeTone(dir.File("in/open.wav"), 1));
    ASSERT_TRUE(MakeTone(dir.File("in/locked/hidden.wav"), 1));
    // Mode 0 takes away every permission on in/locked, so the walk cannot list it.
    ASSERT_EQ(chmod(dir.File("in/locked").c_str(), 0), 0);
    ChildSetup setup;
    setup.noPermissionOverride = true;
    std::string output;
    const int code = QelconvChild::Run(dir.Path(), {"--output", "out", "in"}, &output, 120, setup);
    // Permissions are restored right after the run and before any check, so the folder and
    // hidden.wav can be reached again afterwards.
    chmod(dir.File("in/locked").c_str(), 0700);
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find("qelconv: cannot read the folder in/locked: Permission denied\n"),
              std::string::npos)
        << output;
    // The unreadable folder must not stop the walk from converting the rest of in.
    EXPECT_NEAR(MediaLength(dir.File("out/open.mp3")), 1.0, 0.5) << output;
}

TEST(QelconvWalk, RunningOutOfOpenFilesIsReportedAndFails) {
    TempDir dir;
    // A folder stays open while the walk is below it and it has entries left: each level holds
    // files besides its subfolder, named differently on each level so that the subfolder is not
    // the last entry everywhere.
    std::string deep = "in";
    // After level k, `deep` is "in" followed by k+1 "/d" parts. The level's text files go one
    // folder up, so "in" holds notes-0-*, in/d holds notes-1-*, and so on. The deepest folder gets
    // only bottom.wav.
    for (int level = 0; level < 60; ++level) {
        deep += "/d";
        fs::create_directories(dir.File(deep));
        for (int file = 0; file < 20; ++file) {
            WriteFile(dir.File(deep + "/../notes-" + std::to_string(level) + "-" +
                               std::to_string(file) + ".txt"),
                      "text");
        }
    }
    ASSERT_TRUE(MakeTone(dir.File("in/top.wav"), 1));
    ASSERT_TRUE(MakeTone(dir.File(deep + "/bottom.wav"), 1));
    ChildSetup setup;
    // With one job, sixteen open files run out long before the walk reaches the sixtieth level.
    setup.openFiles = 16; // a walk 60 folders deep holds an open folder on most levels
    std::string output;
    EXPECT_EQ(QelconvChild::Run(dir.Path(), {"--jobs", "1", "--output", "out", "in"}, &output, 120,
                                setup),
              1)
        << output;
    EXPECT_NE(output.find(": Too many open files\n"), std::string::npos) << output;
    // The folder the walk could not open lies at least two levels down, which is why its path
    // begins with in/d/d/.
    EXPECT_NE(output.find("qelconv: cannot read the folder in/d/d/"), std::string::npos) << output;
}

} // namespace
