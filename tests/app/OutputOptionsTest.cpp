// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The output panel's table: the tab captions, each tab's lists and defaults, the volume caption.

#include "OutputOptions.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// The one list of sample rates every tab must show; "44100", which each tab's default index has to
// reach, is its eighth entry (index 7).
const Texts kSampleRates = {"8000",  "11025", "12000", "16000", "22050",
                            "24000", "32000", "44100", "48000"};

TEST(OutputOptions, FourTabsInOrder) {
    EXPECT_EQ(TargetTabCaptions(), (Texts{"To MP3", "To WMA", "To AAC", "To M4A"}));
}

// Each case holds a tab's caption and its bit rates; the sample rates and the two defaults are
// checked the same way for every tab.
TEST(OutputOptions, EachTabHasItsListsAndDefaults) {
    const struct {
        const char* caption;
        Texts bitRates;
    } cases[] = {
        {"To MP3", {"64", "80", "96", "112", "128", "160"}},
        {"To WMA", {"22", "32", "40", "48", "64", "80", "96", "128", "160"}},
        {"To AAC", {"16", "32", "48", "64", "80", "96", "112", "128", "160", "192", "224", "256"}},
        {"To M4A", {"16", "32", "48", "64", "80", "96", "112", "128"}},
    };
    for (const auto& c : cases) {
        const OutputChoices* choices = ChoicesForCaption(c.caption);
        ASSERT_NE(choices, nullptr) << c.caption;
        EXPECT_EQ(choices->sampleRates, kSampleRates) << c.caption;
        // The index is checked before it is used on the next line, so a default past the end fails
        // here instead of reading outside the vector.
        ASSERT_LT(choices->defaultSampleRate, choices->sampleRates.size()) << c.caption;
        EXPECT_EQ(choices->sampleRates[choices->defaultSampleRate], "44100") << c.caption;
        EXPECT_EQ(choices->bitRates, c.bitRates) << c.caption;
        ASSERT_LT(choices->defaultBitRate, choices->bitRates.size()) << c.caption;
        EXPECT_EQ(choices->bitRates[choices->defaultBitRate], "128") << c.caption;
    }
    // Every tab's caption has its row.
    for (const std::string& caption : TargetTabCaptions()) {
        // A caption listed by TargetTabCaptions but missing from the table fails here.
        EXPECT_NE(ChoicesForCaption(caption), nullptr) << caption;
    }
}

TEST(OutputOptions, ACaptionOfNoTabHasNoChoices) {
    // The lookup is exact. A change of case, a trailing space, an unknown format or a missing "To
    // " prefix all give null.
    for (const char* caption : {"", "To mp3", "to MP3", "To MP3 ", "To OGG", "MP3"}) {
        EXPECT_EQ(ChoicesForCaption(caption), nullptr) << '"' << caption << '"';
    }
}

// The cases fit position * 100 / 256 cut to a whole number: 128 gives 50, 255 gives 99.6 shown as
// 99, and 767 gives 299.6 shown as 299.
TEST(OutputOptions, VolumeCaptionIsAWholePercentage) {
    const struct {
        int position;
        const char* caption;
    } cases[] = {
        {0, "Vol:0%"},     {1, "Vol:0%"},     {128, "Vol:50%"},  {255, "Vol:99%"},
        {256, "Vol:100%"}, {512, "Vol:200%"}, {767, "Vol:299%"}, {768, "Vol:300%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VolumeCaption(c.position), c.caption) << c.position;
    }
}

} // namespace
