// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "InputScript.h"
#include "CEncoderProcess.h"
#include "CFFmpegEncode.h"
#include "EngineTestSupport.h"
#include "WindowsCommandLine.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Extensions match without regard to case (WMV, Ram, MP4, MPEG). A dot in a folder name
// ("/v.d/noext") is not taken as an extension. Only the last extension counts: "a.tar.flv" gives
// None, as flv does.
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

// Each write replaces the whole file rather than appending to it. The lines are joined by CR LF
// with no break after the last, and a name holding a space is accepted.
TEST(InputScript, WritesTheThreeLinesAndReplacesAnOlderScript) {
    TempDir dir;
    std::string script = dir.File("qel.avs");
    EXPECT_EQ(1, bWriteScript(script.c_str(), "/v/first clip.wmv"));
    EXPECT_EQ(1, bWriteScript(script.c_str(), "/v/b.mov"));
    // mov gives fps=23.976 with convertfps=false, WMV the same rate with convertfps=true, and mkv
    // a bare DirectShowSource with only the path.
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

// The return value says whether the source is read through a script, not whether the file was
// written. An avi gives 0 and leaves no file, while an mkv gives 1 even though its folder does not
// exist.
TEST(InputScript, DirectSourceWritesNothingAndUnwritableScriptStillCounts) {
    TempDir dir;
    EXPECT_EQ(0, bWriteScript(dir.File("qel.avs").c_str(), "/v/a.avi"));
    EXPECT_FALSE(FileExists(dir.File("qel.avs")));
    EXPECT_EQ(1, bWriteScript(dir.File("missing/qel.avs").c_str(), "/v/a.mkv"));
}

// A callback that drops every value, for setups whose tests don't look at progress.
void NoProgress(int, void*) {}

TEST(InputScript, ScriptFlagDecidesTheEncodersInput) {
    TempDir dir;
    CapturingOutlets outlets;
    CEncoderProcess process(outlets.Outlets());
    CFFmpegEncode encoder(process, outlets.Outlets());
    // Both flag values run through the same encoder, so the second bSetup has to replace the
    // setting the first one made.
    for (int enabled : {1, 0}) {
        EncoderSetup setup{};
        setup.bScriptEnabled = enabled;
        setup.pfnProgress = NoProgress;
        std::strcpy(setup.szAppDir, dir.Path().c_str());
        ASSERT_EQ(1, encoder.bSetup(&setup));
        for (const char* source : {"/v/movie.mov", "/v/movie.avi"}) {
            ConvertRequest request = SampleRequest(11, source, "/out/movie", 11, "00:00:10");
            request.bUseScript = 1;
            std::strcpy(request.szScriptFile, dir.File("qel.avs").c_str());
            ASSERT_EQ(1, encoder.bPrepare(&request));
            // Only the .mov source with the flag on goes through a script; an avi has the None
            // variant and is read directly either way.
            bool viaScript = enabled && std::strcmp(source, "/v/movie.mov") == 0;
            // The fourth word of the command line is the encoder's input: the script's path, or
            // else the source itself.
            std::vector<std::string> args = SplitCommandLine(encoder.CommandLine());
            ASSERT_GE(args.size(), 4u);
            if (viaScript) {
                EXPECT_NE(std::string::npos, ReadFile(args[3]).find(source)) << args[3];
            } else {
                EXPECT_EQ(std::string(source), args[3]);
            }
            // bPrepare sets bUseScript to the setup's flag for both sources, overriding the 1 set
            // above when enabled is 0.
            EXPECT_EQ(enabled, request.bUseScript) << source;
        }
    }
}

/// An encoder whose script is enabled, with the script in a folder of its own.
class ScriptedEncoderTest : public ::testing::Test {
protected:
    // The application folder is an empty temporary folder, and the script is enabled for every
    // test of this fixture.
    void SetUp() override {
        EncoderSetup setup{};
        setup.bScriptEnabled = 1;
        setup.pfnProgress = NoProgress;
        std::strcpy(setup.szAppDir, m_app.Path().c_str());
        ASSERT_EQ(1, m_encoder.bSetup(&setup));
    }
    /// The input the last prepared command line gives the encoder.
    std::string Input() const { return SplitCommandLine(m_encoder.CommandLine()).at(3); }
    // Target 11 with a ten-second clip, asking for the script at qel.avs inside the application
    // folder.
    ConvertRequest ScriptRequest(const std::string& source) {
        ConvertRequest request = SampleRequest(11, source, m_app.File("out"), 11, "00:00:10");
        request.bUseScript = 1;
        std::strcpy(request.szScriptFile, m_app.File("qel.avs").c_str());
        return request;
    }

    // Members are built in declaration order, so m_outlets must stay declared before m_process and
    // m_encoder, whose initializers call its Outlets().
    TempDir m_app;
    CapturingOutlets m_outlets;
    CEncoderProcess m_process{m_outlets.Outlets()};
    CFFmpegEncode m_encoder{m_process, m_outlets.Outlets()};
};

TEST_F(ScriptedEncoderTest, RelativeSourceIsNamedByItsFullPath) {
    // The encoder reads the script from the application folder, not from where the name was
    // meant; the script must name the source the current folder means.
    std::string cwd = std::filesystem::current_path().string();
    // The expected text joins the current folder and the name as given. "sub/../clip two.mkv" must
    // therefore appear with its ".." kept: the path is made absolute without being normalized.
    for (const char* source : {"clip.mov", "sub/../clip two.mkv"}) {
        ConvertRequest request = ScriptRequest(source);
        ASSERT_EQ(1, m_encoder.bPrepare(&request)) << source;
        std::string script = ReadFile(Input());
        std::string expected = "DirectShowSource(\"" + cwd + "/" + source + "\"";
        EXPECT_NE(std::string::npos, script.find(expected)) << script;
    }
    ConvertRequest absolute = ScriptRequest("/v/clip.mov");
    ASSERT_EQ(1, m_encoder.bPrepare(&absolute));
    // An absolute name goes into the script unchanged.
    EXPECT_NE(std::string::npos, ReadFile(Input()).find("(\"/v/clip.mov\""));
}

TEST_F(ScriptedEncoderTest, NameWithALineBreakIsRefusedWithAReason) {
    for (const char* source : {"/v/two\nlines.mov", "/v/cr\r.wmv"}) {
        // The outlets are cleared and any earlier script is removed each round, so the trace and
        // file checks see only this attempt.
        m_outlets.Clear();
        std::remove(m_app.File("qel.avs").c_str());
        ConvertRequest request = ScriptRequest(source);
        EXPECT_EQ(0, m_encoder.bPrepare(&request)) << source;
        EXPECT_EQ("", m_encoder.CommandLine());
        EXPECT_FALSE(FileExists(m_app.File("qel.avs")));
        EXPECT_NE(std::string::npos, m_outlets.Trace().find("holds a line break")) << source;
        // A refused name leaves neither a command line nor a script, and the outcome is already
        // Failed although nothing was started.
        EXPECT_EQ(RunOutcome::Failed, m_encoder.LastRunOutcome());
    }
    // Read directly (no script), such a name reaches the encoder whole.
    ConvertRequest direct = ScriptRequest("/v/two\nlines.avi");
    // Read directly as an .avi, the name is not checked for line breaks and reaches the fourth
    // argument whole.
    ASSERT_EQ(1, m_encoder.bPrepare(&direct));
    EXPECT_EQ("/v/two\nlines.avi", SplitCommandLine(m_encoder.CommandLine())[3]);
}

TEST_F(ScriptedEncoderTest, ScriptsAreMadePrivatelyUnderNewNamesAndRemovedAfterTheRun) {
    // The runtime folder of the user, and a file of theirs that a link planted where the script
    // used to be written points at.
    TempDir runtime;
    ScopedEnv runtimeVariable("XDG_RUNTIME_DIR", runtime.Path());
    WriteFile(m_app.File("precious"), "precious");
    // The link makes a write to the requested name land in "precious"; the checks below confirm
    // that file keeps its text.
    ASSERT_EQ(0, symlink(m_app.File("precious").c_str(), m_app.File("qel.avs").c_str()));
    const struct {
        const char* what;
        std::string scriptFile;
    } cases[] = {
        {"a link planted at the script's name", m_app.File("qel.avs")},
        {"a folder nobody can write", "/proc/no such folder/qel.avs"},
    };
    // first starts empty, so the first round only checks that the name is not empty; the second
    // round checks that the two rounds got different names.
    std::string first;
    for (const auto& c : cases) {
        ConvertRequest request = ScriptRequest("/v/clip.mov");
        std::snprintf(request.szScriptFile, sizeof request.szScriptFile, "%s",
                      c.scriptFile.c_str());
        ASSERT_EQ(1, m_encoder.bPrepare(&request)) << c.what;
        const std::string script = Input();
        EXPECT_NE(std::string::npos, ReadFile(script).find("(\"/v/clip.mov\"")) << c.what;
        EXPECT_EQ(".avs", std::filesystem::path(script).extension()) << script;
        EXPECT_NE(first, script) << "the name is new each time";
        first = script;
        // In a folder of the runtime folder that only the user may enter, readable by them only.
        const std::string folder = std::filesystem::path(script).parent_path().string() + "/";
        // rfind from position 0 can only match at the start, which makes this a prefix check. The
        // script's folder lies under the runtime folder whatever szScriptFile asked for.
        EXPECT_EQ(0u, folder.rfind(runtime.Path(), 0)) << folder;
        struct stat info {};
        // lstat rather than stat, so a link would show up as a link and fail S_ISREG instead of
        // reporting its target.
        ASSERT_EQ(0, lstat(folder.c_str(), &info));
        EXPECT_EQ(0700u, info.st_mode & 0777) << folder;
        ASSERT_EQ(0, lstat(script.c_str(), &info));
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(0600u, info.st_mode & 0777) << script;
        EXPECT_EQ("precious", ReadFile(m_app.File("precious"))) << c.what;

        // The run (here with no encoder to start) removes the script.
        EXPECT_EQ(0, m_encoder.bRun(request.szOutputFile, request.nTargetType));
        EXPECT_FALSE(FileExists(script)) << c.what;
    }
    EXPECT_EQ("precious", ReadFile(m_app.File("precious")));
}

TEST(InputScript, ScriptFolderGoesWithItsEncoder) {
    TempDir runtime;
    ScopedEnv runtimeVariable("XDG_RUNTIME_DIR", runtime.Path());
    CapturingOutlets outlets;
    CEncoderProcess process(outlets.Outlets());
    std::string script;
    {
        // The encoder lives only in this block so that its destructor runs before the checks
        // below. szScriptFile stays empty, as SampleRequest left it.
        CFFmpegEncode encoder(process, outlets.Outlets());
        EncoderSetup setup{};
        setup.bScriptEnabled = 1;
        setup.pfnProgress = NoProgress;
        std::strcpy(setup.szAppDir, runtime.Path().c_str());
        ASSERT_EQ(1, encoder.bSetup(&setup));
        ConvertRequest request = SampleRequest(11, "/v/a.wmv", runtime.File("out"), 11, "00:00:10");
        request.bUseScript = 1;
        ASSERT_EQ(1, encoder.bPrepare(&request));
        script = SplitCommandLine(encoder.CommandLine()).at(3);
        ASSERT_TRUE(FileExists(script));
    }
    // Prepared but never run: the script and its folder go all the same.
    EXPECT_FALSE(FileExists(script));
    // Destroying the encoder removes the script's folder as well as the file.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(script).parent_path()));
}

} // namespace
