#include "InputScript.h"
#include "CEncoderProcess.h"
#include "CFFmpegEncode.h"
#include "EngineTestSupport.h"
#include "WindowsCommandLine.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(InputScript, ExtensionChoosesTheVariant) {
    const struct {
        const char* path;
        ScriptVariant variant;
    } cases[] = {
        {"/v/CLIP.WMV", ScriptVariant::ConvertFps}, {"/v/a.rmvb", ScriptVariant::ConvertFps},
        {"/v/a.Ram", ScriptVariant::ConvertFps},    {"/v/a.mov", ScriptVariant::KeepFps},
        {"/v/a.MP4", ScriptVariant::KeepFps},       {"/v/a.mkv", ScriptVariant::Plain},
        {"/v/noextension", ScriptVariant::Plain},   {"/v.d/noext", ScriptVariant::Plain},
        {"/v/a.avi", ScriptVariant::None},          {"/v/a.MPEG", ScriptVariant::None},
        {"/v/a.h264", ScriptVariant::None},         {"/v/a.tar.flv", ScriptVariant::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.variant, ScriptVariantFor(c.path)) << c.path;
    }
}

TEST(InputScript, WritesTheThreeLinesAndReplacesAnOlderScript) {
    TempDir dir;
    std::string script = dir.File("qel.avs");
    EXPECT_EQ(1, bWriteScript(script.c_str(), "/v/first clip.wmv"));
    EXPECT_EQ(1, bWriteScript(script.c_str(), "/v/b.mov"));
    EXPECT_EQ("LoadPlugin(\"DirectShowSource.dll\")\r\n"
              "DirectShowSource(\"/v/b.mov\", fps=23.976, convertfps=false )\r\n"
              "return last",
              ReadFile(script));
    EXPECT_EQ(1, bWriteScript(script.c_str(), "/v/c.WMV"));
    EXPECT_EQ("LoadPlugin(\"DirectShowSource.dll\")\r\n"
              "DirectShowSource(\"/v/c.WMV\", fps=23.976, convertfps=true )\r\n"
              "return last",
              ReadFile(script));
    EXPECT_EQ(1, bWriteScript(script.c_str(), "/v/d.mkv"));
    EXPECT_EQ(
        "LoadPlugin(\"DirectShowSource.dll\")\r\nDirectShowSource(\"/v/d.mkv\")\r\nreturn last",
        ReadFile(script));
}

TEST(InputScript, DirectSourceWritesNothingAndUnwritableScriptStillCounts) {
    TempDir dir;
    EXPECT_EQ(0, bWriteScript(dir.File("qel.avs").c_str(), "/v/a.avi"));
    EXPECT_FALSE(FileExists(dir.File("qel.avs")));
    EXPECT_EQ(1, bWriteScript(dir.File("missing/qel.avs").c_str(), "/v/a.mkv"));
}

void NoProgress(int, void*) {}

TEST(InputScript, ScriptFlagDecidesTheEncodersInput) {
    TempDir dir;
    EventCapture events;
    CEncoderProcess process;
    CFFmpegEncode encoder(process);
    for (int enabled : {1, 0}) {
        EncoderSetup setup{};
        setup.bScriptEnabled = enabled;
        setup.pfnProgress = NoProgress;
        std::strcpy(setup.szAppDir, dir.Path().c_str());
        ASSERT_EQ(1, encoder.bSetup(&setup));
        for (const char* source : {"/v/movie.mov", "/v/movie.avi"}) {
            ConvertRequest request{};
            request.nTargetType = 11;
            request.bUseScript = 1;
            std::strcpy(request.szSourceFile, source);
            std::strcpy(request.szScriptFile, dir.File("qel.avs").c_str());
            std::strcpy(request.szOutputFile, "/out/movie");
            ASSERT_EQ(1, encoder.bPrepare(&request));
            bool viaScript = enabled && std::strcmp(source, "/v/movie.mov") == 0;
            std::vector<std::string> args = SplitCommandLine(encoder.CommandLine());
            ASSERT_GE(args.size(), 4u);
            EXPECT_EQ(viaScript ? dir.File("qel.avs") : std::string(source), args[3]) << source;
            EXPECT_EQ(enabled, request.bUseScript) << source;
        }
    }
}

} // namespace
