// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The Add dialog's filter read once: its choices, the toolkit's wildcard and the extensions
// qelconv's folder walk takes from it.
#include "FileFilter.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

TEST(FileFilter, ChoicesAreReadWithTheirPatternsTrimmed) {
    const struct {
        const char* filter;
        std::vector<FilterChoice> choices;
    } cases[] = {
        {"All (*.*)|*.*||", {{"All (*.*)", {"*.*"}}}},
        {"QuickTime (*.mov) | *.mov|mpg | *.mpg; *.mpeg ;|asf | *.asf ||",
         {{"QuickTime (*.mov) ", {"*.mov"}}, {"mpg ", {"*.mpg", "*.mpeg"}}, {"asf ", {"*.asf"}}}},
        // A filter without the closing "||" loses nothing; a lone description has no patterns.
        {"MP3|*.mp3", {{"MP3", {"*.mp3"}}}},
        {"MP3|*.mp3|Odd", {{"MP3", {"*.mp3"}}}},
        {"", {}},
        {"||", {}},
    };
    for (const auto& c : cases) {
        const std::vector<FilterChoice> choices = ReadFileFilter(c.filter);
        ASSERT_EQ(choices.size(), c.choices.size()) << c.filter;
        for (size_t i = 0; i < choices.size(); ++i) {
            EXPECT_EQ(choices[i].description, c.choices[i].description) << c.filter;
            EXPECT_EQ(choices[i].patterns, c.choices[i].patterns) << c.filter;
        }
    }
}

TEST(FileFilter, TheAddFilterAsTheToolkitAndTheFolderWalkReadIt) {
    EXPECT_EQ(ToolkitWildcard(kAddFileFilter),
              "All Files (*.*)|*.*|QuickTime (*.mov) |*.mov|MP4 (*.mp4) |*.mp4|3GP (*.3gp) |"
              "*.3gp|mpg (*.mpg) |*.mpg;*.mpeg|avi (*.avi) |*.avi|wmv (*.wmv)|*.wmv|asf (*.asf) |"
              "*.asf|MP3 (*.mp3)|*.mp3|WMA (*.wma)|*.wma|AAC (*.aac)|*.aac|M4A (*.m4a)|*.m4a|OGG "
              "(*.ogg)|*.ogg");
    // The descriptions' own "(*.mov)" names no extension; "*.*" names none either.
    const std::set<std::string> expected = {".mov", ".mp4", ".3gp", ".mpg", ".mpeg", ".avi", ".wmv",
                                            ".asf", ".mp3", ".wma", ".aac", ".m4a",  ".ogg"};
    EXPECT_EQ(FilterExtensions(kAddFileFilter), expected);
}

TEST(FileFilter, ExtensionsComeOnlyFromPlainPatterns) {
    const struct {
        const char* filter;
        std::set<std::string> extensions;
    } cases[] = {
        {"Songs|*.MP3;*.Ogg", {".mp3", ".ogg"}},
        {"Any|*.*;*;song.*||", {}},
        {"Odd|*.m?a;*.[mM]4a;a*.wav", {}},
        {"Two dots|*.tar.gz", {".tar.gz"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FilterExtensions(c.filter), c.extensions) << c.filter;
    }
}

} // namespace
