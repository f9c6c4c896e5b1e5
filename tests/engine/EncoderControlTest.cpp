#include "CEncoderCntl.h"
#include "CEncoderProcess.h"
#include "ConvertRequest.h"
#include "EncoderSetup.h"
#include "EngineTestSupport.h"
#include "TargetCodes.h"
#include "TraceLog.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

/// An encoder control over an application folder that holds the fake encoder as "acm.exe".
class EncoderControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenTraceAt(m_app.File("qel.dbg"));
        ASSERT_EQ(0,
                  symlink((BinFolder() + "fake_encoder").c_str(), m_app.File("acm.exe").c_str()));
        EncoderSetup setup{};
        setup.bScriptEnabled = 1;
        setup.pfnProgress = ProgressRecorder::Callback;
        setup.pUser = &m_progress;
        std::strcpy(setup.szAppDir, m_app.Path().c_str());
        ASSERT_EQ(1, m_control.bCreate(&setup));
    }
    void TearDown() override {
        m_control.bRelease();
        CloseTrace();
        EXPECT_TRUE(NoChildrenLeft());
    }
    void Script(const std::string& text) { WriteFile(m_app.File("script"), text); }
    ConvertRequest Request(int target) {
        ConvertRequest request{};
        request.dBitrate = 128;
        request.dSampleRate = 44100;
        request.nChannels = 2;
        request.nVolume = 256;
        request.bHasAudio = 1;
        request.dDuration = 201;
        request.nTargetType = target;
        std::strcpy(request.szSourceFile, "/music/song.wav");
        std::strcpy(request.szOutputFile, (m_app.Path() + "song").c_str());
        std::strcpy(request.szStartTime, "00:00:00");
        std::strcpy(request.szEndTime, "00:03:20");
        return request;
    }

    TempDir m_app;
    ScopedEnv m_env{"FAKE_ENCODER_SCRIPT", m_app.File("script")};
    ProgressRecorder m_progress;
    CEncoderProcess m_process;
    CEncoderCntl m_control{m_process};
};

TEST_F(EncoderControlTest, ConversionReportsProgressAndWritesTheOutput) {
    Script("print size= 1kB time=50.00 bitrate=1\\n\nprint size= 2kB time=100.52 bitrate=1\\r\\n\n"
           "touch-output\n");
    ConvertRequest request = Request(TARGET_MP3);
    EXPECT_EQ(1, m_control.bDoConvert(&request));
    EXPECT_EQ((std::vector<int>{24, 49, 100}), m_progress.Values());
    EXPECT_STREQ((m_app.Path() + "song.mp3").c_str(), request.szOutputFile);
    EXPECT_EQ("converted", ReadFile(request.szOutputFile));
}

TEST_F(EncoderControlTest, EncoderErrorsStillCountAsARun) {
    Script("print Unknown encoder\\n\nexit 1\n");
    EventCapture events;
    ConvertRequest request = Request(TARGET_WMA);
    EXPECT_EQ(1, m_control.bDoConvert(&request));
    EXPECT_TRUE(events.Contains("Module:ffff06,Line:PostMessage,Error Info :Unknown encoder"));
    EXPECT_FALSE(FileExists(request.szOutputFile));
}

TEST_F(EncoderControlTest, MissingRequestIsReported) {
    EventCapture events;
    EXPECT_EQ(0, m_control.bDoConvert(nullptr));
    auto list = events.Events();
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ("Module:COMMON\\CEncoderCntl,Line:108,pointer is NULL ", list[0].text);
    EXPECT_EQ(EVENTLOG_ERROR_TYPE, list[0].type);
    EXPECT_EQ(1, list[0].id);
}

TEST_F(EncoderControlTest, UnknownTargetRunsNothing) {
    Script("touch " + m_app.File("ran") + "\n");
    ConvertRequest request = Request(12);
    EXPECT_EQ(1, m_control.bDoConvert(&request));
    EXPECT_FALSE(FileExists(m_app.File("ran")));
    EXPECT_TRUE(m_progress.Values().empty());
    EXPECT_STREQ((m_app.Path() + "song").c_str(), request.szOutputFile);
}

TEST_F(EncoderControlTest, MissingEncoderFailsAfterReportingTheEnd) {
    std::remove(m_app.File("acm.exe").c_str());
    ConvertRequest request = Request(TARGET_AAC);
    EXPECT_EQ(0, m_control.bDoConvert(&request));
    EXPECT_EQ((std::vector<int>{100}), m_progress.Values());
}

TEST_F(EncoderControlTest, StopEndsTheRunningConversionAndLeavesLaterOnesAlone) {
    EXPECT_EQ(1, m_control.bStop()); // nothing runs: no effect
    Script("print size= 1kB time=20.00 bitrate=1\\n\nwaitq\n");
    std::thread stopper([this] {
        for (int i = 0; i < 1000 && m_progress.Values().empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_control.bStop();
    });
    ConvertRequest request = Request(TARGET_M4A);
    EXPECT_EQ(1, m_control.bDoConvert(&request));
    stopper.join();
    EXPECT_EQ((std::vector<int>{9}), m_progress.Values());

    Script("print size= 1kB time=20.00 bitrate=1\\n\ntouch-output\n");
    ConvertRequest next = Request(TARGET_M4A);
    EXPECT_EQ(1, m_control.bDoConvert(&next));
    EXPECT_EQ((std::vector<int>{9, 9, 100}), m_progress.Values());
}

TEST(EncoderControl, NothingWorksBeforeCreateOrAfterRelease) {
    CEncoderProcess process;
    CEncoderCntl control(process);
    ConvertRequest request{};
    EXPECT_EQ(0, control.bDoConvert(&request));
    EXPECT_EQ(0, control.bGetMediaFileContent("/x.mp3", &request));
    EXPECT_EQ(0, control.bCreate(nullptr));
    EncoderSetup noCallback{};
    EXPECT_EQ(0, control.bCreate(&noCallback));
    EXPECT_EQ(1, control.bRelease());
    EXPECT_EQ(nullptr, control.Encoder());

    EncoderSetup setup{};
    setup.pfnProgress = ProgressRecorder::Callback;
    ASSERT_EQ(1, control.bCreate(&setup));
    EXPECT_EQ(0, control.bGetMediaFileContent("", &request));
    EXPECT_EQ(0, control.bGetMediaFileContent("/x.mp3", nullptr));
    EXPECT_EQ(1, control.bRelease());
    EXPECT_EQ(0, control.bDoConvert(&request));
}

} // namespace
