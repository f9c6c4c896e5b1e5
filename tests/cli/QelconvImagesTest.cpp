// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// qelconv --copy-images: the folder pictures beside the sources reach each output folder once,
// never over a file already there, and a dry run only tells.
#include "EngineTestSupport.h"
#include "QelconvChild.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace {

namespace fs = std::filesystem;

// Counts every place `part` starts in `text`. The next search begins one byte past the last match,
// so matches may overlap: Count("aaa", "aa") finds positions 0 and 1 and gives 2.
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Two albums of two sources and a picture each, and a folder with a picture but nothing to
// convert, below the run's folder "work".
void MakeLibrary(const TempDir& dir) {
    // Each album gets two 0.3 s tones and a cover.jpg that holds the album's name. That way
    // PicturesIn shows which source folder each copy came from.
    for (const std::string album : {"a", "b"}) {
        fs::create_directories(dir.File("work/in/" + album));
        for (const std::string track : {"1", "2"}) {
            ASSERT_TRUE(MakeTone(dir.File("work/in/" + album + "/" + track + ".wav"), 0.3));
        }
        WriteFile(dir.File("work/in/" + album + "/cover.jpg"), "picture of " + album);
    }
    // Folder c has a picture but no source, so no output folder comes from it. The test checks
    // that the run never mentions "in/c/" at all.
    fs::create_directories(dir.File("work/in/c"));
    WriteFile(dir.File("work/in/c/cover.jpg"), "picture of c");
    WriteFile(dir.File("work/in/c/notes.txt"), "no sound here");
}

// Files below "work/out" other than the converted tracks: what the pictures left.
std::map<std::string, std::string> PicturesIn(const TempDir& dir) {
    std::map<std::string, std::string> found;
    // Dry runs make no output folder, so a missing "work/out" means no pictures, not an error.
    if (!fs::exists(dir.File("work/out"))) {
        return found;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir.File("work/out"))) {
        // Only ".mp3" counts as a track, so any other file left below "work/out" shows up here.
        // That includes files a case placed there beforehand, keyed by their path relative to
        // "work/out".
        if (entry.is_regular_file() && entry.path().extension() != ".mp3") {
            found[fs::relative(entry.path(), dir.File("work/out")).string()] =
                ReadFile(entry.path().string());
        }
    }
    return found;
}

// One run of qelconv --copy-images over the library from MakeLibrary. It gives the files placed
// beforehand, the extra options, and the expected pictures and output lines.
struct ImageCase {
    const char* name;
    std::map<std::string, std::string> before; // files below "work/out" before the run
    std::vector<std::string> options;          // besides --copy-images, --output out, in
    std::map<std::string, std::string> after;  // the files below "work/out" other than tracks
    std::map<std::string, size_t> lines;       // lines of the output and how often each comes
};

// Makes gtest print a failing case by its name rather than as the struct's raw bytes.
void PrintTo(const ImageCase& test, std::ostream* out) {
    *out << test.name;
}

class ImageTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageTest, EachOutputFolderGetsItsPicturesOnce) {
    const ImageCase& test = GetParam();
    TempDir dir;
    MakeLibrary(dir);
    // Files a case puts in place before the run, with their folders made first. These are what the
    // skip cases must leave as they are.
    for (const auto& [name, content] : test.before) {
        fs::create_directories(fs::path(dir.File("work/out/" + name)).parent_path());
        WriteFile(dir.File("work/out/" + name), content);
    }
    // Two jobs let both albums convert at once, yet each album's picture must still be copied
    // exactly once.
    std::vector<std::string> arguments = {"--copy-images", "--jobs", "2", "--output", "out"};
    arguments.insert(arguments.end(), test.options.begin(), test.options.end());
    arguments.push_back("in");
    std::string output;
    ASSERT_EQ(QelconvChild::Run(dir.File("work"), arguments, &output), 0) << output;
    EXPECT_EQ(PicturesIn(dir), test.after) << output;
    // Both the output and the line get a leading "\n", so a match must fill a whole line. For
    // example, a count of 0 proves the line never appears, while a longer line that merely
    // contains it does not count.
    for (const auto& [line, times] : test.lines) {
        EXPECT_EQ(Count("\n" + output, "\n" + line + "\n"), times) << line << "\n" << output;
    }
    EXPECT_EQ(output.find("in/c/"), std::string::npos) << output;
}

// In KeptAlsoWhenOverwritingTracks, "--existing overwrite" replaces tracks but must not replace
// b's picture. The two dry-run cases expect no files afterwards, and "-n" gives the same "would
// ..." lines as --dry-run.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageTest,
    ::testing::Values(
        ImageCase{"OneCopyPerOutputFolder",
                  {},
                  {},
                  {{"a/cover.jpg", "picture of a"}, {"b/cover.jpg", "picture of b"}},
                  {{"copied in/a/cover.jpg -> out/a/cover.jpg", 1},
                   {"copied in/b/cover.jpg -> out/b/cover.jpg", 1},
                   {"converted in/a/1.wav -> out/a/1.mp3", 1}}},
        ImageCase{"APictureAlreadyThereIsKept",
                  {{"a/cover.jpg", "the user's own"}},
                  {},
                  {{"a/cover.jpg", "the user's own"}, {"b/cover.jpg", "picture of b"}},
                  {{"skipped in/a/cover.jpg: out/a/cover.jpg already exists", 1},
                   {"copied in/a/cover.jpg -> out/a/cover.jpg", 0},
                   {"copied in/b/cover.jpg -> out/b/cover.jpg", 1}}},
        ImageCase{"KeptAlsoWhenOverwritingTracks",
                  {{"b/cover.jpg", "the user's own"}},
                  {"--existing", "overwrite"},
                  {{"a/cover.jpg", "picture of a"}, {"b/cover.jpg", "the user's own"}},
                  {{"skipped in/b/cover.jpg: out/b/cover.jpg already exists", 1}}},
        ImageCase{"DryRunCopiesNothing",
                  {},
                  {"--dry-run"},
                  {},
                  {{"would copy in/a/cover.jpg -> out/a/cover.jpg", 1},
                   {"would copy in/b/cover.jpg -> out/b/cover.jpg", 1}}},
        ImageCase{"DryRunTellsOfAPictureAlreadyThere",
                  {{"a/cover.jpg", "the user's own"}},
                  {"-n"},
                  {{"a/cover.jpg", "the user's own"}},
                  {{"would skip in/a/cover.jpg -> out/a/cover.jpg: it already exists", 1},
                   {"would copy in/b/cover.jpg -> out/b/cover.jpg", 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without --copy-images the tracks are converted but nothing else reaches "work/out".
TEST(QelconvImages, WithoutTheOptionNoPictureIsCopied) {
    TempDir dir;
    MakeLibrary(dir);
    std::string output;
    ASSERT_EQ(QelconvChild::Run(dir.File("work"), {"--output", "out", "in"}, &output), 0) << output;
    EXPECT_TRUE(FileExists(dir.File("work/out/a/1.mp3"))) << output;
    EXPECT_TRUE(PicturesIn(dir).empty()) << output;
}

// The second run gets the same arguments as the first. Every track is then up to date and every
// picture already exists, so nothing is copied, including the picture the user edited in between.
TEST(QelconvImages, ASecondRunKeepsThePicturesAndCopiesNothing) {
    TempDir dir;
    MakeLibrary(dir);
    std::string output;
    ASSERT_EQ(
        QelconvChild::Run(dir.File("work"), {"--copy-images", "--output", "out", "in"}, &output), 0)
        << output;
    // The user replaces one copy; the source's picture is no reason to take it back.
    WriteFile(dir.File("work/out/a/cover.jpg"), "edited");
    ASSERT_EQ(
        QelconvChild::Run(dir.File("work"), {"--copy-images", "--output", "out", "in"}, &output), 0)
        << output;
    EXPECT_EQ(Count(output, "copied "), 0u) << output;
    // 2 + 4 = 6 skip lines: one for each album's picture and one for each of the four up-to-date
    // tracks.
    EXPECT_EQ(Count(output, "skipped in/"), 2u + 4u) << output; // two pictures, four tracks
    EXPECT_EQ(Count(output, "/cover.jpg already exists\n"), 2u) << output;
    const std::map<std::string, std::string> expected = {{"a/cover.jpg", "edited"},
                                                         {"b/cover.jpg", "picture of b"}};
    EXPECT_EQ(PicturesIn(dir), expected);
}

// A source that fails to convert gives exit code 1. The picture beside it must not be copied, even
// though a named file's picture would otherwise go straight into "out".
TEST(QelconvImages, APictureBesideASourceThatFailsIsNotCopied) {
    TempDir dir;
    fs::create_directories(dir.File("work/in/bad"));
    // A header the walk takes for MP3, nothing after it that holds a sound.
    WriteFile(dir.File("work/in/bad/broken.mp3"), "ID3\x03" + std::string(200, '\0'));
    WriteFile(dir.File("work/in/bad/folder.png"), "picture");
    std::string output;
    EXPECT_EQ(QelconvChild::Run(dir.File("work"),
                                {"--copy-images", "--output", "out", "in/bad/broken.mp3"}, &output),
              1)
        << output;
    EXPECT_FALSE(FileExists(dir.File("work/out/folder.png"))) << output;
}

// Files named one by one go directly into "out", without their folders. Folder.PNG matches despite
// its upper-case name, while back.jpg does not count as a folder picture. Both sources share one
// folder, yet the copy line appears once.
TEST(QelconvImages, AFileNamedAloneBringsThePictureBesideIt) {
    TempDir dir;
    fs::create_directories(dir.File("work/in/album"));
    ASSERT_TRUE(MakeTone(dir.File("work/in/album/1.wav"), 0.3));
    ASSERT_TRUE(MakeTone(dir.File("work/in/album/2.wav"), 0.3));
    WriteFile(dir.File("work/in/album/Folder.PNG"), "picture");
    WriteFile(dir.File("work/in/album/back.jpg"), "not a folder picture");
    std::string output;
    ASSERT_EQ(
        QelconvChild::Run(dir.File("work"),
                          {"--copy-images", "--output", "out", "in/album/1.wav", "in/album/2.wav"},
                          &output),
        0)
        << output;
    const std::map<std::string, std::string> expected = {{"Folder.PNG", "picture"}};
    EXPECT_EQ(PicturesIn(dir), expected) << output;
    EXPECT_EQ(Count(output, "copied in/album/Folder.PNG -> out/Folder.PNG\n"), 1u) << output;
}

} // namespace
