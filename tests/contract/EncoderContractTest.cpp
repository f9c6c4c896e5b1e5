// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "AcmOptions.h"
#include "EncoderExecutable.h"
#include "EncoderInfoProbe.h"
#include "MediaInfo.h"
#include "ProgressParser.h"
#include "ProgressReporter.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

// Checks that each line the encoder side writes is read back the same way by the parsers the
// engine uses, so both sides keep one text format. Progress lines from
// CProgressReporter::FormatLine must give whole seconds through ParseProgressSeconds. The
// information line from CMediaInfo must give all five fields to ScanInfoLine. The converted line
// must round-trip through ParseConvertedLine while the progress parser refuses it. The last case
// checks that both sides use the same names for the parent process and the access token. In this
// first case seconds are truncated, not rounded: 0.99 gives 0 and 12.87 gives 12.
TEST(EncoderContract, EveryProgressLineTheEncoderPrintsGivesItsWholeSeconds) {
    const struct {
        int64_t bytes;
        double seconds;
        int expected;
    } cases[] = {
        {0, 0.0, 0},
        {1024, 0.99, 0},
        {1024 * 1024, 12.87, 12},
        {3 * 1024 * 1024, 100.52, 100},
        {int64_t{50} * 1000 * 1000 * 1000, 35999.99, 35999}, // 50 GB of output, ten hours in
        {512, 7 * 24 * 3600.0, 7 * 24 * 3600},
    };
    for (const auto& c : cases) {
        std::string line = CProgressReporter::FormatLine(c.bytes, c.seconds);
        ASSERT_EQ('\n', line.back()) << line;
        line.pop_back(); // the engine's runner takes the line end off
        int seconds = -1;
        ASSERT_TRUE(ParseProgressSeconds(line.c_str(), 0, &seconds)) << line;
        EXPECT_EQ(c.expected, seconds) << line;
    }
    // As the window shows it: 100.52 s of a 200-second file (201 with the probe's extra second).
    int seconds = 0;
    ASSERT_TRUE(ParseProgressSeconds(CProgressReporter::FormatLine(3 * 1024 * 1024, 100.52).c_str(),
                                     0, &seconds));
    // 100 s of 201 is about 49.75 percent and 49 is expected, so the percentage is truncated as
    // well.
    EXPECT_EQ(49, ProgressPercent(seconds, 201));
}

// Each field must come back unchanged, including zero sizes, a duration of INT32_MAX and a 65535
// by 65535 frame; the two flags come back as 0 or 1.
TEST(EncoderContract, TheInformationLineIsReadWhole) {
    const struct {
        int duration;
        int width;
        int height;
        bool video;
        bool audio;
    } cases[] = {
        {215, 0, 0, false, true},
        {1, 0, 0, false, true},
        {0, 1920, 1080, true, false},
        {86400, 720, 576, true, true},
        {2147483647, 65535, 65535, true, true},
    };
    for (const auto& c : cases) {
        CMediaInfo info;
        info.m_duration = c.duration;
        info.m_width = c.width;
        info.m_height = c.height;
        info.m_hasVideo = c.video;
        info.m_hasAudio = c.audio;
        std::string line = info.FormatLine();
        // Every output starts at -1, so a field the scanner skipped cannot pass as an expected 0.
        int32_t length = -1, width = -1, height = -1, video = -1, audio = -1;
        ASSERT_EQ(5, ScanInfoLine(line.c_str(), &length, &width, &height, &video, &audio)) << line;
        EXPECT_EQ(c.duration, length) << line;
        EXPECT_EQ(c.width, width) << line;
        EXPECT_EQ(c.height, height) << line;
        EXPECT_EQ(c.video ? 1 : 0, video) << line;
        EXPECT_EQ(c.audio ? 1 : 0, audio) << line;
    }
}

// Durations need only agree within 0.0005. A negative input duration means unknown and only has to
// come back negative.
TEST(EncoderContract, TheConvertedLineIsReadWholeAndIsNoProgressLine) {
    const struct {
        double converted;
        double input; // negative: unknown
    } cases[] = {
        {0.0, 0.0},     {29.98, 30.0},        {4.5, -1.0},
        {0.001, 600.0}, {35999.99, 86400.25}, {7 * 24 * 3600.0, 7 * 24 * 3600.0},
    };
    for (const auto& c : cases) {
        const std::string line = CProgressReporter::FormatConvertedLine(c.converted, c.input);
        double converted = -5;
        double input = -5;
        ASSERT_TRUE(ParseConvertedLine(line.c_str(), &converted, &input)) << line;
        EXPECT_NEAR(c.converted, converted, 0.0005) << line;
        if (c.input < 0) {
            EXPECT_LT(input, 0.0) << line;
        } else {
            EXPECT_NEAR(c.input, input, 0.0005) << line;
        }
        // Progress stays where the last progress line left it.
        int seconds = -1;
        EXPECT_FALSE(ParseProgressSeconds(line.c_str(), 0, &seconds)) << line;
    }
    // Each of these must be refused: missing parts, a non-number, trailing words, and a progress
    // line.
    for (const char* other : {"Converted", "Converted 3.0 s", "Converted x s; the input lasts 3 s",
                              "Converted 3.0 s; the input lasts 3.0 s and more",
                              "size=  1kB time=3.00 bitrate= 1.0kbits/s"}) {
        double converted = 0;
        double input = 0;
        EXPECT_FALSE(ParseConvertedLine(other, &converted, &input)) << other;
    }
}

TEST(EncoderContract, BothSidesNameTheParentProcessAlike) {
    // EXPECT_STREQ compares the characters, so the two constants may be separate arrays.
    EXPECT_STREQ(kEncoderParentPidVariable, CAcmOptions::kParentPidVariable);
    EXPECT_STREQ(kEncoderAccessToken, CAcmOptions::kAccessToken);
}

} // namespace
