// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// qelconv run again over a converted tree: what is up to date is known from the output names
// alone, so no encoder process starts for it; and no file is measured by starting the encoder.
// Each job starts one encoder for all its files, which never outlives the run.
#include "EngineTestSupport.h"
#include "QelconvChild.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A copy of qelconv whose encoder "acm.exe" is a stand-in: it notes its process, then runs the
// real encoder. Each conversion asked of it, started for one file or sent to a serving encoder,
// becomes a line of `Starts()`; with `watchRequests` false a serving encoder is not watched, and
// keeps the stand-in's process id.
class CountingEncoder {
public:
    explicit CountingEncoder(const TempDir& dir, bool watchRequests = true)
        : m_folder(dir.File("bin/")) {
        fs::create_directories(m_folder);
        fs::copy_file(BinFolder() + "qelconv", Program());
        std::ofstream script(m_folder + "acm.exe");
        script << "#!/bin/sh\n"
               << "printf '%s\\n' \"$$ $*\" >> '" << m_folder << "acm-processes.log'\n";
        if (watchRequests) {
            // The requests pass through tee; the encoder's parent is then this shell.
            script << "if [ \"$2\" = --serve ]; then\n"
                   << "    QEL_ENCODER_PARENT_PID=$$; export QEL_ENCODER_PARENT_PID\n"
                   << "    tee -a '" << m_folder << "acm-requests.log' | '" << BinFolder()
                   << "acm.exe' \"$@\"\n"
                   << "    exit $?\n"
                   << "fi\n";
        }
        script << "printf '%s\\n' \"$*\" >> '" << m_folder << "acm-starts.log'\n"
               << "exec '" << BinFolder() << "acm.exe' \"$@\"\n";
        script.close();
        fs::permissions(m_folder + "acm.exe", fs::perms::owner_all);
    }

    std::string Program() const { return m_folder + "qelconv"; }

    /// The argument lines of the conversions since the last Forget: of each encoder started for
    /// one, and of each request to a serving encoder.
    std::vector<std::string> Starts() const {
        std::vector<std::string> lines;
        std::ifstream in(m_folder + "acm-starts.log");
        for (std::string line; std::getline(in, line);) {
            if (line.find(" --serve") == std::string::npos) {
                lines.push_back(line);
            }
        }
        // "run <id> <length>", then the arguments each ended by a NUL byte; quit keys between.
        const std::string requests = ReadFile(m_folder + "acm-requests.log");
        size_t at = 0;
        while ((at = requests.find("run ", at)) != std::string::npos) {
            const size_t end = requests.find('\n', at);
            std::istringstream header(requests.substr(at, end - at));
            std::string word, id;
            size_t length = 0;
            header >> word >> id >> length;
            std::string arguments = requests.substr(end + 1, length);
            std::replace(arguments.begin(), arguments.end(), '\0', ' ');
            if (!arguments.empty()) {
                arguments.pop_back();
            }
            lines.push_back(arguments);
            at = end + 1 + length;
        }
        return lines;
    }

    /// The process ids of the encoders started since the last Forget.
    std::vector<pid_t> Processes() const {
        std::vector<pid_t> pids;
        std::ifstream in(m_folder + "acm-processes.log");
        for (std::string line; std::getline(in, line);) {
            pids.push_back(static_cast<pid_t>(std::stol(line)));
        }
        return pids;
    }

    void Forget() const {
        for (const char* log : {"acm-starts.log", "acm-requests.log", "acm-processes.log"}) {
            fs::remove(m_folder + log);
        }
    }

private:
    std::string m_folder;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::ostringstream text;
    for (const std::string& line : lines) {
        text << line << '\n';
    }
    return text.str();
}

int RunCounted(const TempDir& dir, const CountingEncoder& encoder,
               const std::vector<std::string>& arguments, std::string* output) {
    ChildSetup setup;
    setup.program = encoder.Program();
    return QelconvChild::Run(dir.File("work"), arguments, output, 120, setup);
}

// Sources of every test, below the run's folder "work".
const std::vector<std::string> kTree = {"in/a.wav", "in/b.wav", "in/sub/c.wav"};

void MakeTree(const TempDir& dir, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        fs::create_directories(fs::path(dir.File("work/" + file)).parent_path());
        ASSERT_TRUE(MakeTone(dir.File("work/" + file), 0.3)) << file;
    }
}

TEST(QelconvProbe, AFirstRunStartsTheEncoderOnlyToConvert) {
    TempDir dir;
    CountingEncoder encoder(dir);
    MakeTree(dir, kTree);
    std::string output;
    ASSERT_EQ(RunCounted(dir, encoder, {"--output", "out", "in"}, &output), 0) << output;
    const std::vector<std::string> starts = encoder.Starts();
    EXPECT_EQ(starts.size(), kTree.size()) << Joined(starts);
    for (const std::string& start : starts) {
        EXPECT_EQ(start.find("-info"), std::string::npos) << start;
        EXPECT_NE(start.find(" -i in/"), std::string::npos) << start;
    }
    for (const char* file : {"out/a.mp3", "out/b.mp3", "out/sub/c.mp3"}) {
        EXPECT_EQ(AudioCodecOf(dir.File("work/") + file), "mp3") << file << "\n" << output;
    }
}

TEST(QelconvProbe, AFileTheDemuxersCannotMeasureFailsWithAReason) {
    TempDir dir;
    CountingEncoder encoder(dir);
    MakeTree(dir, {"in/a.wav"});
    // A header the walk takes for MP3, nothing after it that holds a sound.
    std::ofstream(dir.File("work/in/broken.mp3")) << "ID3\x03" << std::string(200, '\0');
    std::string output;
    EXPECT_EQ(RunCounted(dir, encoder, {"--output", "out", "in/broken.mp3", "in/a.wav"}, &output),
              1);
    EXPECT_NE(output.find("in/broken.mp3"), std::string::npos) << output;
    EXPECT_NE(output.find("not a media file the encoder can read"), std::string::npos) << output;
    EXPECT_NE(output.find("converted in/a.wav -> out/a.mp3"), std::string::npos) << output;
    EXPECT_EQ(encoder.Starts().size(), 1u) << Joined(encoder.Starts());
}

TEST(QelconvProbe, AnUnchangedRerunReadsNoSourceWhoseOutputIsUpToDate) {
    TempDir dir;
    CountingEncoder encoder(dir);
    MakeTree(dir, kTree);
    std::string output;
    ASSERT_EQ(RunCounted(dir, encoder, {"--output", "out", "in"}, &output), 0) << output;
    // The sources hold no sound any more, their outputs still newer than they: a rerun that
    // read them to see whether they hold sound would pass over them as no media.
    for (const std::string& source : kTree) {
        const std::string path = dir.File("work/" + source);
        const fs::file_time_type modified = fs::last_write_time(path);
        WriteFile(path, "words, not sound");
        fs::last_write_time(path, modified);
    }
    // A file without an output is still looked at, and reported as before.
    WriteFile(dir.File("work/in/notes.mp3"), "words, not sound, under the name of a media file");
    const std::vector<std::vector<std::string>> choices = {{}, {"--existing", "update"}};
    for (const std::vector<std::string>& choice : choices) {
        SCOPED_TRACE(Joined(choice));
        encoder.Forget();
        std::vector<std::string> again = {"--jobs", "2", "--output", "out"};
        again.insert(again.end(), choice.begin(), choice.end());
        again.push_back("in");
        ASSERT_EQ(RunCounted(dir, encoder, again, &output), 0) << output;
        for (const char* line : {"skipped in/a.wav: out/a.mp3 is up to date\n",
                                 "skipped in/b.wav: out/b.mp3 is up to date\n",
                                 "skipped in/sub/c.wav: out/sub/c.mp3 is up to date\n",
                                 "skipped in/notes.mp3: not recognised as audio or video\n"}) {
            EXPECT_NE(output.find(line), std::string::npos) << line << output;
        }
        EXPECT_EQ(encoder.Starts().size(), 0u) << Joined(encoder.Starts());
    }
}

struct RerunCase {
    const char* name;
    std::vector<std::string> sources;   // made below "work" before the first run
    std::vector<std::string> inputs;    // what both runs are given
    std::vector<std::string> options;   // of the second run
    std::string touched;                // a source made newer than its output between the runs
    std::vector<std::string> expected;  // lines of the second run's output
    std::vector<std::string> converted; // sources the second run starts the encoder for
};

void PrintTo(const RerunCase& test, std::ostream* out) {
    *out << test.name;
}

class RerunTest : public ::testing::TestWithParam<RerunCase> {};

TEST_P(RerunTest, OnlyWhatIsNotUpToDateStartsTheEncoder) {
    const RerunCase& test = GetParam();
    TempDir dir;
    CountingEncoder encoder(dir);
    MakeTree(dir, test.sources);
    std::vector<std::string> arguments = {"--jobs", "1", "--output", "out"};
    arguments.insert(arguments.end(), test.inputs.begin(), test.inputs.end());
    std::string output;
    ASSERT_EQ(RunCounted(dir, encoder, arguments, &output), 0) << output;
    ASSERT_EQ(encoder.Starts().size(), test.sources.size()) << output;

    encoder.Forget();
    if (!test.touched.empty()) {
        fs::last_write_time(dir.File("work/" + test.touched),
                            fs::file_time_type::clock::now() + std::chrono::seconds(2));
    }
    std::vector<std::string> again = {"--jobs", "1", "--output", "out"};
    again.insert(again.end(), test.options.begin(), test.options.end());
    again.insert(again.end(), test.inputs.begin(), test.inputs.end());
    ASSERT_EQ(RunCounted(dir, encoder, again, &output), 0) << output;
    for (const std::string& line : test.expected) {
        EXPECT_NE(output.find(line + "\n"), std::string::npos) << line << "\n" << output;
    }
    const std::vector<std::string> starts = encoder.Starts();
    ASSERT_EQ(starts.size(), test.converted.size()) << Joined(starts) << output;
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_NE(starts[i].find(" -i " + test.converted[i] + " "), std::string::npos) << starts[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reruns, RerunTest,
    ::testing::Values(RerunCase{"UnchangedTree",
                                kTree,
                                {"in"},
                                {},
                                "",
                                {"skipped in/a.wav: out/a.mp3 is up to date",
                                 "skipped in/b.wav: out/b.mp3 is up to date",
                                 "skipped in/sub/c.wav: out/sub/c.mp3 is up to date"},
                                {}},
                      RerunCase{"SkipKeepsANewerSourcesOutput",
                                kTree,
                                {"in"},
                                {"--existing", "skip"},
                                "in/b.wav",
                                {"skipped in/a.wav: out/a.mp3 is up to date",
                                 "skipped in/b.wav: out/b.mp3 already exists"},
                                {}},
                      RerunCase{"UpdateConvertsTheTouchedSourceOnly",
                                kTree,
                                {"in"},
                                {"--existing", "update"},
                                "in/b.wav",
                                {"skipped in/a.wav: out/a.mp3 is up to date",
                                 "converted in/b.wav -> out/b.mp3",
                                 "skipped in/sub/c.wav: out/sub/c.mp3 is up to date"},
                                {"in/b.wav"}},
                      RerunCase{"TwoSourcesOfOneNameKeepTheirOwnOutputs",
                                {"x/t.wav", "y/t.wav"},
                                {"x/t.wav", "y/t.wav"},
                                {},
                                "",
                                {"skipped x/t.wav: out/t.mp3 is up to date",
                                 "skipped y/t.wav: out/t (2).mp3 is up to date"},
                                {}},
                      RerunCase{"UpdateOfTheSecondOfOneNameReplacesItsOwnOutput",
                                {"x/t.wav", "y/t.wav"},
                                {"x/t.wav", "y/t.wav"},
                                {"--existing", "update"},
                                "y/t.wav",
                                {"skipped x/t.wav: out/t.mp3 is up to date",
                                 "converted y/t.wav -> out/t (2).mp3"},
                                {"y/t.wav"}}),
    [](const ::testing::TestParamInfo<RerunCase>& info) { return info.param.name; });

// Every file is converted by a request to the job's encoder: one encoder per job, not per file.
TEST(QelconvWorker, EachJobStartsOneEncoderForAllItsFiles) {
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        TempDir dir;
        CountingEncoder encoder(dir);
        std::vector<std::string> files;
        for (int i = 0; i < 8; ++i) {
            files.push_back("in/t" + std::to_string(i) + ".wav");
        }
        MakeTree(dir, files);
        std::string output;
        ASSERT_EQ(RunCounted(dir, encoder, {"--jobs", jobs, "--output", "out", "in"}, &output), 0)
            << output;
        const std::vector<std::string> starts = encoder.Starts();
        EXPECT_EQ(starts.size(), files.size()) << Joined(starts);
        for (const std::string& file : files) {
            const std::string name = fs::path(file).stem().string();
            EXPECT_NE(output.find("converted " + file + " -> out/" + name + ".mp3"),
                      std::string::npos)
                << output;
            EXPECT_EQ(AudioCodecOf(dir.File("work/out/" + name + ".mp3")), "mp3") << file;
        }
        const std::vector<pid_t> processes = encoder.Processes();
        EXPECT_GE(processes.size(), 1u);
        EXPECT_LE(processes.size(), static_cast<size_t>(std::stoi(jobs)));
    }
}

// The encoders end with the run, whether it ends by itself or is killed.
TEST(QelconvWorker, NoEncoderOutlivesTheRun) {
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "ended");
        TempDir dir;
        CountingEncoder encoder(dir, false);
        std::vector<std::string> files;
        for (int i = 0; i < (killed ? 40 : 4); ++i) {
            files.push_back("in/t" + std::to_string(i) + ".wav");
        }
        MakeTree(dir, files);
        ChildSetup setup;
        setup.program = encoder.Program();
        QelconvChild child(dir.File("work"), {"--jobs", "2", "--output", "out", "in"}, setup);
        if (killed) {
            ASSERT_TRUE(child.WaitForOutput("converted in/", 60)) << child.Output();
            ASSERT_FALSE(child.EncoderPids().empty());
            ASSERT_EQ(kill(child.Pid(), SIGKILL), 0);
        }
        ASSERT_TRUE(child.WaitFor(120)) << child.Output();
        const std::vector<pid_t> processes = encoder.Processes();
        ASSERT_FALSE(processes.empty());
        // An ended run has ended its encoders; those of a killed one go soon after.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(killed ? 10 : 0);
        for (pid_t pid : processes) {
            while (!EncoderGone(pid) && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            EXPECT_TRUE(EncoderGone(pid)) << pid;
        }
        for (const std::string& path : TracesOfRun(child.Pid())) {
            fs::remove(path);
        }
    }
}

} // namespace
