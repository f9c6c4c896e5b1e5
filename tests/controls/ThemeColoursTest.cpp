// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The dark-theme colour rules: WCAG luminance and contrast, darkness, picking a readable colour.
#include "ThemeColours.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace ThemeColours;

namespace {

const wxColour kWhite(255, 255, 255);
const wxColour kBlack(0, 0, 0);

// Named without the colour database, which needs a running toolkit.
std::string Name(const wxColour& colour) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.Red(), colour.Green(), colour.Blue());
    return text;
}

} // namespace

TEST(ThemeColours, LuminanceAndContrastFollowTheWcagFormulas) {
    struct Case {
        wxColour a;
        wxColour b;
        double luminanceA;
        double contrast;
    };
    // Reference figures worked out separately from the WCAG definition (sRGB linearisation,
    // 0.05 flare).
    const Case cases[] = {
        {kWhite, kBlack, 1.0, 21.0},
        {kBlack, kBlack, 0.0, 1.0},
        {wxColour(0, 0, 255), wxColour(51, 51, 51), 0.0722, 1.4704}, // header blue on dark
        {wxColour(0, 0, 0), wxColour(51, 51, 51), 0.0, 1.6621},      // black arrow on dark
        {wxColour(128, 128, 128), kWhite, 0.2159, 3.9494},           // mid grey
        {wxColour(0x35, 0x84, 0xE4), kWhite, 0.2286, 3.7687},        // a selection blue
        {wxColour(0xEE, 0xEE, 0xEC), wxColour(0x33, 0x33, 0x33), 0.8538, 10.8757},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(RelativeLuminance(c.a), c.luminanceA, 5e-4) << Name(c.a);
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.contrast, 5e-3) << Name(c.a);
        EXPECT_DOUBLE_EQ(ContrastRatio(c.a, c.b), ContrastRatio(c.b, c.a));
    }
}

TEST(ThemeColours, DarkIsWhereWhiteContrastsMoreThanBlack) {
    struct Case {
        wxColour background;
        bool dark;
    };
    const Case cases[] = {
        {kWhite, false},
        {wxColour(0xF1, 0xF0, 0xEE), false}, // a light button face
        {wxColour(0x3584E4), false},         // mid blue: black reads better than white
        {wxColour(128, 128, 128), false},
        {wxColour(110, 110, 110), true},
        {wxColour(0x33, 0x33, 0x33), true},
        {wxColour(0x15, 0x53, 0x9E), true},
        {kBlack, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDark(c.background), c.dark) << Name(c.background);
    }
}

TEST(ThemeColours, ReadableTakesTheFirstCandidateThatReads) {
    const wxColour dark(0x33, 0x33, 0x33);
    const wxColour light(0xF1, 0xF0, 0xEE);
    const wxColour blue(0, 0, 255);
    const wxColour paleText(0xEE, 0xEE, 0xEC);
    const wxColour grey(0x91, 0x91, 0x90); // 4.1:1 on the dark face: not enough
    struct Case {
        wxColour background;
        std::vector<wxColour> candidates;
        wxColour expected;
    };
    const Case cases[] = {
        {dark, {blue, grey, paleText}, paleText},
        {dark, {paleText, kWhite}, paleText},
        {dark, {blue, grey}, kWhite}, // none reads: white on dark
        {light, {paleText, blue}, blue},
        {light, {paleText}, kBlack},              // none reads: black on light
        {dark, {wxColour(), paleText}, paleText}, // an unset colour is skipped
        {wxColour(128, 128, 128), {}, kBlack},
    };
    for (const Case& c : cases) {
        const wxColour got = Readable(c.background, c.candidates);
        EXPECT_EQ(got, c.expected) << Name(c.background);
        EXPECT_GE(ContrastRatio(got, c.background), kMinContrast);
    }
}

TEST(ThemeColours, ForBackgroundKeepsOwnColoursOnLightAndReadableOnesOnDark) {
    const wxColour blue(0, 0, 255);
    const wxColour red(255, 0, 0);
    const wxColour paleText(0xEE, 0xEE, 0xEC);
    const wxColour lightBlue(0x99, 0xC1, 0xF1);
    struct Case {
        wxColour own;
        wxColour background;
        wxColour expected;
    };
    const Case cases[] = {
        {blue, kWhite, blue}, // light: the design's colour
        {blue, wxColour(0xF1, 0xF0, 0xEE), blue},
        {red, kWhite, red},                                 // 4.0:1, still kept on light
        {blue, wxColour(0x33, 0x33, 0x33), paleText},       // dark: unreadable own colour replaced
        {lightBlue, wxColour(0x33, 0x33, 0x33), lightBlue}, // dark, but own colour reads
        {kBlack, wxColour(0x2D, 0x2D, 0x2D), paleText},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ForBackground(c.own, c.background, {paleText}), c.expected)
            << Name(c.own) << " on " << Name(c.background);
    }
}
