// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// What a printed name turns into: the bytes a terminal would act on are shown, the rest kept.
#include "TerminalText.h"

#include <gtest/gtest.h>

namespace {

// Checks, case by case, that TerminalText passes printable ASCII, backslashes and well-formed
// multi-byte UTF-8 characters through unchanged. It writes each control byte, each encoded C1
// control and each byte of a malformed or cut sequence as a backslash, an x and two lower-case hex
// digits. Each TextCase pairs an input with its expected output, under a name that gtest appends
// to the test name.
struct TextCase {
    const char* name;
    std::string raw;
    std::string shown;
};

class TerminalTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TerminalTextTest, ShowsControlsAndBadBytesAsHexKeepingText) {
    // Compares whole strings, so any extra, missing or reordered byte fails the case. The Nul
    // input is built with an explicit length of 3 because a literal would end at the zero byte.
    EXPECT_EQ(TerminalText(GetParam().raw), GetParam().shown);
}

// The lambda turns each case name into the test-name suffix. Those names must be unique and made
// only of letters, digits and underscores, or gtest rejects them.
INSTANTIATE_TEST_SUITE_P(
    Texts, TerminalTextTest,
    ::testing::Values(TextCase{"Plain", "Track 01 - A.b (live) [x].mp3",
                               "Track 01 - A.b (live) [x].mp3"},
                      TextCase{"Backslash", "back\\slash.wav", "back\\slash.wav"},
                      TextCase{"Escape", "a\033]0;title\007b", "a\\x1b]0;title\\x07b"},
                      TextCase{"Nul", std::string("a\0b", 3), "a\\x00b"},
                      TextCase{"Tab", "a\tb", "a\\x09b"}, TextCase{"Delete", "a\x7f", "a\\x7f"},
                      TextCase{"C1",
                               "\xc2\x9b"
                               "2J",
                               "\\xc2\\x9b2J"},
                      TextCase{"NoBreakSpace",
                               "a\xc2\xa0"
                               "b",
                               "a\xc2\xa0"
                               "b"},
                      TextCase{"ThreeBytes", "\xe2\x99\xab", "\xe2\x99\xab"},
                      TextCase{"FourBytes", "\xf0\x9f\x8e\xb5", "\xf0\x9f\x8e\xb5"},
                      TextCase{"Latin1", "caf\xe9", "caf\\xe9"},
                      TextCase{"Overlong", "\xc0\xaf", "\\xc0\\xaf"},
                      TextCase{"OverlongThree", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
                      TextCase{"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                      TextCase{"BeyondUnicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
                      TextCase{"CutSequence", "a\xe2\x99", "a\\xe2\\x99"},
                      TextCase{"StrayContinuation", "\x80z", "\\x80z"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
