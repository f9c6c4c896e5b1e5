// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "FileConverter.h"
#include "CEncoderCntl.h"
#include "ConvertRequest.h"
#include "EncoderSetup.h"
#include "EngineTestSupport.h"
#include "FailureReasonOutlet.h"
#include "OtherConverter.h"
#include "TargetCodes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Kind = FileConverter::Outcome::Kind;
using Existing = FileConverter::Existing;
using Failure = FileConverter::Failure;

// Makes `later` modified ten seconds after `earlier`.
void ModifiedAfter(const std::string& later, const std::string& earlier) {
    // The ten seconds are added to earlier's own time, so the order holds whatever either file's
    // time was before; the skip cases use this to put the output after the source, or the source
    // after the output.
    fs::last_write_time(later, fs::last_write_time(earlier) + std::chrono::seconds(10));
}

/// One converter over the real engine and encoder, with an application folder of its own; the
/// failure reasons pass through an outlet as in the window.
class FileConverterTest : public ::testing::Test {
protected:
    // Each test starts with an "in" folder below the media folder and a one-second sine tone at
    // tone.wav, which Source copies; if the tone cannot be made, the test stops here.
    void SetUp() override {
        fs::create_directories(m_dir.File("in"));
        m_tone = m_dir.File("tone.wav");
        ASSERT_TRUE(MakeMedia(m_tone, {"-f", "lavfi", "-i", "sine=duration=1"}));
    }
    // gtest calls TearDown before the fixture's members are destroyed, so m_converter and the
    // engine still exist when this check runs.
    void TearDown() override { EXPECT_TRUE(NoChildrenLeft()); }

    /// A new converter with `config` completed by the fixture, on the encoder `encoder`.
    FileConverter& MakeConverter(FileConverter::Config config,
                                 const std::string& encoder = BinFolder() + "acm.exe") {
        // Convert copies the script path back into szScriptFile. The trace path and support
        // address are the ones FailsWithTheReason expects in its fixed message.
        config.scriptPath = m_app.File("qel.avs");
        config.tracePath = "/trace/qel.dbg";
        config.supportEmail = "support@example.org";
        config.reasons = &m_reasons;
        // Both counters are atomic because the stop test's stopper thread reads m_progressCalls
        // while a conversion updates it.
        config.onProgress = [this](int percent) {
            m_lastPercent = percent;
            ++m_progressCalls;
        };
        // A loop that calls MakeConverter for each case replaces the earlier converter here, so
        // every case starts with a new object.
        m_converter = std::make_unique<FileConverter>(m_engine, config);
        // symlink fails when the name already exists, so an earlier call's link is removed first;
        // on the first call there is nothing to remove, and remove's result is not checked.
        std::remove(m_app.File("acm.exe").c_str());
        EXPECT_EQ(0, symlink(encoder.c_str(), m_app.File("acm.exe").c_str()));
        // The setup hands FileConverter::OnProgress and the new converter's address to the engine,
        // so the converter has to be made before bCreate.
        EncoderSetup setup{};
        setup.bScriptEnabled = 1;
        setup.pfnProgress = FileConverter::OnProgress;
        setup.pUser = m_converter.get();
        // snprintf cuts an application path longer than szAppDir to its size rather than writing
        // past it.
        std::snprintf(setup.szAppDir, sizeof setup.szAppDir, "%s", m_app.Path().c_str());
        EXPECT_EQ(1, m_engine.bCreate(&setup));
        return *m_converter;
    }
    // For cases that only choose what happens to an existing output; every other setting is the
    // Config default.
    FileConverter& MakeConverter(Existing existing) {
        FileConverter::Config config;
        config.existing = existing;
        return MakeConverter(config);
    }
    /// A copy of the one-second tone at `name` below the media folder, probed as the list
    /// probes an added file.
    ConvertRequest Source(const std::string& name) {
        const std::string path = m_dir.File(name);
        // Parent folders are made for names such as "in/b/a.wav", and overwrite_existing lets a
        // case copy over a source left by an earlier case.
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(m_tone, path, fs::copy_options::overwrite_existing);
        return Probe(path);
    }
    ConvertRequest Probe(const std::string& path) {
        ConvertRequest request{};
        // The probe fills the request from the file; the path is written afterwards as
        // szSourceFile, replacing whatever the probe left there.
        EXPECT_EQ(1, m_engine.bGetMediaFileContent(path.c_str(), &request)) << path;
        std::snprintf(request.szSourceFile, sizeof request.szSourceFile, "%s", path.c_str());
        return request;
    }
    // ConvertsTheWholeFileOrItsClip checks these same numbers back on the request after the
    // conversion.
    FileConverter::Settings Mp3() const {
        FileConverter::Settings settings;
        settings.bitrate = 96;
        settings.sampleRate = 22050;
        settings.channels = 1;
        settings.volume = 300;
        settings.targetCode = TARGET_MP3;
        settings.outputDir = m_dir.Path() + "out";
        return settings;
    }
    // Out("") is the output folder with a trailing slash, the form the tests clear, create and
    // list.
    std::string Out(const std::string& name) const { return m_dir.Path() + "out/" + name; }

    TempDir m_dir;
    TempDir m_app;
    std::string m_tone;
    CapturingOutlets m_outlets;
    // Declared before m_engine because the engine is built with this outlet, and members are built
    // in declaration order.
    FailureReasonOutlet m_reasons{m_outlets.Outlets().trace};
    CEncoderCntl m_engine{{m_reasons, m_outlets.Outlets().eventLog}};
    std::unique_ptr<FileConverter> m_converter;
    // Starts at -1 and is reset to -1 before a conversion, so a later 100 can only come from that
    // conversion's progress calls.
    std::atomic<int> m_lastPercent{-1};
    std::atomic<int> m_progressCalls{0};
};

TEST_F(FileConverterTest, ConvertsTheWholeFileOrItsClip) {
    // Every case converts the same five-second file, so the expected length follows from the clip:
    // 3 − 1 = 2 seconds for the clip, 5 − 2 = 3 from the two-second mark to the end, and all 5
    // with no clip.
    const struct {
        const char* name;
        ClipTimes clip;
        double seconds;
    } cases[] = {
        {"whole file", {"", ""}, 5.0},
        {"clip", {"00:00:01", "00:00:03"}, 2.0},
        {"clip to the end", {"00:00:02", ""}, 3.0},
    };
    ASSERT_TRUE(MakeMedia(m_dir.File("five.wav"), {"-f", "lavfi", "-i", "sine=duration=5"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replace lets each case write five.mp3 again, rather than numbering it five (2).mp3 after
        // the previous case's output.
        FileConverter& converter = MakeConverter(Existing::Replace);
        ConvertRequest request = Probe(m_dir.File("five.wav"));
        m_lastPercent = -1;
        const FileConverter::Outcome outcome = converter.Convert(request, Mp3(), c.clip);
        ASSERT_EQ(Kind::Converted, outcome.kind) << outcome.message;
        EXPECT_EQ(Out("five.mp3"), outcome.output);
        EXPECT_NEAR(c.seconds, MediaLength(outcome.output), 0.1);
        EXPECT_EQ(100, m_lastPercent);
        // The request carries what was converted.
        EXPECT_EQ(96.0, request.dBitrate);
        EXPECT_EQ(22050.0, request.dSampleRate);
        EXPECT_EQ(1, request.nChannels);
        EXPECT_EQ(300, request.nVolume);
        EXPECT_EQ(TARGET_MP3, request.nTargetType);
        EXPECT_EQ(m_app.File("qel.avs"), request.szScriptFile);
        // The whole-file case has an empty start, so szStartTime is expected to be empty too.
        EXPECT_EQ(c.clip.start, request.szStartTime);
        EXPECT_EQ(Out("five.mp3"), request.szOutputFile);
    }
}

TEST_F(FileConverterTest, SkipsAnOutputTheChoiceLeavesAlone) {
    const std::string file = Out("tone.mp3");
    // Every case should skip before any encoder starts, leave an existing output's bytes as they
    // were, and make no numbered output in its place.
    const struct {
        const char* name;
        Existing existing;
        std::function<void(const std::string& source, std::unique_ptr<OtherConverter>& other)>
            prepare;
        std::string reason;
    } cases[] = {
        {"skip, up to date", Existing::Skip,
         [&](const std::string& source, auto&) {
             WriteFile(file, "old");
             ModifiedAfter(file, source);
         },
         file + " is up to date"},
        {"skip, source newer", Existing::Skip,
         [&](const std::string& source, auto&) {
             // With the source newer, Skip still leaves the output alone but reports only that it
             // exists.
             WriteFile(file, "old");
             ModifiedAfter(source, file);
         },
         file + " already exists"},
        {"update, up to date", Existing::Update,
         [&](const std::string& source, auto&) {
             // Update leaves an output that is ten seconds newer than its source, and gives the
             // same reason as Skip.
             WriteFile(file, "old");
             ModifiedAfter(file, source);
         },
         file + " is up to date"},
        {"skip, another process converts into it", Existing::Skip,
         [&](const std::string&, auto& other) {
             // The other process creates the file and holds an exclusive flock on it before the
             // converter looks; the assertion ends the case if the lock was not taken.
             other = std::make_unique<OtherConverter>(file);
             ASSERT_TRUE(other->Holds());
             // The old bytes are written after the lock is taken, so the check below expects them
             // unchanged.
             WriteFile(file, "old");
         },
         "another process is converting into " + file},
        {"skip, a folder at the name", Existing::Skip,
         [&](const std::string&, auto&) { fs::create_directory(file); },
         file + " already exists and is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The output folder is emptied and remade, so each case sees only what its prepare step
        // puts there.
        fs::remove_all(Out(""));
        fs::create_directories(Out(""));
        FileConverter& converter = MakeConverter(c.existing);
        ConvertRequest request = Source("in/tone.wav");
        // Declared inside the loop, so a process started by prepare keeps its lock through Convert
        // and is killed when the iteration ends.
        std::unique_ptr<OtherConverter> other;
        // Prepare runs after Source, so the times it sets are not undone by the copy that made the
        // source.
        c.prepare(m_dir.File("in/tone.wav"), other);
        m_progressCalls = 0;
        const FileConverter::Outcome outcome = converter.Convert(request, Mp3(), {});
        EXPECT_EQ(Kind::Skipped, outcome.kind) << outcome.message;
        EXPECT_EQ(c.reason, outcome.reason);
        EXPECT_EQ(0, m_progressCalls) << "no encoder started";
        // The folder case leaves no regular file, so there are no bytes to compare.
        if (fs::is_regular_file(file)) {
            EXPECT_EQ("old", ReadFile(file));
        }
        EXPECT_FALSE(FileExists(Out("tone (2).mp3")));
    }
}

TEST_F(FileConverterTest, FailsWithTheReason) {
    const std::string file = Out("tone.mp3");
    // After the media folder's path come "out/", four 250-byte names and three slashes, 1007 bytes
    // in all. "/tone.mp3" adds 9 more, so the output path passes 1023 bytes for any media folder
    // path longer than 7 bytes.
    const std::string longFolder = m_dir.Path() + "out/" + std::string(250, 'd') + "/" +
                                   std::string(250, 'd') + "/" + std::string(250, 'd') + "/" +
                                   std::string(250, 'd');
    // Encoder failures start with this fixed text, which names the trace path and support address
    // set in MakeConverter.
    const std::string fixed =
        "Convert fail! Please send the trace file \"/trace/qel.dbg\" to support@example.org";
    const struct {
        const char* name;
        Existing existing;
        // Spoils the request, the settings or the output folder before the conversion.
        std::function<void(ConvertRequest& request, FileConverter::Settings& settings)> spoil;
        std::string encoder; // the stand-in encoder's script, empty for the real encoder
        Failure failure;
        std::string message; // the whole message; a trailing "*" matches any rest
        std::string reason;  // the reason; a trailing "*" matches any rest
    } cases[] = {
        {"the source is gone", Existing::Replace,
         [&](ConvertRequest& request, auto&) { std::remove(request.szSourceFile); }, "",
         Failure::SourceMissing, m_dir.File("in/tone.wav") + " not exist!", ""},
        {"the source path is too long", Existing::Replace,
         [&](ConvertRequest& request, auto&) {
             // One slash and 1023 'x' ask for 1024 bytes, one more than the longest path the
             // message names; the expected message shows that path followed by "...".
             std::snprintf(request.szSourceFile, sizeof request.szSourceFile, "/%s",
                           std::string(1023, 'x').c_str());
         },
         "", Failure::SourceTooLong,
         "The source path \"/" + std::string(1023, 'x') +
             "...\" is longer than 1023 bytes, the longest path the converter takes.",
         ""},
        {"no such target", Existing::Replace,
         [](auto&, FileConverter::Settings& settings) { settings.targetCode = 12; }, "",
         Failure::UnknownTarget, "Sorry,this program encounter a error,Please restart it again!",
         ""},
        {"the output path is too long", Existing::Replace,
         [&](auto&, FileConverter::Settings& settings) { settings.outputDir = longFolder; }, "",
         Failure::OutputRefused,
         "The output path \"" + longFolder +
             "/tone.mp3\" is longer than 1023 bytes, the longest path the converter takes; "
             "choose a shorter output folder.",
         ""},
        {"a folder at the name, overwrite", Existing::Overwrite,
         [&](auto&, auto&) { fs::create_directories(file); }, "", Failure::OutputRefused,
         "The output path \"" + file + "\" is not a regular file; refusing to replace it.", ""},
        {"the clip starts after the end", Existing::Replace, [](ConvertRequest&, auto&) {}, "",
         Failure::Encoder, fixed + "\nReason: *", "*"},
        {"the encoder writes nothing", Existing::Replace, [](auto&, auto&) {},
         "print Converted 1.000 s; the input lasts 1.000 s\\n\n", Failure::Encoder,
         fixed + "\nReason: the encoder wrote no output file \"" + file + "\"",
         "the encoder wrote no output file \"" + file + "\""},
    };
    // A pattern ending in '*' matches any text that starts with the rest of the pattern: "ab*"
    // matches "abc" but not "a", and "*" alone matches anything; any other pattern must equal the
    // text exactly.
    const auto matches = [](const std::string& pattern, const std::string& text) {
        if (!pattern.empty() && pattern.back() == '*') {
            return text.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
        }
        return pattern == text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Out(""));
        // Set only for cases that have an encoder script, and kept until the end of the iteration,
        // across the converter made with fake_encoder and its Convert.
        std::unique_ptr<ScopedEnv> script;
        FileConverter::Config config;
        config.existing = c.existing;
        if (!c.encoder.empty()) {
            WriteFile(m_app.File("script"), c.encoder);
            script = std::make_unique<ScopedEnv>("FAKE_ENCODER_SCRIPT", m_app.File("script"));
        }
        // The first converter is made before the source is probed. A scripted case then makes a
        // second converter whose acm.exe link points at fake_encoder, and that one does the
        // conversion.
        MakeConverter(config);
        ConvertRequest request = Source("in/tone.wav");
        FileConverter& converter =
            c.encoder.empty() ? *m_converter : MakeConverter(config, BinFolder() + "fake_encoder");
        FileConverter::Settings settings = Mp3();
        c.spoil(request, settings);
        // Only the real encoder's failure case gets a clip, and 30 to 32 seconds lies past the end
        // of the one-second tone.
        const ClipTimes clip = c.failure == Failure::Encoder && c.encoder.empty()
                                   ? ClipTimes{"00:00:30", "00:00:32"}
                                   : ClipTimes{};
        const FileConverter::Outcome outcome = converter.Convert(request, settings, clip);
        EXPECT_EQ(Kind::Failed, outcome.kind);
        EXPECT_EQ(c.failure, outcome.failure);
        EXPECT_TRUE(matches(c.message, outcome.message)) << outcome.message;
        EXPECT_TRUE(matches(c.reason, outcome.reason)) << outcome.reason;
        if (c.failure == Failure::Encoder) {
            // The message names the trace, then the reason the engine's trace gave.
            EXPECT_FALSE(outcome.reason.empty());
            EXPECT_EQ(fixed + "\nReason: " + outcome.reason, outcome.message);
        }
        // Checked for every case, including those that fail before any encoder could write.
        EXPECT_FALSE(fs::is_regular_file(file)) << "nothing is left at the output's name";
    }
}

TEST_F(FileConverterTest, StopEndsTheConversionOrKeepsTheNextFromStarting) {
    // Half an hour of tone keeps the encoder running long enough for the stopper thread to reach
    // it in mid-conversion.
    ASSERT_TRUE(MakeMedia(m_dir.File("long.wav"), {"-f", "lavfi", "-i", "sine=duration=1800"}));
    FileConverter& converter = MakeConverter(Existing::Replace);

    // Asked before the conversion: none starts.
    converter.Stop();
    ConvertRequest request = Probe(m_dir.File("long.wav"));
    EXPECT_EQ(Kind::Stopped, converter.Convert(request, Mp3(), {}).kind);
    EXPECT_EQ(0, m_progressCalls);
    EXPECT_EQ(std::vector<std::string>{}, FilesBelow(Out("")));

    // Asked from another thread while the encoder runs.
    converter.BeginBatch();
    std::thread stopper([&] {
        // Waits for the first progress call, which shows the encoder is running, for at most 3000
        // × 5 ms = 15 s, then asks for the stop either way.
        for (int i = 0; i < 3000 && m_progressCalls == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        converter.Stop();
    });
    request = Probe(m_dir.File("long.wav"));
    EXPECT_EQ(Kind::Stopped, converter.Convert(request, Mp3(), {}).kind);
    stopper.join();
    EXPECT_GT(m_progressCalls, 0);
    EXPECT_EQ(std::vector<std::string>{}, FilesBelow(Out(""))) << "no unfinished file is left";

    // A new batch forgets the stop.
    converter.BeginBatch();
    request = Probe(m_dir.File("long.wav"));
    // A one-second clip keeps this conversion short; it has to succeed, which shows BeginBatch
    // cleared the stop.
    EXPECT_EQ(Kind::Converted, converter.Convert(request, Mp3(), {"", "00:00:01"}).kind);
    EXPECT_EQ(std::vector<std::string>{"long.mp3"}, FilesBelow(Out("")));
}

TEST_F(FileConverterTest, NamesTheOutputAfterTheSourceOrTheNextFreeNumber) {
    const struct {
        const char* name;
        Existing existing;
        std::vector<std::string> sources;  // below the media folder, converted in this order
        std::vector<std::string> others;   // further sources of the list, below the media folder
        bool newBatchBetween;              // BeginBatch before each conversion
        std::function<void()> prepare;     // what the output folder holds before
        const char* refused;               // a name another converter has reserved
        std::vector<std::string> outputs;  // the outputs, in the order of the sources
        std::vector<std::string> oldFiles; // files of the output folder left unchanged
    } cases[] = {
        {"plain", Existing::Replace, {"in/tone.wav"}, {}, false, [] {}, nullptr, {"tone.mp3"}, {}},
        {"a name with dots keeps them",
         Existing::Replace,
         {"in/01. Intro.wav"},
         {},
         false,
         [] {},
         nullptr,
         {"01. Intro.mp3"},
         {}},
        {"an output of this batch",
         Existing::Replace,
         {"in/a.wav", "in/b/a.wav"},
         {},
         false,
         [] {},
         nullptr,
         {"a.mp3", "a (2).mp3"},
         {}},
        {"an output of an earlier batch is replaced",
         Existing::Replace,
         {"in/a.wav", "in/b/a.wav"},
         {},
         true,
         [] {},
         nullptr,
         {"a.mp3", "a.mp3"},
         {}},
        {"a source of the list",
         Existing::Replace,
         {"in/tone.wav"},
         {"out/tone.mp3"},
         false,
         [] {},
         nullptr,
         {"tone (2).mp3"},
         {"tone.mp3"}},
        {"the source itself",
         Existing::Replace,
         {"out/x.mp3"},
         {},
         false,
         [] {},
         nullptr,
         {"x (2).mp3"},
         {"x.mp3"}},
        {"reserved by another converter",
         Existing::Replace,
         {"in/tone.wav"},
         {},
         false,
         [] {},
         "tone.mp3",
         {"tone (2).mp3"},
         {}},
        {"rename leaves existing files",
         Existing::Rename,
         {"in/tone.wav"},
         {},
         false,
         [this] {
             // Rename keeps both existing names and takes the next free number, (3).
             WriteFile(Out("tone.mp3"), "old");
             WriteFile(Out("tone (2).mp3"), "old");
         },
         nullptr,
         {"tone (3).mp3"},
         {"tone.mp3", "tone (2).mp3"}},
        {"replace takes an old output's name",
         Existing::Replace,
         {"in/tone.wav"},
         {},
         false,
         [this] { WriteFile(Out("tone.mp3"), "old"); },
         nullptr,
         {"tone.mp3"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders are cleared, so outputs and sources from an earlier case cannot take a name
        // this case expects to be free.
        fs::remove_all(Out(""));
        fs::remove_all(m_dir.File("in"));
        fs::create_directories(Out(""));
        c.prepare();
        std::vector<std::string> list;
        // The list's further sources exist as files holding "old", so the case that lists
        // out/tone.mp3 can check that its bytes were not written over.
        for (const std::string& other : c.others) {
            WriteFile(m_dir.File(other), "old");
            list.push_back(m_dir.File(other));
        }
        std::vector<std::string> reserved;
        FileConverter::Config config;
        config.existing = c.existing;
        if (c.refused) {
            // Refuses only the path equal to the reserved name's weakly_canonical form, and
            // records every path it is asked about.
            config.reserveOutput = [&c, &reserved, this](const std::string& file) {
                reserved.push_back(file);
                return file != fs::weakly_canonical(Out(c.refused)).string();
            };
        }
        FileConverter& converter = MakeConverter(config);
        std::vector<ConvertRequest> requests;
        for (const std::string& source : c.sources) {
            requests.push_back(Source(source));
            list.push_back(m_dir.File(source));
        }
        std::vector<std::pair<std::string, std::string>> old;
        for (const std::string& name : c.oldFiles) {
            // Bytes are read before any conversion and compared after all of them.
            old.emplace_back(name, ReadFile(Out(name)));
        }
        for (size_t i = 0; i < requests.size(); ++i) {
            // With a new batch before each conversion, the names taken earlier no longer count, so
            // the second a.mp3 replaces the first.
            if (c.newBatchBetween) {
                converter.BeginBatch();
            }
            // Every call gets the case's whole list, not only the sources converted so far.
            const FileConverter::Outcome outcome = converter.Convert(requests[i], Mp3(), {}, list);
            ASSERT_EQ(Kind::Converted, outcome.kind) << outcome.message;
            EXPECT_EQ(Out(c.outputs[i]), outcome.output);
            EXPECT_NEAR(1.0, MediaLength(outcome.output), 0.1);
        }
        for (const auto& [name, bytes] : old) {
            EXPECT_EQ(bytes, ReadFile(Out(name))) << name;
        }
        if (c.refused) {
            // Shows that reserveOutput was asked at least once.
            EXPECT_FALSE(reserved.empty());
        }
    }
}

} // namespace
