#include "CEncoderCntl.h"
#include "CEncoderProcess.h"
#include "ConvertRequest.h"
#include "EncoderSetup.h"
#include "EngineTestSupport.h"
#include "InputScript.h"
#include "MediaProbe.h"
#include "TargetCodes.h"
#include "TraceLog.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

/// The engine with the real encoder of the application folder.
class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FileExists(BinFolder() + "acm.exe")) << "the build puts acm.exe beside us";
        OpenTraceAt(m_dir.File("qel.dbg"));
        EncoderSetup setup{};
        setup.bScriptEnabled = 1;
        setup.pfnProgress = ProgressRecorder::Callback;
        setup.pUser = &m_progress;
        std::snprintf(setup.szAppDir, sizeof setup.szAppDir, "%s", BinFolder().c_str());
        ASSERT_EQ(1, m_control.bCreate(&setup));
    }
    void TearDown() override {
        m_control.bRelease();
        CloseTrace();
        EXPECT_TRUE(NoChildrenLeft());
    }
    /// Probes a source as the window does when it is added, then fills in the batch's choices.
    ConvertRequest Added(const std::string& source, int target) {
        ConvertRequest request{};
        EXPECT_EQ(1, m_control.bGetMediaFileContent(source.c_str(), &request)) << source;
        if (request.bHasVideo) {
            request.dDuration = request.dMediaDuration;
        }
        std::snprintf(request.szSourceFile, sizeof request.szSourceFile, "%s", source.c_str());
        std::string base = std::filesystem::path(source).stem().string();
        std::snprintf(request.szOutputFile, sizeof request.szOutputFile, "%s",
                      (m_dir.Path() + "out/" + base).c_str());
        std::snprintf(request.szScriptFile, sizeof request.szScriptFile, "%s",
                      m_dir.File(kScriptFileName).c_str());
        request.dBitrate = 128;
        request.dSampleRate = 44100;
        request.nChannels = 2;
        request.nVolume = 256;
        request.nTargetType = target;
        request.bHasVideo = 0;
        int seconds = static_cast<int>(request.dDuration);
        std::strcpy(request.szStartTime, "00:00:00");
        std::snprintf(request.szEndTime, sizeof request.szEndTime, "%02d:%02d:%02d", seconds / 3600,
                      (seconds % 3600) / 60, seconds % 60);
        return request;
    }

    TempDir m_dir;
    ProgressRecorder m_progress;
    CEncoderProcess m_process;
    CEncoderCntl m_control{m_process};
};

TEST_F(EndToEndTest, ToneBecomesEveryTarget) {
    std::string source = m_dir.File("tone.wav");
    ASSERT_TRUE(MakeMedia(source, {"-f", "lavfi", "-i", "sine=frequency=440:duration=4"}));
    std::filesystem::create_directory(m_dir.Path() + "out");
    for (int target : {TARGET_MP3, TARGET_WMA, TARGET_AAC, TARGET_M4A}) {
        ConvertRequest request = Added(source, target);
        EXPECT_EQ(5.0, request.dDuration);
        EXPECT_EQ(0, request.bUseScript);
        ASSERT_EQ(1, m_control.bDoConvert(&request)) << target;
        EXPECT_EQ(100, m_progress.Values().back());
        std::string output = request.szOutputFile;
        EXPECT_EQ(FindTarget(target)->szExtension, std::filesystem::path(output).extension());
        ASSERT_TRUE(FileExists(output)) << output;
        EXPECT_GT(std::filesystem::file_size(output), 0u);
        double length = 0;
        int32_t video = 0, audio = 0, width = 0, height = 0;
        ASSERT_EQ(0, ProbeMediaStreams(output.c_str(), &length, &video, &audio, &width, &height));
        EXPECT_EQ(1, audio);
        EXPECT_NEAR(4.0, length, 0.2) << output;
    }
}

TEST_F(EndToEndTest, VideoIsReadThroughTheScriptAndClipped) {
    // Quotes in the name must survive the command line and the script alike.
    std::string source = m_dir.File("clip \"one\" -y.mov");
    ASSERT_TRUE(MakeMedia(source, {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=6",
                                   "-f", "lavfi", "-i", "sine=duration=6", "-c:v", "mpeg4", "-c:a",
                                   "aac", "-shortest"}));
    std::filesystem::create_directory(m_dir.Path() + "out");
    ConvertRequest request = Added(source, TARGET_MP3);
    EXPECT_EQ(1, request.bUseScript);
    std::strcpy(request.szStartTime, "00:00:01");
    std::strcpy(request.szEndTime, "00:00:04");
    ASSERT_EQ(1, m_control.bDoConvert(&request));
    EXPECT_NE(std::string::npos, ReadFile(m_dir.File(kScriptFileName)).find(source));
    EXPECT_NE(std::string::npos, std::string(request.szOutputFile).find("clip \"one\" -y.mp3"));
    double length = 0;
    ASSERT_EQ(0,
              ProbeMediaStreams(request.szOutputFile, &length, nullptr, nullptr, nullptr, nullptr));
    EXPECT_NEAR(3.0, length, 0.1);
}

TEST_F(EndToEndTest, StopLeavesNoOutputAndTheNextRowConverts) {
    std::string source = m_dir.File("long.wav");
    ASSERT_TRUE(MakeMedia(source, {"-f", "lavfi", "-i", "sine=duration=1800", "-ac", "2"}));
    std::filesystem::create_directory(m_dir.Path() + "out");
    ConvertRequest request = Added(source, TARGET_MP3);
    std::thread stopper([this] {
        for (int i = 0; i < 3000 && m_progress.Values().empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_control.bStop();
    });
    EXPECT_EQ(1, m_control.bDoConvert(&request));
    stopper.join();
    EXPECT_FALSE(FileExists(request.szOutputFile));
    auto values = m_progress.Values();
    ASSERT_FALSE(values.empty());
    EXPECT_LT(values.back(), 100);

    ConvertRequest next = Added(source, TARGET_MP3);
    std::strcpy(next.szEndTime, "00:00:02");
    ASSERT_EQ(1, m_control.bDoConvert(&next));
    EXPECT_TRUE(FileExists(next.szOutputFile));
}

} // namespace
