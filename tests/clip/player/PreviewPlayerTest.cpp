// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The preview player with real media files: pausing on the first picture, seeking, playing,
// position reads from another thread, the picture on the display, and quiet failures.

#include "CPreviewPlayer.h"
#include "GuiTestSupport.h"
#include "ScreenGrab.h"

#include <wx/panel.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kLength = 6.0; // seconds of every generated file

/// A private folder with the media of these tests, made once by the ffmpeg tool.
class Media : public ::testing::Environment {
public:
    static fs::path s_folder;
    static std::string Video() { return (s_folder / "video.mp4").string(); }
    static std::string Tone() { return (s_folder / "tone.wav").string(); }
    static std::string Broken() { return (s_folder / "broken.mp4").string(); }
    static std::string Missing() { return (s_folder / "missing.mp4").string(); }

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qel-player-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        s_folder = pattern;
        const std::string ffmpeg = "ffmpeg -hide_banner -loglevel error -y ";
        const std::string length = std::to_string(int(kLength));
        // A key frame every fifth picture (0.2 s) makes a key-frame seek nearly exact.
        ASSERT_EQ(std::system((ffmpeg + "-f lavfi -i testsrc=size=320x240:rate=25:duration=" +
                               length + " -f lavfi -i sine=frequency=440:duration=" + length +
                               " -c:v mpeg4 -q:v 5 -g 5 -c:a aac -shortest '" + Video() + "'")
                                  .c_str()),
                  0);
        ASSERT_EQ(std::system((ffmpeg + "-f lavfi -i sine=frequency=440:duration=" + length +
                               " -c:a pcm_s16le '" + Tone() + "'")
                                  .c_str()),
                  0);
        std::ofstream(Broken()) << std::string(4096, 'x') << "not a media file";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(s_folder, ignored);
    }
};
fs::path Media::s_folder;

const auto* const s_media = ::testing::AddGlobalTestEnvironment(new Media);

const wxColour kHostColour(40, 200, 90);

/// How far the display's picture of the host is its own plain colour: the share of pixels
/// that are (near) the host colour.
double HostColourShare(wxWindow* host) {
    const wxSize size = host->GetClientSize();
    const wxImage image = GrabScreen(wxRect(host->ClientToScreen(wxPoint(0, 0)), size));
    if (!image.IsOk()) {
        return -1;
    }
    long same = 0;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            same += ColourDistance(PixelAt(image, x, y), kHostColour) < 30 ? 1 : 0;
        }
    }
    return double(same) / (double(size.x) * size.y);
}

/// A shown host window of its own colour, painted once before a test begins.
class PlayerTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        m_host = new wxPanel(m_parent, wxID_ANY, wxPoint(20, 20), wxSize(320, 200));
        m_host->SetBackgroundColour(kHostColour);
        m_host->Refresh();
        ASSERT_TRUE(WaitFor([this] { return HostColourShare(m_host) > 0.99; }));
    }
    void TearDown() override {
        m_player.Close();
        GuiTest::TearDown();
    }

    /// Pumps events for a while (the picture is drawn on the player's own threads).
    static void Pump(long ms) {
        WaitFor([] { return false; }, ms);
    }
    double Position() {
        double seconds = -1;
        EXPECT_EQ(m_player.GetPosition(&seconds), 1);
        return seconds;
    }

    CPreviewPlayer m_player;
    wxPanel* m_host = nullptr;
};

struct PlayableCase {
    const char* name;
    std::string (*path)();
};

const PlayableCase kPlayable[] = {{"video", &Media::Video}, {"tone", &Media::Tone}};

TEST_F(PlayerTest, WithoutAnOpenFileOnlyCloseAndPlaySucceed) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "never opened" : "after Close");
        double value = 42;
        EXPECT_EQ(m_player.GetPosition(&value), 0);
        EXPECT_EQ(value, 42);
        EXPECT_EQ(m_player.Seek(1.0), 0);
        EXPECT_EQ(m_player.Play(), 1);
        EXPECT_EQ(m_player.Close(), 1);
        EXPECT_EQ(m_player.GetPosition(&value), 0);
        EXPECT_EQ(value, 42);
        m_player.Open(Media::Video(), m_host);
        m_player.Close();
    }
}

TEST_F(PlayerTest, OpenPausesAtTheStart) {
    for (const PlayableCase& c : kPlayable) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_player.Open(c.path(), m_host), 1);
        EXPECT_EQ(m_player.Path(), c.path());
        EXPECT_NEAR(Position(), 0.0, 0.05);
        Pump(600);
        EXPECT_NEAR(Position(), 0.0, 0.05) << "did not stay paused";
    }
}

TEST_F(PlayerTest, SeekGoesToTheKeyFrameAtOrBefore) {
    for (const PlayableCase& c : kPlayable) {
        SCOPED_TRACE(c.name);
        m_player.Open(c.path(), m_host);
        for (double target : {2.5, 4.0, 0.6}) {
            EXPECT_EQ(m_player.Seek(target), 1);
            // Seek does not wait for the picture there; once it is shown, reads answer with
            // the key frame's place.
            ASSERT_TRUE(WaitFor([&] { return !m_player.Seeking(); }, 5000)) << target;
            const double at = Position();
            EXPECT_LE(at, target + 0.05) << "seek to " << target;
            EXPECT_GE(at, target - 0.25) << "seek to " << target;
        }
        EXPECT_EQ(m_player.Seek(-1.0), 0);
    }
}

TEST_F(PlayerTest, ABurstOfSeeksDoesNotWaitAndEndsAtItsLastTarget) {
    for (const PlayableCase& c : kPlayable) {
        SCOPED_TRACE(c.name);
        m_player.Open(c.path(), m_host);
        // A drag's worth of seeks, one after another on the UI thread with no event handled
        // between them: none waits for its picture, so the second finds the first under way.
        for (int step = 1; step <= 40; ++step) {
            EXPECT_EQ(m_player.Seek(0.1 * step), 1);
        }
        EXPECT_TRUE(m_player.Seeking()) << "the seeks returned before their pictures";
        EXPECT_NEAR(Position(), 4.0, 0.001) << "reads answer with the latest place";
        // The events carry the latest target on; the ones between are skipped.
        ASSERT_TRUE(WaitFor([&] { return !m_player.Seeking(); }, 10000));
        const double at = Position();
        EXPECT_LE(at, 4.05);
        EXPECT_GE(at, 4.0 - 0.25);
        Pump(300);
        EXPECT_NEAR(Position(), at, 0.001) << "paused where the last seek went";
    }
}

TEST_F(PlayerTest, PlayRunsFromTheCurrentPosition) {
    for (const PlayableCase& c : kPlayable) {
        SCOPED_TRACE(c.name);
        m_player.Open(c.path(), m_host);
        ASSERT_EQ(m_player.Seek(2.0), 1);
        EXPECT_EQ(m_player.Play(), 1);
        double at = 0;
        EXPECT_TRUE(WaitFor([&] { return m_player.GetPosition(&at) == 1 && at > 2.6; }, 5000))
            << "position " << at;
        EXPECT_LT(at, kLength + 0.1);
        // Seeking while running goes on from the new place.
        ASSERT_EQ(m_player.Seek(0.4), 1);
        EXPECT_TRUE(WaitFor([&] { return m_player.GetPosition(&at) == 1 && at > 0.8; }, 5000));
        EXPECT_LT(at, 2.0);
    }
}

TEST_F(PlayerTest, PositionsAreReadFromAnotherThreadWhileSeeking) {
    m_player.Open(Media::Video(), m_host);
    m_player.Play();
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> failures{0};
    std::atomic<int> outOfRange{0};
    std::thread poller([&] {
        while (!stop) {
            double seconds = -1;
            if (m_player.GetPosition(&seconds) == 1) {
                reads += 1;
                outOfRange += seconds < 0 || seconds > kLength + 0.1 ? 1 : 0;
            } else {
                failures += 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const std::vector<double> targets = {1.0, 3.0, 2.0, 0.2, 4.4, 1.6};
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(m_player.Seek(targets[i % targets.size()]), 1);
        Pump(50);
    }
    stop = true;
    poller.join();
    EXPECT_GT(reads.load(), 20);
    EXPECT_EQ(failures.load(), 0) << "of " << reads.load() + failures.load();
    EXPECT_EQ(outOfRange.load(), 0);
}

TEST_F(PlayerTest, VideoIsDrawnInTheHostAndCloseLeavesTheHostsOwnPicture) {
    m_player.Open(Media::Video(), m_host);
    EXPECT_TRUE(WaitFor([this] { return HostColourShare(m_host) < 0.05; }, 5000))
        << "share of the host colour: " << HostColourShare(m_host);
    // The host repainting its own picture (say, being uncovered) does not hide the paused one.
    m_host->Refresh();
    Pump(500);
    EXPECT_LT(HostColourShare(m_host), 0.05);
    m_player.Play();
    Pump(500);
    EXPECT_LT(HostColourShare(m_host), 0.05);
    m_player.Close();
    EXPECT_TRUE(WaitFor([this] { return HostColourShare(m_host) > 0.99; }, 5000))
        << "share of the host colour: " << HostColourShare(m_host);
}

TEST_F(PlayerTest, AudioOnlyFilePlaysWithoutAPicture) {
    m_player.Open(Media::Tone(), m_host);
    m_player.Play();
    double at = 0;
    EXPECT_TRUE(WaitFor([&] { return m_player.GetPosition(&at) == 1 && at > 0.5; }, 5000));
    EXPECT_GT(HostColourShare(m_host), 0.99);
}

TEST_F(PlayerTest, WithoutAHostTheVideoPlaysUnseen) {
    m_player.Open(Media::Video(), nullptr);
    EXPECT_NEAR(Position(), 0.0, 0.05);
    m_player.Play();
    double at = 0;
    EXPECT_TRUE(WaitFor([&] { return m_player.GetPosition(&at) == 1 && at > 0.5; }, 5000));
    EXPECT_GT(HostColourShare(m_host), 0.99);
}

TEST_F(PlayerTest, UnplayableFilesFailQuietly) {
    const PlayableCase unplayable[] = {{"unreadable", &Media::Broken},
                                       {"missing", &Media::Missing}};
    for (const PlayableCase& c : unplayable) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(m_player.Open(c.path(), m_host), 1);
        double value = 42;
        EXPECT_EQ(m_player.GetPosition(&value), 0);
        EXPECT_EQ(value, 42);
        EXPECT_EQ(m_player.Seek(1.0), 0);
        EXPECT_EQ(m_player.Play(), 1);
        Pump(300);
        EXPECT_EQ(m_player.GetPosition(&value), 0);
        EXPECT_EQ(value, 42);
        EXPECT_EQ(m_player.Close(), 1);
        // Opening waits at most 3 s for a file; the rest is room for a loaded machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_TRUE(WaitFor([this] { return HostColourShare(m_host) > 0.99; }));
    }
}

TEST_F(PlayerTest, HostDestroyedWhileOpenStopsThePicture) {
    m_player.Open(Media::Video(), m_host);
    m_player.Play();
    m_host->Destroy();
    m_host = nullptr;
    Pump(300);
    double value = 42;
    EXPECT_EQ(m_player.GetPosition(&value), 0);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(m_player.Close(), 1);
}

TEST_F(PlayerTest, RepeatedOpenAndCloseCycles) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const std::string path = i % 2 == 0 ? Media::Video() : Media::Tone();
        EXPECT_EQ(m_player.Open(path, m_host), 1);
        if (i % 3 == 0) {
            m_player.Play(); // the next Open closes a running file
            continue;
        }
        EXPECT_NEAR(Position(), 0.0, 0.05);
        EXPECT_EQ(m_player.Close(), 1);
    }
    m_player.Close();
    // Each open waits at most 3 s: twenty of them end well within this bound unless one hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
}

} // namespace
