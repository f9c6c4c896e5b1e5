// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CBatchDriver.h"
#include "CEncoderCntl.h"
#include "CompletionActions.h"
#include "EncoderSetup.h"
#include "EngineTestSupport.h"
#include "FailureReasonOutlet.h"
#include "MediaProbe.h"
#include "OtherConverter.h"
#include "OutputClaim.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Equality covers all three fields, so comparing vectors of messages checks the icons too.
struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon;
    bool operator==(const Message& other) const {
        return text == other.text && caption == other.caption && icon == other.icon;
    }
};

// A percent of -1 marks an entry made by ShowRowStatus, not by ShowProgress.
struct Progress {
    int row;
    int percent;
    std::string caption;
    std::string status;
};

/// Shows the batch nowhere and keeps what it was shown; the options and cells are set by the test.
class RecordingHost : public BatchHost {
public:
    // Counted so that a test can check one BeginBatch for each RunBatch.
    void BeginBatch() override { ++begins; }
    // Read under the mutex because an onSelect hook changes the options while the batch runs.
    BatchOptions ReadOptions() override {
        std::lock_guard<std::mutex> lock(mutex);
        return options;
    }
    // Columns 3 and 4 of a row are the clip's start and end. Add fills them with "00:00:00" and
    // the media's length.
    ClipTimes ReadClip(int row) override {
        std::lock_guard<std::mutex> lock(mutex);
        return {cells[row][3], cells[row][4]};
    }
    // Not locked: onSelect may take the mutex itself, and a std::mutex locked twice by one thread
    // deadlocks.
    void SelectRow(int row) override {
        selected.push_back(row);
        if (onSelect) {
            onSelect(row);
        }
    }
    // Locked because AnyProgress is polled from a second thread in the stop test.
    void ShowProgress(int row, int percent, const std::string& caption,
                      const std::string& status) override {
        std::lock_guard<std::mutex> lock(mutex);
        progress.push_back({row, percent, caption, status});
    }
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override {
        messages.push_back({text, caption, icon});
    }
    bool ShutdownChecked() override { return shutdown; }
    bool OpenFolderChecked() override { return openFolder; }
    bool RowTicked(int row) override {
        std::lock_guard<std::mutex> lock(mutex);
        // Every row counts as ticked unless a test put it in unticked.
        return unticked.count(row) == 0;
    }
    void ShowRowStatus(int row, const std::string& status) override {
        std::lock_guard<std::mutex> lock(mutex);
        // Kept in the same list as the progress, so Status sees whichever kind came last.
        progress.push_back({row, -1, "", status});
    }

    /// The last status a row was given.
    std::string Status(int row) {
        std::lock_guard<std::mutex> lock(mutex);
        // "Ready" matches the status cell Add starts each row with.
        std::string status = "Ready";
        for (const Progress& p : progress) {
            if (p.row == row) {
                status = p.status;
            }
        }
        return status;
    }
    bool AnyProgress() {
        std::lock_guard<std::mutex> lock(mutex);
        return !progress.empty();
    }

    std::mutex mutex;
    BatchOptions options;
    std::vector<std::vector<std::string>> cells;
    std::function<void(int row)> onSelect;
    std::set<int> unticked;
    int begins = 0;
    std::vector<int> selected;
    std::vector<Progress> progress;
    std::vector<Message> messages;
    bool shutdown = false;
    bool openFolder = true;
};

// Records the end-of-batch actions without carrying them out, and reports each one as done.
class RecordingActions : public CompletionActions {
public:
    bool ShutdownComputer() override {
        ++shutdowns;
        return true;
    }
    bool OpenFolder(const std::string& folder) override {
        opened.push_back(folder);
        return true;
    }
    int shutdowns = 0;
    std::vector<std::string> opened;
};

const Message kFinished{"Encoding Finish!", "", MessageIcon::Information};

/// A driver over the real engine, with the encoder of an application folder of its own.
class BatchDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseEncoder(BinFolder() + "acm.exe");
        // Channel index 1 is what gives two channels in the request, as OptionsAreReadForEachRow
        // checks against index 0 giving one.
        m_host.options = {"128", "44100", 1, 256, "To MP3", m_dir.Path() + "out/"};
    }
    // Every test must leave no child process behind.
    void TearDown() override { EXPECT_TRUE(NoChildrenLeft()); }

    void UseEncoder(const std::string& executable) {
        // The old link is removed first, because symlink fails on a name that already exists.
        std::remove(m_app.File("acm.exe").c_str());
        ASSERT_EQ(0, symlink(executable.c_str(), m_app.File("acm.exe").c_str()));
        EncoderSetup setup{};
        setup.bScriptEnabled = 1;
        // The engine reports progress through the driver's static callback, and pUser names the
        // driver it reaches.
        setup.pfnProgress = CBatchDriver::OnProgress;
        setup.pUser = &m_driver;
        std::snprintf(setup.szAppDir, sizeof setup.szAppDir, "%s", m_app.Path().c_str());
        ASSERT_EQ(1, m_engine.bCreate(&setup));
    }
    /// A tone of `seconds` in the media folder; the format follows the name, or `format`.
    std::string Media(const std::string& name, double seconds, const char* format = nullptr) {
        // A sine tone from lavfi. format forces the container where the name gives none, as for
        // "README".
        std::string path = m_dir.File(name);
        std::vector<std::string> args = {"-f", "lavfi", "-i",
                                         "sine=duration=" + std::to_string(seconds)};
        if (format) {
            args.insert(args.end(), {"-f", format});
        }
        EXPECT_TRUE(MakeMedia(path, args)) << path;
        return path;
    }
    /// Adds a row as the window does: probe, path, cells.
    int Add(const std::string& path) {
        int row = m_rows++;
        FileSlot& slot = m_slots[row];
        // The slot is reset, so a reused row starts with bDone 0.
        slot = FileSlot{};
        EXPECT_EQ(1, m_engine.bGetMediaFileContent(path.c_str(), &slot.request)) << path;
        std::snprintf(slot.request.szSourceFile, sizeof slot.request.szSourceFile, "%s",
                      path.c_str());
        // The length is cut to whole seconds. For 3725 s the text is 01:02:05.
        int seconds = static_cast<int>(slot.request.dDuration);
        char length[32];
        std::snprintf(length, sizeof length, "%02d:%02d:%02d", seconds / 3600,
                      (seconds % 3600) / 60, seconds % 60);
        // Cells are tick, path with a leading space, length, clip start, clip end and status.
        m_host.cells.push_back({"", " " + path, length, "00:00:00", length, "Ready"});
        return row;
    }
    // Returns RunBatch's result: 1 for a finished or a stopped batch, 0 when a row failed or the
    // batch was refused.
    int Run() { return m_driver.RunBatch(m_slots, m_rows); }
    std::string Out(const std::string& name) { return m_dir.Path() + "out/" + name; }

    // The order of the members matters. The outlets come before the engine, and the engine, host
    // and actions before the driver, which takes references to them; they are destroyed in
    // reverse.
    TempDir m_dir;
    TempDir m_app;
    CapturingOutlets m_outlets;
    CEncoderCntl m_engine{m_outlets.Outlets()};
    RecordingHost m_host;
    RecordingActions m_actions;
    // The fourth member, empty here, is the check of output names that
    // ANameClaimedByAnotherDriverIsNotUsed supplies.
    CBatchDriver m_driver{m_engine,
                          m_host,
                          m_actions,
                          {m_app.File("qel.avs"), "/trace/qel.dbg", "support@example.org", {}}};
    FileSlot m_slots[MAX_MEDIA_FILES] = {};
    int m_rows = 0;
};

// The trace path and support address from the driver's Config appear in the text word for word.
const Message kFailure{
    "Convert fail! Please send the trace file \"/trace/qel.dbg\" to support@example.org", "Error",
    MessageIcon::Stop};

// Only the last extension is replaced: "a.b.c.mp3" gives "a.b.c.mp3", and "README", which has
// none, gives "README.mp3".
TEST_F(BatchDriverTest, ConvertsEveryRowThenFinishes) {
    Add(Media("tone.wav", 2));
    Add(Media("a.b.c.mp3", 2));
    Add(Media("README", 2, "wav"));
    std::string cwd = fs::current_path().string();
    EXPECT_EQ(1, Run());
    // A batch must leave the process's current folder as it was.
    EXPECT_EQ(cwd, fs::current_path().string()) << "the batch changed the current folder";
    for (const char* name : {"tone.mp3", "a.b.c.mp3", "README.mp3"}) {
        EXPECT_NEAR(2.0, MediaLength(Out(name)), 0.1) << name;
    }
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(1, m_slots[row].bDone) << row;
        EXPECT_EQ("Complete", m_host.Status(row)) << row;
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2}), m_host.selected);
    EXPECT_EQ("Encoding 100 percent complete..", m_host.progress.back().caption);
    EXPECT_EQ((std::vector<Message>{kFinished}), m_host.messages);
    // The folder is opened once, as the options give it, trailing slash included.
    EXPECT_EQ((std::vector<std::string>{m_dir.Path() + "out/"}), m_actions.opened);

    // A second Encode finds every row done and goes straight to the end.
    EXPECT_EQ(1, Run());
    EXPECT_EQ(3u, m_host.selected.size());
    EXPECT_EQ(2u, m_host.messages.size());
}

// Both "a.wav" and "a.flac" would become "a.mp3", so the second gets "a (2).mp3". "x.mp3" would
// overwrite itself, so it becomes "x (2).mp3" and the source stays byte for byte.
TEST_F(BatchDriverTest, NeverOverwritesASourceOrAnOutputOfTheSameBatch) {
    Add(Media("a.wav", 2));
    Add(Media("a.flac", 3));
    // The output folder holds a source whose output name is itself.
    m_host.options.outputDir = m_dir.Path();
    std::string same = Media("x.mp3", 1);
    Add(same);
    std::string sourceBytes = ReadFile(same);
    EXPECT_EQ(1, Run());
    EXPECT_NEAR(2.0, MediaLength(m_dir.File("a.mp3")), 0.1);
    EXPECT_NEAR(3.0, MediaLength(m_dir.File("a (2).mp3")), 0.1);
    EXPECT_NEAR(1.0, MediaLength(m_dir.File("x (2).mp3")), 0.1);
    EXPECT_EQ(sourceBytes, ReadFile(same));
    // The row's request carries the name it was given.
    EXPECT_STREQ((m_dir.Path() + "/a (2).mp3").c_str(), m_slots[1].request.szOutputFile);
}

TEST_F(BatchDriverTest, ANameClaimedByAnotherDriverIsNotUsed) {
    std::vector<std::string> asked;
    // The check refuses every name containing "song.mp3" and records each name it is asked about.
    CBatchDriver::Config config{m_app.File("qel.avs"), "/trace/qel.dbg", "support@example.org",
                                [&asked](const std::string& file) {
                                    asked.push_back(file);
                                    return file.find("song.mp3") == std::string::npos;
                                }};
    // A driver of its own, so the engine is recreated with pUser naming it; progress would
    // otherwise reach m_driver.
    CBatchDriver driver(m_engine, m_host, m_actions, config);
    EncoderSetup setup{};
    setup.pfnProgress = CBatchDriver::OnProgress;
    setup.pUser = &driver;
    std::snprintf(setup.szAppDir, sizeof setup.szAppDir, "%s", m_app.Path().c_str());
    ASSERT_EQ(1, m_engine.bCreate(&setup));
    Add(Media("song.wav", 1));
    EXPECT_EQ(1, driver.RunBatch(m_slots, m_rows));
    EXPECT_FALSE(FileExists(Out("song.mp3")));
    EXPECT_NEAR(1.0, MediaLength(Out("song (2).mp3")), 0.1);
    // Asked twice: first for "song.mp3", refused, then for "song (2).mp3", passed in canonical
    // form.
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ(fs::weakly_canonical(Out("song (2).mp3")).string(), asked[1]);
}

TEST_F(BatchDriverTest, AnOldOutputIsReplacedButNeverOneAnotherProcessConvertsInto) {
    Add(Media("tone.wav", 2));
    fs::create_directories(Out(""));
    // A finished file with no holder is an old output, so it is overwritten in place and no "(2)"
    // appears.
    WriteFile(Out("tone.mp3"), "an old conversion");
    EXPECT_EQ(1, Run());
    EXPECT_NEAR(2.0, MediaLength(Out("tone.mp3")), 0.1);
    EXPECT_FALSE(FileExists(Out("tone (2).mp3")));

    // Another process converting into the name holds it: this batch moves on to "(2)".
    const std::string other = ReadFile(Out("tone.mp3"));
    OtherConverter converter(Out("tone.mp3"));
    ASSERT_TRUE(converter.Holds());
    // Marked not done so that the second Run converts the row again.
    m_slots[0].bDone = 0;
    EXPECT_EQ(1, Run());
    EXPECT_EQ(other, ReadFile(Out("tone.mp3")));
    EXPECT_NEAR(2.0, MediaLength(Out("tone (2).mp3")), 0.1);
    // The request's path is the folder text, then "/", then the name, with no merging of slashes,
    // so ".../out/" gives ".../out//tone (2).mp3".
    EXPECT_STREQ((Out("") + "/tone (2).mp3").c_str(), m_slots[0].request.szOutputFile);
}

TEST_F(BatchDriverTest, TheEmptyClaimOfAKilledRunIsTakenOver) {
    Add(Media("tone.wav", 2));
    fs::create_directories(Out(""));
    OtherConverter killed(Out("tone.mp3"));
    ASSERT_TRUE(killed.Holds());
    // The holder dies and leaves its empty claim behind. The batch reuses the name, and nothing
    // else is left in the folder.
    killed.Kill();
    EXPECT_EQ(1, Run());
    EXPECT_NEAR(2.0, MediaLength(Out("tone.mp3")), 0.1);
    EXPECT_EQ((std::vector<std::string>{"tone.mp3"}), FilesBelow(Out("")));
}

TEST_F(BatchDriverTest, APathLongerThanTheRequestTakesIsRefusedAndNothingIsWritten) {
    // Five folders of 200 characters plus their slashes add 1005 bytes, which, after the temporary
    // folder's prefix, passes 1023.
    const std::string folder200(200, 'd');
    std::string deep;
    for (int i = 0; i < 5; ++i) {
        deep += folder200 + "/";
    }
    const struct {
        const char* name;
        bool longSource;
        bool longOutput;
    } cases[] = {{"long output folder", false, true}, {"long source path", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RecordingHost host;
        host.options = {"128", "44100", 1, 256, "To MP3", dir.Path() + "out/"};
        if (c.longOutput) {
            host.options.outputDir += deep;
        }
        std::string source = dir.Path() + "in/" + (c.longSource ? deep : "") + "tone.wav";
        fs::create_directories(fs::path(source).parent_path());
        ASSERT_TRUE(MakeMedia(source, {"-f", "lavfi", "-i", "sine=duration=1"}));
        FileSlot slots[1] = {};
        ASSERT_EQ(1, m_engine.bGetMediaFileContent(source.c_str(), &slots[0].request));
        // As the window's list fills a row: the path is cut to the field.
        std::snprintf(slots[0].request.szSourceFile, sizeof slots[0].request.szSourceFile, "%s",
                      source.c_str());
        host.cells.push_back({"", " " + source, "00:00:01", "00:00:00", "00:00:01", "Ready"});
        CBatchDriver driver(m_engine, host, m_actions,
                            {m_app.File("qel.avs"), "/trace/qel.dbg", "support@example.org", {}});
        EncoderSetup setup{};
        setup.pfnProgress = CBatchDriver::OnProgress;
        setup.pUser = &driver;
        std::snprintf(setup.szAppDir, sizeof setup.szAppDir, "%s", m_app.Path().c_str());
        ASSERT_EQ(1, m_engine.bCreate(&setup));
        // The batch is refused with a Stop message. Nothing is written below "out/", and the
        // source stays the only file.
        EXPECT_EQ(0, driver.RunBatch(slots, 1));
        ASSERT_EQ(1u, host.messages.size());
        EXPECT_NE(std::string::npos, host.messages[0].text.find("longer than 1023 bytes"))
            << host.messages[0].text;
        EXPECT_EQ(MessageIcon::Stop, host.messages[0].icon);
        EXPECT_EQ(std::vector<std::string>{}, FilesBelow(dir.Path() + "out/"));
        EXPECT_EQ((std::vector<std::string>{fs::path(source).lexically_relative(dir.Path())}),
                  FilesBelow(dir.Path()));
    }
}

TEST(OutputClaim, TakesAFreeNameAndLeavesWhatOthersHold) {
    using State = OutputClaim::State;
    const struct {
        const char* name;
        // make prepares the name before the claim. It may leave a live OtherConverter in other,
        // which holds the name until the case ends.
        std::function<void(const std::string& path, std::unique_ptr<OtherConverter>& other)> make;
        bool holdExisting;
        State state;
        bool placeholderLeft;    // after Release: an empty file stays at the name
        const char* contentLeft; // after Release: this content stays (null: nothing or empty)
    } cases[] = {
        {"missing", [](const std::string&, auto&) {}, false, State::Taken, false, nullptr},
        {"finished output, left", [](const std::string& p, auto&) { WriteFile(p, "old"); }, false,
         State::Existing, false, "old"},
        {"finished output, held", [](const std::string& p, auto&) { WriteFile(p, "old"); }, true,
         State::Taken, false, "old"},
        {"claim of a killed run",
         [](const std::string& p, auto&) {
             OtherConverter killed(p);
             killed.Kill();
         },
         false, State::Taken, false, nullptr},
        {"claim of a live run",
         [](const std::string& p, auto& other) { other = std::make_unique<OtherConverter>(p); },
         true, State::Busy, true, nullptr},
        {"output a live run replaces",
         [](const std::string& p, auto& other) {
             WriteFile(p, "old");
             other = std::make_unique<OtherConverter>(p);
         },
         true, State::Busy, false, "old"},
        {"symbolic link",
         [](const std::string& p, auto&) {
             ASSERT_EQ(0, symlink((p + ".target").c_str(), p.c_str()));
         },
         true, State::NotAFile, false, nullptr},
        {"folder", [](const std::string& p, auto&) { fs::create_directory(p); }, true,
         State::NotAFile, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("song.mp3");
        std::unique_ptr<OtherConverter> other;
        c.make(path, other);
        OutputClaim claim;
        std::string error;
        // holdExisting decides whether a finished file with no holder is taken (Taken) or only
        // reported (Existing).
        EXPECT_EQ(c.state, claim.Take(path, c.holdExisting, error)) << error;
        EXPECT_EQ(c.state == State::Taken, claim.Held());
        if (c.state == State::Taken) {
            // While held, every other claim of the name finds it busy.
            OutputClaim second;
            // While the first claim holds the name, a second one finds it Busy, even when it is
            // allowed to take an existing file.
            EXPECT_EQ(State::Busy, second.Take(path, true, error));
        }
        claim.Release();
        // lstat does not follow links, so a link at the name is never counted as a regular file.
        struct stat info {};
        const bool regular = lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        // An empty file is left behind only for a live run's claim. Every other case leaves old
        // content or nothing.
        EXPECT_EQ(c.placeholderLeft, regular && info.st_size == 0);
        if (c.contentLeft) {
            EXPECT_EQ(c.contentLeft, ReadFile(path));
        } else if (!c.placeholderLeft) {
            EXPECT_FALSE(regular);
        }
        // Taking or releasing the claim never creates the link's target.
        EXPECT_FALSE(FileExists(path + ".target"));
    }
}

// The missing middle source stops the batch. The row before stays done, the missing row stays not
// done and "Ready", the next row is never converted, and no folder is opened.
TEST_F(BatchDriverTest, MissingSourceStopsTheBatchAndStaysNotDone) {
    Add(Media("one.wav", 1));
    std::string gone = Media("gone.wav", 1);
    Add(gone);
    Add(Media("three.wav", 1));
    std::remove(gone.c_str());
    EXPECT_EQ(0, Run());
    EXPECT_EQ((std::vector<Message>{{gone + " not exist!", "Error", MessageIcon::None}}),
              m_host.messages);
    EXPECT_EQ(1, m_slots[0].bDone);
    EXPECT_EQ(0, m_slots[1].bDone);
    EXPECT_EQ("Ready", m_host.Status(1));
    EXPECT_FALSE(FileExists(Out("three.mp3")));
    EXPECT_TRUE(m_actions.opened.empty());
}

// A clip from 30 s to 32 s lies past the end of a 5 s source. The row fails with kFailure and the
// batch ends before "next.wav".
TEST_F(BatchDriverTest, AFailedRowSaysSoAndIsConvertedAgainByTheNextBatch) {
    Add(Media("short.wav", 5));
    Add(Media("next.wav", 1));
    // A clip past the end leaves the encoder nothing to convert.
    m_host.cells[0][3] = "00:00:30";
    m_host.cells[0][4] = "00:00:32";
    EXPECT_EQ(0, Run());
    EXPECT_EQ((std::vector<Message>{kFailure}), m_host.messages);
    EXPECT_EQ(0, m_slots[0].bDone) << "not done: the next batch tries it again";
    EXPECT_EQ("Failed", m_host.Status(0));
    EXPECT_FALSE(FileExists(Out("next.mp3")));
    EXPECT_TRUE(m_actions.opened.empty());

    // The user mends the clip; the next batch converts the failed row, then the next one.
    m_host.cells[0][3] = "00:00:01";
    m_host.cells[0][4] = "00:00:03";
    EXPECT_EQ(1, Run());
    EXPECT_NEAR(2.0, MediaLength(Out("short.mp3")), 0.1);
    EXPECT_TRUE(FileExists(Out("next.mp3")));
    EXPECT_EQ("Complete", m_host.Status(0));
    EXPECT_EQ(kFinished, m_host.messages.back());
}

TEST_F(BatchDriverTest, TheFailureMessageGivesTheReason) {
    // The reason outlet wraps the trace outlet, so a second engine built on it sees every traced
    // line.
    FailureReasonOutlet reasons(m_outlets.Outlets().trace);
    CEncoderCntl engine({reasons, m_outlets.Outlets().eventLog});
    CBatchDriver::Config config;
    config.scriptPath = m_app.File("qel.avs");
    config.tracePath = "/trace/qel.dbg";
    config.supportEmail = "support@example.org";
    config.reasons = &reasons;
    CBatchDriver driver(engine, m_host, m_actions, config);
    EncoderSetup setup{};
    setup.pfnProgress = CBatchDriver::OnProgress;
    setup.pUser = &driver;
    std::snprintf(setup.szAppDir, sizeof setup.szAppDir, "%s", m_app.Path().c_str());
    ASSERT_EQ(1, engine.bCreate(&setup));
    Add(Media("tone.wav", 1));
    // An output folder that is a file: the encoder cannot write there.
    WriteFile(m_dir.File("plain"), "a file\n");
    // The output folder lies below a regular file, so the encoder cannot write its output.
    m_host.options.outputDir = m_dir.File("plain") + "/";
    EXPECT_EQ(0, driver.RunBatch(m_slots, m_rows));
    ASSERT_EQ(1u, m_host.messages.size());
    const std::string fixed =
        "Convert fail! Please send the trace file \"/trace/qel.dbg\" to support@example.org\n"
        "Reason: ";
    const std::string& text = m_host.messages[0].text;
    // The reason follows "Reason: " on one line, and no newline comes after it.
    ASSERT_EQ(fixed, text.substr(0, fixed.size()));
    EXPECT_GT(text.size(), fixed.size());
    EXPECT_EQ(std::string::npos, text.find('\n', fixed.size())) << text;
    // The second engine is released here; this test created it itself.
    engine.bRelease();
}

TEST(FailureReasonOutlet, TheLineThatSaysWhy) {
    struct Sink : TraceOutlet {
        int TraceWrite(const char* text) override {
            written += text;
            return 0;
        }
        std::string written;
    };
    const struct {
        const char* what;
        std::vector<std::string> traced; // after the start of a conversion
        const char* reason;
    } cases[] = {
        {"nothing said", {"acm.exe -i \"error.wav\"\r\n", "size= 1kB time=00:00:01\n"}, ""},
        {"the engine's refusal",
         {"Not converted: the target code 3 names no output format\n"},
         "the target code 3 names no output format"},
        {"the encoder's last error line",
         {"acm.exe -i a.wav\r\n", "Error opening input\n", "x.mp3: Permission denied error\n",
          "size= 1kB\n"},
         "x.mp3: Permission denied error"},
        {"else the engine's failure line",
         {"acm.exe -i a.wav\r\n", "Conversion failed: exit code 1\n"},
         "exit code 1"},
        {"an error line before the failure line wins",
         {"acm.exe\r\n", "Cannot open output\n", "Conversion failed: exit code 1\n"},
         "Cannot open output"},
    };
    for (const auto& c : cases) {
        Sink sink;
        FailureReasonOutlet reasons(sink);
        // A line written before BeginConversion must never become the reason.
        reasons.TraceWrite("Error of an earlier conversion\n");
        reasons.BeginConversion();
        std::string all = "Error of an earlier conversion\n";
        for (const std::string& text : c.traced) {
            // Every line goes on to the wrapped outlet unchanged, and the write returns 0 as the
            // sink does.
            EXPECT_EQ(0, reasons.TraceWrite(text.c_str()));
            all += text;
        }
        EXPECT_EQ(c.reason, reasons.Reason()) << c.what;
        EXPECT_EQ(all, sink.written) << c.what << ": everything reaches the trace unchanged";
    }
}

TEST_F(BatchDriverTest, OptionsAreReadForEachRow) {
    Add(Media("first.wav", 1));
    Add(Media("second.wav", 1));
    // The hook runs when row 1 is selected, before that row reads its options, so only the second
    // file gets WMA, 64 and index 0.
    m_host.onSelect = [this](int row) {
        if (row == 1) {
            std::lock_guard<std::mutex> lock(m_host.mutex);
            m_host.options.targetCaption = "To WMA";
            m_host.options.bitrateText = "64";
            m_host.options.channelIndex = 0;
        }
    };
    EXPECT_EQ(1, Run());
    EXPECT_TRUE(FileExists(Out("first.mp3")));
    EXPECT_TRUE(FileExists(Out("second.wma")));
    EXPECT_EQ(128.0, m_slots[0].request.dBitrate);
    EXPECT_EQ(2, m_slots[0].request.nChannels);
    EXPECT_EQ(64.0, m_slots[1].request.dBitrate);
    EXPECT_EQ(1, m_slots[1].request.nChannels);
    EXPECT_EQ(10, m_slots[1].request.nTargetType);
}

// A caption with no row in the table ends the batch with the general Stop message and leaves the
// row not done.
TEST_F(BatchDriverTest, UnknownTabCaptionEndsTheBatch) {
    Add(Media("one.wav", 1));
    m_host.options.targetCaption = "To FLAC";
    EXPECT_EQ(0, Run());
    EXPECT_EQ((std::vector<Message>{{"Sorry,this program encounter a error,Please restart it "
                                     "again!",
                                     "Error", MessageIcon::Stop}}),
              m_host.messages);
    EXPECT_EQ(0, m_slots[0].bDone);
}

TEST_F(BatchDriverTest, StoppedRowIsConvertedAgainByTheNextBatch) {
    // 1800 s of tone, so that the stop lands in the middle of a conversion.
    Add(Media("long.wav", 1800));
    std::thread stopper([this] {
        // Polls every 5 ms, at most 3000 times, until the first progress shows, then stops the
        // running conversion.
        for (int i = 0; i < 3000 && !m_host.AnyProgress(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(m_driver.Stop());
    });
    // With both boxes ticked: a stop is no finish, whatever the boxes say.
    m_host.shutdown = true;
    m_host.openFolder = true;
    // A stop still returns 1, but it counts as no finish: no message, no power-off and no folder,
    // whatever the boxes say.
    EXPECT_EQ(1, Run());
    stopper.join();
    EXPECT_FALSE(m_driver.Encoding());
    EXPECT_EQ(0, m_slots[0].bDone);
    EXPECT_FALSE(FileExists(Out("long.mp3")));
    EXPECT_EQ("Ready", m_host.Status(0)) << "the stopped row is ready again";
    EXPECT_TRUE(m_host.messages.empty()) << m_host.messages.front().text;
    EXPECT_EQ(0, m_actions.shutdowns) << "never a power-off after Stop";
    EXPECT_TRUE(m_actions.opened.empty());
    m_host.shutdown = false;

    // With the clip cut to 2 s, the next batch converts the stopped row quickly.
    m_host.cells[0][4] = "00:00:02";
    EXPECT_EQ(1, Run());
    EXPECT_EQ(1, m_slots[0].bDone);
    EXPECT_NEAR(2.0, MediaLength(Out("long.mp3")), 0.1);
}

TEST_F(BatchDriverTest, StopBetweenTwoRowsStartsNoFurtherRow) {
    Add(Media("one.wav", 1));
    Add(Media("two.wav", 1));
    m_host.onSelect = [this](int row) {
        if (row == 1) {
            // Stop comes as row 1 is selected, so that row never starts and the second call finds
            // nothing running.
            EXPECT_TRUE(m_driver.Stop());
        }
    };
    m_host.shutdown = true;
    EXPECT_EQ(1, Run());
    EXPECT_EQ(1, m_slots[0].bDone);
    EXPECT_EQ(0, m_slots[1].bDone);
    EXPECT_FALSE(FileExists(Out("two.mp3")));
    EXPECT_FALSE(m_driver.Stop()); // nothing runs any more
    EXPECT_TRUE(m_host.messages.empty());
    EXPECT_EQ(0, m_actions.shutdowns);

    // The next batch is not stopped by the one before: it converts the rest and finishes.
    m_host.onSelect = nullptr;
    m_host.shutdown = false;
    EXPECT_EQ(1, Run());
    EXPECT_TRUE(FileExists(Out("two.mp3")));
    EXPECT_EQ((std::vector<Message>{kFinished}), m_host.messages);
}

TEST_F(BatchDriverTest, AnEarlierFileDoesNotPassForOneThisRunDidNotWrite) {
    std::string source = Media("song.wav", 1);
    Add(source);
    fs::create_directories(Out(""));
    // An old file at the output name must not count as this run's result.
    WriteFile(Out("song.mp3"), "an earlier conversion");
    // An encoder that reports success without writing anything.
    UseEncoder(BinFolder() + "fake_encoder");
    // The fake encoder prints one progress line and exits without writing anything, yet the row
    // still ends "Failed".
    WriteFile(m_app.File("script"), "print size= 1kB time=1.00 bitrate=1\\n\n");
    ScopedEnv script("FAKE_ENCODER_SCRIPT", m_app.File("script"));
    EXPECT_EQ(0, Run());
    EXPECT_EQ((std::vector<Message>{kFailure}), m_host.messages);
    EXPECT_EQ(0, m_slots[0].bDone);
    EXPECT_EQ("Failed", m_host.Status(0));
}

TEST_F(BatchDriverTest, UntickedRowsAreLeftOut) {
    Add(Media("one.wav", 1));
    Add(Media("two.wav", 1));
    Add(Media("three.wav", 1));
    // Row 1 is neither selected nor converted, and its status stays "Ready".
    m_host.unticked = {1};
    EXPECT_EQ(1, Run());
    EXPECT_TRUE(FileExists(Out("one.mp3")));
    EXPECT_FALSE(FileExists(Out("two.mp3")));
    EXPECT_TRUE(FileExists(Out("three.mp3")));
    EXPECT_EQ((std::vector<int>{0, 2}), m_host.selected);
    EXPECT_EQ(0, m_slots[1].bDone);
    EXPECT_EQ("Ready", m_host.Status(1));
    EXPECT_EQ((std::vector<Message>{kFinished}), m_host.messages);
    // Ticked again, it is converted next time.
    m_host.unticked.clear();
    EXPECT_EQ(1, Run());
    EXPECT_TRUE(FileExists(Out("two.mp3")));
}

TEST_F(BatchDriverTest, CompletionActionsFollowTheBoxes) {
    const struct {
        bool shutdown;
        bool openFolder;
        int shutdowns;
        size_t messages;
        size_t opened;
    } cases[] = {
        {true, true, 1, 0, 0},
        {true, false, 1, 0, 0},
        {false, true, 0, 1, 1},
        {false, false, 0, 1, 0},
    };
    for (const auto& c : cases) {
        RecordingHost host;
        RecordingActions actions;
        host.options.outputDir = m_dir.Path() + "out/";
        host.shutdown = c.shutdown;
        host.openFolder = c.openFolder;
        // An empty Config and zero rows: only the end-of-batch actions run.
        CBatchDriver driver(m_engine, host, actions, {});
        FileSlot none[1] = {};
        EXPECT_EQ(1, driver.RunBatch(none, 0));
        // A ticked shutdown box wins: the computer is shut down and no message or folder follows.
        // Otherwise the finish message shows, and the folder opens when its box is ticked.
        EXPECT_EQ(c.shutdowns, actions.shutdowns);
        EXPECT_EQ(c.messages, host.messages.size());
        EXPECT_EQ(c.opened, actions.opened.size());
        EXPECT_EQ(1, host.begins);
    }
}

TEST(BatchDriver, BaseNameAndOutputFolder) {
    const struct {
        const char* path;
        const char* base;
    } cases[] = {
        {"/m/a.b.c.mp3", "a.b.c"},
        {"/m/01. Mr. Brightside.mp3", "01. Mr. Brightside"},
        {"a.b.c.wav", "a.b.c"},
        {"/m/README", "README"},
        {"/m.d/x", "x"},
        {"/m/back\\slash.wav", "back\\slash"},
        {"C:\\m\\s.wma", "C:\\m\\s"},
        {"/m/.hidden.mp3", ".hidden"},
        {"/m/.hidden", ".hidden"},
        {"/m/trailing.", "trailing"},
    };
    // Only the part after the last "/" and its last dot count: "/m.d/x" keeps "x", a backslash is
    // no separator, a leading dot stays, and a trailing dot is dropped.
    for (const auto& c : cases) {
        EXPECT_EQ(c.base, FileConverter::BaseName(c.path)) << c.path;
    }
    TempDir dir;
    std::string cwd = fs::current_path().string();
    // Creates every missing level and returns 0 with or without a trailing slash, including when
    // the folder already exists. It returns -1 when a parent is a regular file.
    EXPECT_EQ(0, FileConverter::MakeOutputFolder(dir.Path() + "x/y/z/"));
    EXPECT_TRUE(fs::is_directory(dir.Path() + "x/y/z"));
    EXPECT_EQ(0, FileConverter::MakeOutputFolder(dir.Path() + "x/y/z"));
    WriteFile(dir.File("file"), "x");
    EXPECT_EQ(-1, FileConverter::MakeOutputFolder(dir.File("file") + "/sub"));
    EXPECT_EQ(cwd, fs::current_path().string());
}

} // namespace
