// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CEncoderProcess.h"
#include "CFFmpegEncode.h"
#include "ConvertRequest.h"
#include "EncoderCommandLine.h"
#include "EncoderExecutable.h"
#include "EngineTestSupport.h"
#include "TargetCodes.h"
#include "WindowsCommandLine.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// A progress callback that ignores every call, for the setups below.
void NoProgress(int, void*) {}

ConvertRequest AudioRequest(int target) {
    // The output name has no extension; bPrepare appends one per target. The 216 matches the "end
    // past the probed end" case, where an end of 00:03:36 leaves out -t.
    return SampleRequest(target, "/music/in put.wav", "/out//in put", 216, "00:03:35");
}

/// An encoder set up with the application folder "/app/".
class CommandLineTest : public ::testing::Test {
protected:
    // The application folder ends in a slash, and the expected line shows it joined directly to
    // acm.exe.
    void SetUp() override {
        EncoderSetup setup{};
        setup.bScriptEnabled = 1;
        setup.pfnProgress = NoProgress;
        std::strcpy(setup.szAppDir, "/app/");
        ASSERT_EQ(1, m_encoder.bSetup(&setup));
    }

    // Declaration order matters: m_events must exist before the process and encoder take its
    // outlets, and m_process before the encoder that holds it.
    CapturingOutlets m_events;
    CEncoderProcess m_process{m_events.Outlets()};
    CFFmpegEncode m_encoder{m_process, m_events.Outlets()};
};

TEST_F(CommandLineTest, EachTargetGivesItsExactLine) {
    // -t 215 is 00:03:35 minus 00:00:00 in seconds. The bit rate keeps two decimals, and a double
    // blank comes before -ac.
    const std::string head = "\"/app/acm.exe\" hhs-zhuw-xqcfyibrgrqtmv -i \"/music/in put.wav\""
                             " -ab 128.00k  -ac 2 -ar 44100.00 -vol 256 -ss 00:00:00 -t 215";
    const struct {
        int code;
        const char* tail;
        const char* output;
    } cases[] = {
        {TARGET_WMA, " -vn -acodec wmav2  -y \"/out//in put.wma\"", "/out//in put.wma"},
        {TARGET_MP3, " -vn -acodec mp3  -y \"/out//in put.mp3\"", "/out//in put.mp3"},
        {TARGET_AAC, " -vn -acodec libfaac  -y \"/out//in put.aac\"", "/out//in put.aac"},
        {TARGET_M4A, " -vn -acodec mpeg4aac  -y \"/out//in put.m4a\"", "/out//in put.m4a"},
    };
    // One encoder serves all targets; each bPrepare replaces the command line and rewrites the
    // output name.
    for (const auto& c : cases) {
        ConvertRequest request = AudioRequest(c.code);
        ASSERT_EQ(1, m_encoder.bPrepare(&request)) << c.code;
        EXPECT_EQ(head + c.tail, m_encoder.CommandLine());
        EXPECT_STREQ(c.output, request.szOutputFile);
    }
}

TEST_F(CommandLineTest, InformationEventShowsTheLineFromInputOnWithoutToken) {
    ConvertRequest request = AudioRequest(TARGET_MP3);
    ASSERT_EQ(1, m_encoder.bPrepare(&request));
    auto events = m_events.Events();
    // Preparing logs exactly one event, id 3, of the information type.
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(EVENTLOG_INFORMATION_TYPE, events[0].type);
    EXPECT_EQ(3, events[0].id);
    EXPECT_EQ("-i \"/music/in put.wav\" -ab 128.00k  -ac 2 -ar 44100.00 -vol 256 -ss 00:00:00"
              " -t 215 -vn -acodec mp3  -y \"/out//in put.mp3\"",
              events[0].text);
    EXPECT_EQ(std::string::npos, events[0].text.find(kEncoderAccessToken));
    EXPECT_EQ(std::string::npos, events[0].text.find("acm.exe"));
}

// "/opt/my-inst/" contains "-i" inside "my-inst". The event text must still start at the real
// input option, so a plain search for "-i" cannot cut the line inside the folder name and let
// kEncoderAccessToken through.
TEST_F(CommandLineTest, FolderNamedWithDashIDoesNotExposeTheToken) {
    EncoderSetup setup{};
    setup.pfnProgress = NoProgress;
    std::strcpy(setup.szAppDir, "/opt/my-inst/");
    ASSERT_EQ(1, m_encoder.bSetup(&setup));
    ConvertRequest request = AudioRequest(TARGET_MP3);
    ASSERT_EQ(1, m_encoder.bPrepare(&request));
    auto events = m_events.Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(0u, events[0].text.find("-i \"/music/in put.wav\""));
}

TEST_F(CommandLineTest, OptionalPiecesFollowTheRequest) {
    struct Case {
        const char* name;
        void (*edit)(ConvertRequest&);
        const char* expected; // the line after the quoted input, up to the codec text; empty:
                              // refused
    };
    // Without audio, the rate, channel and tag options all vanish, even the author set here. An
    // empty end drops -t, and an empty start drops -ss. 00:03:00 to 00:02:00 gives -60 and is
    // refused, as is a start at 300 s, past 216. A bit rate of 64.5 prints as 64.50k.
    const Case cases[] = {
        {"no audio stream",
         [](ConvertRequest& r) {
             r.bHasAudio = 0;
             std::strcpy(r.szAuthor, "tag of a source without sound");
         },
         " -vol 256 -ss 00:00:00 -t 215"},
        {"empty end", [](ConvertRequest& r) { r.szEndTime[0] = 0; },
         " -ab 128.00k  -ac 2 -ar 44100.00 -vol 256 -ss 00:00:00"},
        {"empty start", [](ConvertRequest& r) { r.szStartTime[0] = 0; },
         " -ab 128.00k  -ac 2 -ar 44100.00 -vol 256 -t 215"},
        // A clip that holds nothing is refused: no command line at all.
        {"end before start",
         [](ConvertRequest& r) {
             std::strcpy(r.szStartTime, "00:03:00");
             std::strcpy(r.szEndTime, "00:02:00");
         },
         ""},
        {"start past the end", [](ConvertRequest& r) { std::strcpy(r.szStartTime, "00:05:00"); },
         ""},
        {"fractional bit rate", [](ConvertRequest& r) { r.dBitrate = 64.5; },
         " -ab 64.50k  -ac 2 -ar 44100.00 -vol 256 -ss 00:00:00 -t 215"},
        {"tags",
         [](ConvertRequest& r) {
             std::strcpy(r.szAuthor, "An Author");
             std::strcpy(r.szComment, "c");
         },
         " -ab 128.00k  -ac 2 -ar 44100.00 -author \"An Author\" -comment \"c\" -vol 256"
         " -ss 00:00:00 -t 215"},
        {"mono, silent",
         [](ConvertRequest& r) {
             r.nChannels = 1;
             r.nVolume = 0;
             std::strcpy(r.szEndTime, "00:01:00");
         },
         " -ab 128.00k  -ac 1 -ar 44100.00 -vol 0 -ss 00:00:00 -t 60"},
        {"unreadable end", [](ConvertRequest& r) { std::strcpy(r.szEndTime, "xx:01:00"); }, ""},
        // An end at or past the probed end converts to the real end: no length.
        {"end past the probed end", [](ConvertRequest& r) { std::strcpy(r.szEndTime, "00:03:36"); },
         " -ab 128.00k  -ac 2 -ar 44100.00 -vol 256 -ss 00:00:00"},
    };
    for (const Case& c : cases) {
        ConvertRequest request = AudioRequest(TARGET_MP3);
        c.edit(request);
        // An empty expectation means refusal: bPrepare returns 0 and the command line is cleared.
        if (*c.expected == '\0') {
            EXPECT_EQ(0, m_encoder.bPrepare(&request)) << c.name;
            EXPECT_EQ("", m_encoder.CommandLine()) << c.name;
            continue;
        }
        ASSERT_EQ(1, m_encoder.bPrepare(&request)) << c.name;
        const std::string& line = m_encoder.CommandLine();
        // The part compared runs from just after the quoted input up to " -vn -acodec".
        size_t from = line.find("\"/music/in put.wav\"") + std::strlen("\"/music/in put.wav\"");
        size_t to = line.find(" -vn -acodec");
        EXPECT_EQ(c.expected, line.substr(from, to - from)) << c.name;
    }
}

// A quote, a trailing backslash and text that looks like options must each come back as one
// argument. The start "00:00:01 -y" is still read as 1 s, which is why -t is 215 - 1 = 214.
TEST_F(CommandLineTest, QuotesAndTrailingBackslashesArriveIntact) {
    ConvertRequest request = AudioRequest(TARGET_MP3);
    std::strcpy(request.szSourceFile, "/music/say \"hi\" -y /etc/x\\");
    std::strcpy(request.szAuthor, "a\" -acodec wmav2 \"");
    std::strcpy(request.szAlbum, "ends in backslash\\");
    std::strcpy(request.szStartTime, "00:00:01 -y");
    ASSERT_EQ(1, m_encoder.bPrepare(&request));
    std::vector<std::string> args = SplitCommandLine(m_encoder.CommandLine());
    const std::vector<std::string> expected = {"/app/acm.exe",
                                               kEncoderAccessToken,
                                               "-i",
                                               "/music/say \"hi\" -y /etc/x\\",
                                               "-ab",
                                               "128.00k",
                                               "-ac",
                                               "2",
                                               "-ar",
                                               "44100.00",
                                               "-author",
                                               "a\" -acodec wmav2 \"",
                                               "-album",
                                               "ends in backslash\\",
                                               "-vol",
                                               "256",
                                               "-ss",
                                               "00:00:01 -y",
                                               "-t",
                                               "214",
                                               "-vn",
                                               "-acodec",
                                               "mp3",
                                               "-y",
                                               "/out//in put.mp3"};
    EXPECT_EQ(expected, args);
}

TEST_F(CommandLineTest, ExtensionIsCutToTheRecordsRoom) {
    const struct {
        size_t length;
        const char* kept;
    } cases[] = {{1019, ".mp3"}, {1020, ".mp"}, {1022, "."}, {1023, ""}, {1024, ""}};
    for (const auto& c : cases) {
        ConvertRequest request = AudioRequest(TARGET_MP3);
        std::memset(request.szOutputFile, 'o', c.length);
        request.szOutputFile[c.length] = '\0';
        ASSERT_EQ(1, m_encoder.bPrepare(&request)) << c.length;
        std::string stored = request.szOutputFile;
        EXPECT_EQ(std::string(c.length, 'o') + c.kept, stored) << c.length;
    }
}

TEST_F(CommandLineTest, UnknownTargetBuildsNothing) {
    ConvertRequest good = AudioRequest(TARGET_MP3);
    ASSERT_EQ(1, m_encoder.bPrepare(&good));
    size_t before = m_events.Events().size();
    // Unknown codes are refused, leave the output name as it was, clear the earlier line and log
    // no event. A null request also gives 0.
    for (int code : {0, 12, 14, 99}) {
        ConvertRequest request = AudioRequest(code);
        EXPECT_EQ(0, m_encoder.bPrepare(&request)) << code;
        EXPECT_STREQ("/out//in put", request.szOutputFile);
        // The line of the earlier request is gone.
        EXPECT_EQ("", m_encoder.CommandLine()) << code;
    }
    EXPECT_EQ(before, m_events.Events().size());
    EXPECT_EQ(0, m_encoder.bPrepare(nullptr));
}

TEST(TargetCodes, CaptionsMatchExactly) {
    const struct {
        const char* caption;
        int code;
    } cases[] = {{"To MP3", TARGET_MP3},
                 {"To WMA", TARGET_WMA},
                 {"To AAC", TARGET_AAC},
                 {"To M4A", TARGET_M4A},
                 {"to mp3", 0},
                 {"To MP3 ", 0},
                 {"", 0},
                 {nullptr, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.code, TargetCodeFromCaption(c.caption)) << (c.caption ? c.caption : "null");
    }
}

TEST(WindowsCommandLine, SplitFollowsTheWindowsRules) {
    const struct {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"a b\tc", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\\\\b \"c\\\\\"", {"a\\\\b", "c\\"}},
        {"\"a\\\"b\"", {"a\"b"}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"\"", {""}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"  ", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.args, SplitCommandLine(c.line)) << c.line;
    }
}

TEST(WindowsCommandLine, QuotedArgumentsSurviveTheSplit) {
    const std::string texts[] = {"plain",
                                 "with blank",
                                 "quote\"inside",
                                 "trailing\\",
                                 "\\\\server\\share\\",
                                 "back\\\"quote",
                                 "",
                                 "\"",
                                 "a\\\\\"b"};
    for (const std::string& text : texts) {
        // Each text, quoted and split again, must come back unchanged as one argument, even an
        // empty one or a lone quote; the last check shows a plain path still gets quotes.
        std::vector<std::string> args = SplitCommandLine("prog " + QuoteArgument(text) + " next");
        ASSERT_EQ(3u, args.size()) << text;
        EXPECT_EQ(text, args[1]);
        EXPECT_EQ("next", args[2]);
    }
    EXPECT_EQ("\"C:\\music\\a.mp3\"", QuoteArgument("C:\\music\\a.mp3"));
}

TEST(ClockText, WholeSecondsCutAsHoursMinutesSeconds) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},           {59.999, "00:00:59"}, {61, "00:01:01"},
        {3599, "00:59:59"},        {3600, "01:00:00"},   {36000 + 61.5, "10:01:01"},
        {100 * 3600, "100:00:00"}, {-5, "00:00:00"},     {2147483648.0, "596523:14:08"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClockText(c.seconds), c.text) << c.seconds;
    }
}

TEST(ClipLength, ReadsHoursMinutesSeconds) {
    // The result is end minus start. An empty start counts as zero, and an empty end as zero too,
    // hence -60. In "01:xx:05" only the hour counts, giving 3600.
    EXPECT_EQ(215, ClipLengthSeconds("00:00:00", "00:03:35"));
    EXPECT_EQ(3600 + 1, ClipLengthSeconds("00:59:59", "02:00:00"));
    EXPECT_EQ(215, ClipLengthSeconds("", "00:03:35"));
    EXPECT_EQ(-60, ClipLengthSeconds("00:01:00", ""));
    EXPECT_EQ(100 * 3600, ClipLengthSeconds("00:00:00", "100:00:00"));
    EXPECT_EQ(3600, ClipLengthSeconds("00:00:00", "01:xx:05"));
}

} // namespace
