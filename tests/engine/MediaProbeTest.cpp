// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "MediaProbe.h"
#include "CEncoderProcess.h"
#include "CFFmpegEncode.h"
#include "EncoderInfoProbe.h"
#include "EngineTestSupport.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

/// Real media files made once for all probe tests.
class MediaFiles {
public:
    // A function-local static builds every file on first use and keeps the folder until the
    // program ends, so later tests reuse the same files.
    static MediaFiles& Get() {
        static MediaFiles files;
        return files;
    }
    // The file named by missing is never created; empty is a zero-byte file.
    std::string mp3, wav, video, cover, empty, missing;
    // 30 s whose containers only let the length be guessed from the bit rate, wrongly: loud
    // noise first (many bits a second), then silence (few).
    std::string vbrWithoutHeader, adts;

private:
    // The argument lists are ffmpeg-style input and codec options for lavfi test sources.
    MediaFiles() {
        mp3 = m_dir.File("tone.mp3");
        wav = m_dir.File("tone.wav");
        video = m_dir.File("clip.mp4");
        cover = m_dir.File("cover.mp3");
        empty = m_dir.File("empty.mp3");
        missing = m_dir.File("missing.mp3");
        // 3 s of 440 Hz at 64 kbit/s gives the 3.0 s expected by MeasuresRealFiles.
        MakeMedia(mp3, {"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-c:a", "libmp3lame",
                        "-b:a", "64k"});
        MakeMedia(wav, {"-f", "lavfi", "-i", "sine=frequency=440:duration=2"});
        // A 160x120 picture with 2 s of sound; -shortest keeps the file at 2 s, which the tests
        // expect as its width, height and length.
        MakeMedia(video,
                  {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=2", "-f", "lavfi",
                   "-i", "sine=duration=2", "-c:v", "mpeg4", "-c:a", "aac", "-shortest"});
        // The PNG is marked as an attached picture; MeasuresRealFiles expects it to count as no
        // video stream.
        MakeMedia(cover, {"-f", "lavfi", "-i", "sine=duration=2", "-f", "lavfi", "-i",
                          "color=red:size=32x32:duration=0.1", "-map", "0", "-map", "1", "-c:a",
                          "libmp3lame", "-c:v", "png", "-disposition:v", "attached_pic"});
        WriteFile(empty, "");
        vbrWithoutHeader = m_dir.File("vbr.mp3");
        adts = m_dir.File("adts.aac");
        MakeGuessedLengthMedia(vbrWithoutHeader,
                               {"-c:a", "libmp3lame", "-q:a", "0", "-write_xing", "0"});
        MakeGuessedLengthMedia(adts, {"-c:a", "aac", "-f", "adts"});
    }
    TempDir m_dir;
};

TEST(MediaProbe, APathIsAlwaysALocalFileNeverAnAddress) {
    // A listening socket on the loopback stands for any address a name may spell.
    int server = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(server, 0);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, listen(server, 4));
    socklen_t size = sizeof address;
    ASSERT_EQ(0, getsockname(server, reinterpret_cast<sockaddr*>(&address), &size));
    const std::string host = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    // Whoever connects is noted and sent away at once, so that a probe that does connect fails
    // instead of waiting for an answer.
    std::atomic<bool> done{false};
    std::atomic<int> connections{0};
    // Polling with a 20 ms timeout lets the thread see done soon after it is set, instead of
    // blocking in accept.
    std::thread doorkeeper([&] {
        while (!done) {
            pollfd watch = {server, POLLIN, 0};
            if (poll(&watch, 1, 20) > 0) {
                int client = accept(server, nullptr, nullptr);
                if (client >= 0) {
                    ++connections;
                    close(client);
                }
            }
        }
    });

    // Relative to the current folder, "http://HOST/tone.wav" names a real local file.
    TempDir dir;
    std::filesystem::create_directories(dir.Path() + "http:/" + host);
    std::filesystem::copy_file(MediaFiles::Get().wav, dir.Path() + "http:/" + host + "/tone.wav");
    std::filesystem::path previous = std::filesystem::current_path();
    // The current folder is process-wide, so it is restored right after the probe, before any
    // assertion can end the test.
    std::filesystem::current_path(dir.Path());
    double length = -1;
    int result = ProbeMediaStreams(("http://" + host + "/tone.wav").c_str(), &length, nullptr,
                                   nullptr, nullptr, nullptr);
    std::filesystem::current_path(previous);
    // The thread is joined before the socket is closed, so it never polls a closed descriptor.
    done = true;
    doorkeeper.join();
    close(server);

    EXPECT_EQ(0, connections.load()) << "the probe connected to " << host;
    EXPECT_EQ(0, result);
    EXPECT_NEAR(2.0, length, 0.01);
}

// Outputs start at -5, so the cases also show that failed probes (empty, missing) write 0 to every
// output and 0 as the length.
TEST(MediaProbe, MeasuresRealFiles) {
    MediaFiles& files = MediaFiles::Get();
    const struct {
        std::string path;
        int result;
        double length;
        int video, audio, width, height;
    } cases[] = {
        {files.mp3, 0, 3.0, 0, 1, 0, 0},       {files.wav, 0, 2.0, 0, 1, 0, 0},
        {files.video, 0, 2.0, 1, 1, 160, 120}, {files.cover, 0, 2.0, 0, 1, 0, 0},
        {files.empty, -1, 0, 0, 0, 0, 0},      {files.missing, -1, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        double length = -5;
        int32_t video = -5, audio = -5, width = -5, height = -5;
        int result = ProbeMediaStreams(c.path.c_str(), &length, &video, &audio, &width, &height);
        if (c.result == 0) {
            EXPECT_EQ(0, result) << c.path;
        } else {
            EXPECT_LT(result, 0) << c.path;
        }
        EXPECT_NEAR(c.length, length, 0.1) << c.path;
        EXPECT_EQ(c.video, video) << c.path;
        EXPECT_EQ(c.audio, audio) << c.path;
        EXPECT_EQ(c.width, width) << c.path;
        EXPECT_EQ(c.height, height) << c.path;
    }
    // Every out-parameter may be left out.
    EXPECT_EQ(0,
              ProbeMediaStreams(files.video.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
}

// Both files hold 30 s, and the demuxer probe must come within 0.1 s of that.
TEST(MediaProbe, LengthsOnlyGuessedFromTheBitRateAreMeasured) {
    MediaFiles& files = MediaFiles::Get();
    for (const std::string& path : {files.vbrWithoutHeader, files.adts}) {
        double length = 0;
        int32_t video = -1, audio = -1;
        ASSERT_EQ(0, ProbeMediaStreams(path.c_str(), &length, &video, &audio, nullptr, nullptr))
            << path;
        EXPECT_NEAR(30.0, length, 0.1) << path;
        EXPECT_EQ(0, video);
        EXPECT_EQ(1, audio);
        // The encoder's information mode measures them too.
        int32_t seconds = 0, width = -1, height = -1;
        // This probe reports success with 1 and gives whole seconds, unlike ProbeMediaStreams,
        // which returns 0.
        ASSERT_EQ(1, ProbeWithEncoder(BinFolder(), path.c_str(), &seconds, &width, &height, &video,
                                      &audio))
            << path;
        EXPECT_EQ(30, seconds) << path;
    }
}

// The result counts the leading fields that matched, and scanning stops at the first one that does
// not. A cut-off "Hei" gives 2, text not beginning with "Duration:" gives 0, negative numbers are
// read, and an overflowing value is clamped to 2147483647.
TEST(InfoLine, FillsTheLeadingValuesThatMatch) {
    const struct {
        const char* text;
        int count;
        int32_t values[5];
    } cases[] = {
        {"Duration:215 Width:0 Height:0 Video:0 Audio:1\n", 5, {215, 0, 0, 0, 1}},
        {"Duration:12 Width:640 Hei", 2, {12, 640, 0, 0, 0}},
        {"ion:12 Width:640", 0, {0, 0, 0, 0, 0}},
        {"Duration:-3 Width:1", 2, {-3, 1, 0, 0, 0}},
        {"Duration:99999999999", 1, {2147483647, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        int32_t v[5] = {};
        EXPECT_EQ(c.count, ScanInfoLine(c.text, &v[0], &v[1], &v[2], &v[3], &v[4])) << c.text;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(c.values[i], v[i]) << c.text << " value " << i;
        }
    }
}

// Progress callback that ignores every report.
void NoProgress(int, void*) {}

/// An encoder whose application folder holds the fake encoder as "acm.exe".
class EncoderProbeTest : public ::testing::Test {
protected:
    // The fake encoder is linked as acm.exe in a fresh application folder. strcpy needs that
    // folder's path to fit szAppDir.
    void SetUp() override {
        ASSERT_EQ(0,
                  symlink((BinFolder() + "fake_encoder").c_str(), m_app.File("acm.exe").c_str()));
        EncoderSetup setup{};
        setup.pfnProgress = NoProgress;
        std::strcpy(setup.szAppDir, m_app.Path().c_str());
        ASSERT_EQ(1, m_encoder.bSetup(&setup));
    }
    // Every probe, including a timed-out one, must have reaped its encoder.
    void TearDown() override { EXPECT_TRUE(NoChildrenLeft()); }
    /// The encoder's "-info" answer; it also leaves a mark that it was asked.
    void InfoScript(const std::string& script) {
        // The touch line comes first, so the "asked" file exists whenever the script ran at all.
        WriteFile(m_app.File("info"), "touch " + m_app.File("asked") + "\n" + script);
    }

    TempDir m_app;
    // Members are built in declaration order: m_app exists before its path goes into the
    // environment, and m_process before m_encoder takes it.
    ScopedEnv m_env{"FAKE_INFO_SCRIPT", m_app.File("info")};
    CapturingOutlets m_outlets;
    CEncoderProcess m_process{m_outlets.Outlets()};
    CFFmpegEncode m_encoder{m_process, m_outlets.Outlets()};
};

// The encoder reports 3 and dDuration becomes 4.0, one second more than reported.
TEST_F(EncoderProbeTest, AudioFileIsMeasuredByTheEncoder) {
    InfoScript("print Duration:3 Width:0 Height:0 Video:0 Audio:1\\n\n");
    ConvertRequest request{};
    ASSERT_EQ(1, m_encoder.bGetMediaFileContent(MediaFiles::Get().mp3.c_str(), &request));
    EXPECT_EQ(4.0, request.dDuration);
    // The demuxers' own measurement stays where they wrote it.
    EXPECT_NEAR(3.0, request.dMediaDuration, 0.1);
    EXPECT_EQ(0, request.bUseScript);
    EXPECT_EQ(0, request.bHasVideo);
    EXPECT_EQ(1, request.bHasAudio);
    EXPECT_TRUE(FileExists(m_app.File("asked")));
}

// The demuxers already found a length and a picture, so the encoder is not asked; its 999 would
// otherwise show, and the missing "asked" file proves it.
TEST_F(EncoderProbeTest, VideoWithLengthAndPictureSkipsTheEncoder) {
    InfoScript("print Duration:999 Width:0 Height:0 Video:0 Audio:1\\n\n");
    ConvertRequest request{};
    ASSERT_EQ(1, m_encoder.bGetMediaFileContent(MediaFiles::Get().video.c_str(), &request));
    EXPECT_NEAR(3.0, request.dMediaDuration, 0.1);
    EXPECT_EQ(0.0, request.dDuration);
    EXPECT_EQ(1, request.bUseScript);
    EXPECT_EQ(1, request.bHasVideo);
    EXPECT_EQ(160, request.nWidth);
    EXPECT_FALSE(FileExists(m_app.File("asked")));
}

// The empty file gives the demuxers nothing; the encoder reports a picture with length 0, and
// dMediaDuration becomes 301, that is 300 s plus one.
TEST_F(EncoderProbeTest, PictureWithoutLengthCountsAsFiveMinutes) {
    InfoScript("print Duration:0 Width:320 Height:240 Video:1 Audio:0\\n\n");
    ConvertRequest request{};
    ASSERT_EQ(1, m_encoder.bGetMediaFileContent(MediaFiles::Get().empty.c_str(), &request));
    EXPECT_EQ(301.0, request.dMediaDuration);
    EXPECT_EQ(0, request.bUseScript);
}

// The script's sleep splits its output into separate reads. "Durat" then "ion:5…" fails because
// the first read does not begin an information line. "Duration:12 Wid" keeps its leading 12. A
// noise line may come first if the information line begins a later read. An error with exit 1
// gives 0.
TEST_F(EncoderProbeTest, InformationLineMustBeginARead) {
    const struct {
        const char* script;
        int result;
        int32_t length;
    } cases[] = {
        {"print Durat\nsleep 300\nprint ion:5 Width:0 Height:0 Video:0 Audio:1\\n\n", 0, 0},
        {"print Duration:12 Wid\nsleep 300\nprint th:0 Height:0 Video:0 Audio:1\\n\n", 1, 12},
        {"print [mp3 @ 0x1] noise first\\n\nsleep 300\n"
         "print Duration:5 Width:0 Height:0 Video:0 Audio:1\\n\n",
         1, 5},
        {"print error: cannot open\\n\nexit 1\n", 0, 0},
    };
    for (const auto& c : cases) {
        InfoScript(c.script);
        int32_t length = 0, width = 0, height = 0, video = 0, audio = 0;
        EXPECT_EQ(c.result, m_encoder.bProbeWithEncoder(MediaFiles::Get().mp3.c_str(), &length,
                                                        &width, &height, &video, &audio))
            << c.script;
        EXPECT_EQ(c.length, length) << c.script;
    }
}

// The last argument is a 300 ms limit. An encoder that hangs is ended in both runs; a complete
// line sent before the hang still counts, and TearDown checks that the child was reaped.
TEST_F(EncoderProbeTest, StalledEncoderIsEndedAndReaped) {
    InfoScript("print \\n\nhang\n");
    int32_t length = 0, width = 0, height = 0, video = 0, audio = 0;
    EXPECT_EQ(0, ProbeWithEncoder(m_app.Path(), MediaFiles::Get().mp3.c_str(), &length, &width,
                                  &height, &video, &audio, 300));
    InfoScript("print Duration:7 Width:0 Height:0 Video:0 Audio:1\\n\nhang\n");
    EXPECT_EQ(1, ProbeWithEncoder(m_app.Path(), MediaFiles::Get().mp3.c_str(), &length, &width,
                                  &height, &video, &audio, 300));
    EXPECT_EQ(7, length);
}

// Without acm.exe all three files are refused, even the measurable mp3. A null path and a null
// request are also refused.
TEST_F(EncoderProbeTest, UnmeasurableFilesAreRefused) {
    std::remove(m_app.File("acm.exe").c_str());
    for (const std::string& path :
         {MediaFiles::Get().mp3, MediaFiles::Get().empty, MediaFiles::Get().missing}) {
        ConvertRequest request{};
        EXPECT_EQ(0, m_encoder.bGetMediaFileContent(path.c_str(), &request)) << path;
        EXPECT_EQ(0.0, request.dDuration) << path;
    }
    EXPECT_EQ(0, m_encoder.bGetMediaFileContent(nullptr, nullptr));
    // A plain refusal is no exception: nothing goes to the event log.
    EXPECT_TRUE(m_outlets.Events().empty());
}

// A folder name with a blank must still reach the encoder, whose 9 comes back as the length.
TEST_F(EncoderProbeTest, ApplicationFolderWithBlanksStillReachesTheEncoder) {
    TempDir parent;
    std::string folder = parent.Path() + "my apps/";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    ASSERT_EQ(0, symlink((BinFolder() + "fake_encoder").c_str(), (folder + "acm.exe").c_str()));
    InfoScript("print Duration:9 Width:0 Height:0 Video:0 Audio:1\\n\n");
    int32_t length = 0, width = 0, height = 0, video = 0, audio = 0;
    EXPECT_EQ(1, ProbeWithEncoder(folder, MediaFiles::Get().mp3.c_str(), &length, &width, &height,
                                  &video, &audio));
    EXPECT_EQ(9, length);
}

} // namespace
