// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The encoder's pure parts: command line, input script, encoder settings, progress line.

#include "AcmOptions.h"
#include "OutputFile.h"
#include "ProgressReporter.h"
#include "ScriptReader.h"
#include "TargetFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace {

const std::string kToken = CAcmOptions::kAccessToken;

// Splits on spaces, skipping runs of them. Text between double quotes becomes one word without the
// quotes, so "\"/music/a b.flac\"" yields /music/a b.flac, and an empty quoted pair yields an
// empty word.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> words;
    size_t pos = 0;
    while ((pos = line.find_first_not_of(' ', pos)) != std::string::npos) {
        if (line[pos] == '"') {
            const size_t end = line.find('"', pos + 1);
            words.push_back(line.substr(pos + 1, end - pos - 1));
            pos = end + 1;
        } else {
            const size_t end = line.find(' ', pos);
            words.push_back(line.substr(pos, end == std::string::npos ? end : end - pos));
            pos = end;
        }
    }
    return words;
}

TEST(AcmOptionsTest, ReadsTheEnginesCommandLine) {
    CAcmOptions options;
    std::string error;
    ASSERT_TRUE(options.Parse(
        Split(kToken + " -i \"/music/a b.flac\" -ab 96.00k  -ac 1 -ar 22050.00 -author \"Ann\" "
                       "-album \"Best\" -copyright \"(c) 2024\" -comment \"hi there\" -vol 384 "
                       "-ss 00:01:02 -t 215 -vn -acodec libfaac  -y \"/out/a b.aac\""),
        error))
        << error;
    EXPECT_EQ(CAcmOptions::Mode::Convert, options.m_mode);
    EXPECT_EQ("/music/a b.flac", options.m_input);
    EXPECT_EQ("/out/a b.aac", options.m_output);
    EXPECT_EQ("libfaac", options.m_codec);
    EXPECT_EQ(96000, options.m_bitRate);
    EXPECT_EQ(1, options.m_channels);
    EXPECT_EQ(22050, options.m_sampleRate);
    EXPECT_EQ("Ann", options.m_author);
    EXPECT_EQ("Best", options.m_album);
    EXPECT_EQ("(c) 2024", options.m_copyright);
    EXPECT_EQ("hi there", options.m_comment);
    EXPECT_EQ(384, options.m_volume);
    EXPECT_EQ(62000000, options.m_startUs);
    EXPECT_EQ(215000000, options.m_durationUs);
    EXPECT_TRUE(options.m_overwrite);
}

TEST(AcmOptionsTest, ReadsTheInfoCall) {
    CAcmOptions options;
    std::string error;
    // Info mode takes exactly one path after -info; the refused cases with none or with two paths
    // confirm this.
    ASSERT_TRUE(options.Parse({kToken, "-info", "/v/clip.mov"}, error)) << error;
    EXPECT_EQ(CAcmOptions::Mode::Info, options.m_mode);
    EXPECT_EQ("/v/clip.mov", options.m_input);
}

// Each line must be refused, and the error must contain the listed fragment. The token must be the
// first word, so an empty line, a different first word, or the token placed later all give the
// access-token error.
TEST(AcmOptionsTest, RefusesUnusableCommandLines) {
    const std::string tail = " -acodec mp3 -y /o.mp3";
    const struct {
        std::string line;
        std::string message;
    } cases[] = {
        {"", "access token"},
        {"hhs-zhuw-xqcfyibrgrqtmX -i /a.wav" + tail, "access token"},
        {"-i /a.wav " + kToken + tail, "access token"},
        {kToken + " -i /a.wav -foo 1" + tail, "unknown option \"-foo\""},
        {kToken + " -i /a.wav -t 0" + tail, "greater than 0"},
        {kToken + " -i /a.wav -t -5" + tail, "greater than 0"},
        {kToken + " -i /a.wav -ab fast" + tail, "-ab"},
        {kToken + " -i /a.wav -ac 3" + tail, "-ac"},
        {kToken + " -i /a.wav -ar 0" + tail, "-ar"},
        {kToken + " -i /a.wav -vol -1" + tail, "-vol"},
        {kToken + " -i /a.wav -ss 1:xx" + tail, "-ss"},
        {kToken + " -i /a.wav -acodec vorbis -y /o.ogg", "-acodec"},
        {kToken + " -i /a.wav -acodec mp3", "no output"},
        {kToken + " -acodec mp3 -y /o.mp3", "no input"},
        {kToken + " -i /a.wav -y /o.mp3", "no output codec"},
        {kToken + " -i /a.wav" + tail + " /p.mp3", "more than one output"},
        {kToken + " -i", "needs a value"},
        {kToken + " -info", "-info"},
        {kToken + " -info /a /b", "-info"},
    };
    // A fresh CAcmOptions for each case keeps state left by one parse from affecting the next.
    for (const auto& c : cases) {
        CAcmOptions options;
        std::string error;
        EXPECT_FALSE(options.Parse(Split(c.line), error)) << c.line;
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.line << " -> " << error;
    }
}

// One path has parentheses, and another has inner quotes, a comma and "fps=1". Each is tried with
// CRLF and LF endings and in three call shapes. The expected result is the full path, so the
// reader must not stop at the first quote or comma inside it.
TEST(InputScriptTest, FindsTheSourceOfEveryScriptTheEngineWrites) {
    const std::string load = "LoadPlugin(\"DirectShowSource.dll\")";
    // The engine writes the path unescaped, quotes and parentheses included.
    for (const std::string path : {"/v/My Clip (1).wmv", "/v/say \"hi\", fps=1 (2).mov"}) {
        const std::string sources[] = {
            "DirectShowSource(\"" + path + "\", fps=23.976, convertfps=true )",
            "DirectShowSource(\"" + path + "\", fps=23.976, convertfps=false )",
            "DirectShowSource(\"" + path + "\")",
        };
        for (const std::string& newline : {std::string("\r\n"), std::string("\n")}) {
            for (const std::string& line : sources) {
                const std::string text = load + newline + line + newline + "return last";
                std::string source;
                std::string error;
                ASSERT_TRUE(CScriptReader::ParseSource(text, "/app/qel.avs", source, error))
                    << error;
                EXPECT_EQ(path, source);
            }
        }
    }
}

// Only the extension decides, and case is ignored: QEL.AVS counts, while names that merely contain
// avs or end in .avs.mp3 do not.
TEST(InputScriptTest, RecognisesScriptsByTheirNameOnly) {
    const struct {
        const char* path;
        bool script;
    } cases[] = {
        {"/app/QEL.AVS", true},      {"/run/user/1000/qel-x/qel-a1B2c3.avs", true},
        {"/app/qel.avs.mp3", false}, {"/music/innocent.mp3", false},
        {"/app/avs", false},         {"/app/qel.dat", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.script, CScriptReader::IsScript(c.path)) << c.path;
    }
}

// Each case must fail with a non-empty error. The cases are: no source call, an unquoted path, a
// line break inside or right after the quoted path, an empty path, and empty text.
TEST(InputScriptTest, RefusesMalformedScripts) {
    const char* cases[] = {
        "LoadPlugin(\"DirectShowSource.dll\")\r\nreturn last",
        "LoadPlugin(\"DirectShowSource.dll\")\r\nDirectShowSource(/v/a.mov)\r\nreturn last",
        "LoadPlugin(\"DirectShowSource.dll\")\r\nDirectShowSource(\"/v/a.mov\r\n\")\r\n",
        "LoadPlugin(\"DirectShowSource.dll\")\r\nDirectShowSource(\"/v/a.mov\"\r\n)\r\n",
        "LoadPlugin(\"DirectShowSource.dll\")\r\nDirectShowSource(\"\")\r\nreturn last",
        "",
    };
    for (const char* text : cases) {
        std::string source;
        std::string error;
        EXPECT_FALSE(CScriptReader::ParseSource(text, "/app/qel.avs", source, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

// A relative source is resolved against the folder of the script path, /app here, giving
// /app/clips/a.mov.
TEST(InputScriptTest, TakesARelativeSourceFromTheScriptsFolder) {
    std::string source;
    std::string error;
    ASSERT_TRUE(CScriptReader::ParseSource("DirectShowSource(\"clips/a.mov\")", "/app/qel.avs",
                                           source, error));
    EXPECT_EQ("/app/clips/a.mov", source);
}

// Each accepted codec name maps to an encoder, a muxer and an extension. libfaac and mpeg4aac
// share the aac encoder but use different containers. An unknown name such as vorbis makes
// FromCodecName return false.
TEST(TargetFormatTest, NamesEncoderAndContainerOfEachTarget) {
    const struct {
        const char* codec;
        const char* encoder;
        const char* muxer;
        const char* extension;
    } cases[] = {{"wmav2", "wmav2", "asf", ".wma"},
                 {"mp3", "libmp3lame", "mp3", ".mp3"},
                 {"libfaac", "aac", "adts", ".aac"},
                 {"mpeg4aac", "aac", "ipod", ".m4a"}};
    for (const auto& c : cases) {
        CTargetFormat target;
        ASSERT_TRUE(CTargetFormat::FromCodecName(c.codec, target));
        EXPECT_EQ(c.encoder, target.EncoderName());
        EXPECT_EQ(c.muxer, target.MuxerName());
        EXPECT_EQ(c.extension, target.Extension());
    }
    CTargetFormat target;
    EXPECT_FALSE(CTargetFormat::FromCodecName("vorbis", target));
}

// Fit moves the bit rate into a range that depends on codec and sample rate, and may lower the
// sample rate. Examples: mp3 at 8000 Hz turns 160 kbit/s into 64; wmav2 raises 22 to 24; libfaac
// mono at 8000 Hz caps 256 at 48; libfaac at 96000 Hz drops to 48000 Hz.
TEST(TargetFormatTest, FitsSettingsToWhatTheEncoderTakes) {
    const struct {
        const char* codec;
        int rate;
        int kbit;
        int channels;
        int usedRate;
        int usedKbit;
    } cases[] = {
        {"mp3", 44100, 128, 2, 44100, 128},    {"mp3", 8000, 160, 2, 8000, 64},
        {"mp3", 12000, 80, 1, 12000, 64},      {"mp3", 22050, 160, 2, 22050, 160},
        {"mp3", 44100, 22, 2, 44100, 32},      {"wmav2", 44100, 22, 2, 44100, 24},
        {"wmav2", 8000, 160, 1, 8000, 160},    {"libfaac", 8000, 256, 1, 8000, 48},
        {"libfaac", 8000, 96, 2, 8000, 96},    {"mpeg4aac", 11025, 128, 1, 11025, 66},
        {"mpeg4aac", 48000, 16, 2, 48000, 16}, {"libfaac", 96000, 128, 2, 48000, 128},
    };
    for (const auto& c : cases) {
        CTargetFormat target;
        ASSERT_TRUE(CTargetFormat::FromCodecName(c.codec, target));
        std::string warning;
        const CTargetFormat::Settings used =
            target.Fit({c.rate, c.kbit * 1000LL, c.channels}, warning);
        EXPECT_EQ(c.usedRate, used.m_sampleRate) << c.codec << " " << c.rate << " " << c.kbit;
        EXPECT_EQ(c.usedKbit, used.m_bitRate / 1000) << c.codec << " " << c.rate << " " << c.kbit;
        // The channel count is expected unchanged in every case listed.
        EXPECT_EQ(c.channels, used.m_channels);
        // A warning is expected exactly when the rate or bit rate changed, and it must fit on one
        // line.
        const bool changed = c.usedRate != c.rate || c.usedKbit != c.kbit;
        EXPECT_EQ(changed, !warning.empty()) << warning;
        EXPECT_EQ(std::string::npos, warning.find('\n'));
    }
}

TEST(ProgressReporterTest, LineHasTheFieldsTheEngineReads) {
    EXPECT_EQ("size=    1024kB time=12.87 bitrate= 651.8kbits/s\n",
              CProgressReporter::FormatLine(1024 * 1024, 12.87));
    EXPECT_EQ("size=       0kB time=0.00 bitrate=   0.0kbits/s\n",
              CProgressReporter::FormatLine(0, 0.0));
    // The engine reads it with "%*s %*s time=%d".
    int seconds = -1;
    // The two %*s skip "size=" and the size word, "2kB" here. time=%d then reads the whole
    // seconds, 100 of 100.52.
    ASSERT_EQ(1, std::sscanf(CProgressReporter::FormatLine(2048, 100.52).c_str(), "%*s %*s time=%d",
                             &seconds));
    EXPECT_EQ(100, seconds);
}

} // namespace

namespace {

// The unnamed stream is flushed and closed at the end of the statement, so the file is complete
// before the next line runs.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// True when some holder has an flock on the file (another open of it cannot take one).
bool Held(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // flock locks belong to an open file description, so this fresh open fails to lock whenever
    // any other description holds a lock, even one in this same process.
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

} // namespace

// Create for song.mp3 must remove only the unlocked temporary of that same output. The live file
// is locked, and the other two differ in output name or in the shape of the middle part.
TEST(OutputFileTest, RemovesTemporariesNobodyHoldsAndHoldsItsOwn) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/qel-output-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = std::string(pattern) + "/";
    const std::string stale = dir + "song.mp3.Ab12Cd.part";       // an encoder that was killed
    const std::string live = dir + "song.mp3.Zz99Yy.part";        // an encoder still writing
    const std::string otherOutput = dir + "tune.mp3.Ab12Cd.part"; // another output's
    const std::string notOurs = dir + "song.mp3.notes.part";      // not a name the encoder makes
    for (const std::string& path : {stale, live, otherOutput, notOurs}) {
        Write(path, "bytes");
    }
    const int liveFd = open(live.c_str(), O_RDONLY | O_CLOEXEC);
    // This lock, held on a separate descriptor, is what marks the live file as in use when Create
    // scans the folder.
    ASSERT_EQ(0, flock(liveFd, LOCK_EX | LOCK_NB));

    COutputFile output;
    std::string error;
    ASSERT_TRUE(output.Create(dir + "song.mp3", error)) << error;
    EXPECT_FALSE(fs::exists(stale));
    for (const std::string& path : {live, otherOutput, notOurs}) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    // Its own temporary is held while it exists, so that no other encoder takes it for stale.
    const std::string temp = output.TempPath();
    EXPECT_EQ(0u, temp.rfind(dir + "song.mp3.", 0)) << temp;
    EXPECT_TRUE(Held(temp));
    // A second Create for the same output must leave the first writer's held temporary in place.
    COutputFile second;
    ASSERT_TRUE(second.Create(dir + "song.mp3", error)) << error;
    EXPECT_TRUE(fs::exists(temp));

    // Commit must leave the temporary gone and no lock on the final path.
    Write(temp, "converted");
    ASSERT_TRUE(output.Commit(error)) << error;
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_FALSE(Held(dir + "song.mp3"));
    // The second writer's temporary is dropped, and the locked descriptor is closed, before the
    // whole folder is removed.
    second.Discard();
    close(liveFd);
    fs::remove_all(dir);
}
