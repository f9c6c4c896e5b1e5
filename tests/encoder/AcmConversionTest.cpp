// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// Runs the real acm.exe (or, for the matrix of every offered setting, its conversion inside this
// program) on generated fixtures and checks the files it writes with libavformat.

#include "AcmConversion.h"
#include "AcmOptions.h"
#include "AvSupport.h"
#include "MediaReport.h"
#include "PipedChild.h"
#include "TestWorkspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct Target {
    const char* codec; // "-acodec"
    const char* extension;
    const char* container;     // demuxer that reads the output back
    const char* decoded;       // codec name read back
    std::vector<int> bitRates; // kbit/s the window offers
    int toleranceSamples;      // decoded length may exceed the source by encoder priming/padding
};

const std::vector<int> kSampleRates = {8000,  11025, 12000, 16000, 22050,
                                       24000, 32000, 44100, 48000};

const Target kTargets[] = {
    {"mp3", ".mp3", "mp3", "mp3", {64, 80, 96, 112, 128, 160}, 1152},
    {"wmav2", ".wma", "asf", "wmav2", {22, 32, 40, 48, 64, 80, 96, 128, 160}, 4096},
    {"libfaac", ".aac", "aac", "aac", {16, 32, 48, 64, 80, 96, 112, 128, 160, 192, 224, 256}, 2048},
    {"mpeg4aac",
     ".m4a",
     "mov,mp4,m4a,3gp,3g2,mj2",
     "aac",
     {16, 32, 48, 64, 80, 96, 112, 128},
     1024},
};

std::string Fixed2(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", value);
    return text;
}

// The command line as the engine builds it.
std::vector<std::string> EngineCommand(const std::string& input, const std::string& codec,
                                       const std::string& output, int kbit = 128, int channels = 2,
                                       int rate = 44100,
                                       const std::vector<std::string>& more = {}) {
    std::vector<std::string> argv = {CTestWorkspace::EncoderPath(),
                                     CTestWorkspace::kToken,
                                     "-i",
                                     input,
                                     "-ab",
                                     Fixed2(kbit) + "k",
                                     "-ac",
                                     std::to_string(channels),
                                     "-ar",
                                     Fixed2(rate)};
    argv.insert(argv.end(), more.begin(), more.end());
    for (const char* word : {"-vn", "-acodec"}) {
        argv.push_back(word);
    }
    argv.push_back(codec);
    argv.push_back("-y");
    argv.push_back(output);
    return argv;
}

int CountOf(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + 1)) {
        ++count;
    }
    return count;
}

void PrintTo(const Target& target, std::ostream* out) {
    *out << target.codec;
}

class AcmTargetTest : public ::testing::TestWithParam<Target> {};

/// Runs the encoder on a command line (the executable's path first); its exit code, with what it
/// wrote on its standard output and error in `log`.
using EncoderRun = std::function<int(const std::vector<std::string>& argv, std::string& log)>;

// The executable's conversion run inside this program, on the same command line, parsed the same
// way, its output and error lines joined in one file as the engine joins them in one pipe.
int RunInProcess(const std::vector<std::string>& argv, std::string& log) {
    CAcmOptions options;
    if (!options.Parse(std::vector<std::string>(argv.begin() + 1, argv.end()), log)) {
        return CAcmOptions::kUsageExitCode;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> lines(std::tmpfile(), &std::fclose);
    if (!lines) {
        log = "no file for the output lines";
        return -1;
    }
    const int code = RunAcmConversion(options, fileno(lines.get()), fileno(lines.get()));
    std::rewind(lines.get());
    log.clear();
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, lines.get())) > 0;) {
        log.append(buffer, n);
    }
    return code;
}

struct Combination {
    int rate;
    int kbit;
    int channels;
};

/// Every sample rate x bit rate x channel count the window offers for a target.
std::vector<Combination> OfferedCombinations(const Target& target) {
    std::vector<Combination> all;
    for (int rate : kSampleRates) {
        for (int kbit : target.bitRates) {
            for (int channels : {1, 2}) {
                all.push_back({rate, kbit, channels});
            }
        }
    }
    return all;
}

/// Converts `seconds` of the stereo 44.1 kHz tone at one combination and reads the file back:
/// empty when the file is valid at the nearest setting the encoder takes, with at most one
/// warning line when that differs from the asked one; otherwise what is wrong. `warned`, when
/// given, tells whether a warning line came.
std::string CheckCombination(const Target& target, const Combination& job, const EncoderRun& run,
                             const CTestWorkspace& work, const std::string& tone, double seconds,
                             bool* warned = nullptr) {
    const std::string name = std::to_string(job.rate) + "_" + std::to_string(job.kbit) + "_" +
                             std::to_string(job.channels);
    const std::string output = work.Path(name + target.extension);
    std::string log;
    const int code =
        run(EngineCommand(tone, target.codec, output, job.kbit, job.channels, job.rate), log);
    CMediaReport report;
    std::string error;
    std::string problem;
    const bool changed = log.find("Warning:") != std::string::npos;
    if (code != 0 || !report.Read(output, error)) {
        problem = "exit " + std::to_string(code) + " " + error + "\n" + log;
    } else {
        const long long expected = std::llround(seconds * report.m_sampleRate);
        const bool rateOk = report.m_sampleRate == job.rate || (changed && report.m_sampleRate > 0);
        if (report.m_container != target.container || report.m_codec != target.decoded || !rateOk ||
            report.m_channels != job.channels ||
            std::llabs(report.m_decodedSamples - expected) > target.toleranceSamples ||
            report.m_peak < 0.01 || CountOf(log, "Warning:") > 1) {
            problem =
                report.m_container + " " + report.m_codec + " " +
                std::to_string(report.m_sampleRate) + " Hz " + std::to_string(report.m_channels) +
                " ch " + std::to_string(report.m_decodedSamples) + " samples (want " +
                std::to_string(expected) + ") peak " + std::to_string(report.m_peak) + "\n" + log;
        }
    }
    if (warned != nullptr) {
        *warned = changed;
    }
    std::remove(output.c_str());
    return problem.empty() ? problem : name + ": " + problem;
}

// Every sample rate x bit rate x channel count the window offers gives a valid file at the
// nearest setting the encoder takes, with one warning line when that differs. The encoder's own
// conversion runs in this program: the matrix checks the conversion, not the process around it.
TEST_P(AcmTargetTest, EveryOfferedCombinationMakesAValidFile) {
    const Target& target = GetParam();
    CTestWorkspace work;
    const double seconds = 0.2;
    ASSERT_TRUE(work.MakeTone("tone.wav", seconds, 44100, 2));
    // As the executable sets it up for a conversion.
    av::SetLibraryLog(false);

    const std::vector<Combination> jobs = OfferedCombinations(target);
    std::atomic<size_t> next{0};
    std::atomic<size_t> completed{0};
    std::mutex mutex;
    std::vector<std::string> failures;
    auto worker = [&]() {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const std::string problem = CheckCombination(target, jobs[i], RunInProcess, work,
                                                         work.Path("tone.wav"), seconds);
            ++completed;
            if (!problem.empty()) {
                std::lock_guard<std::mutex> lock(mutex);
                failures.push_back(problem);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back(worker);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::string& failure : failures) {
        ADD_FAILURE() << failure;
    }
    EXPECT_EQ(jobs.size(), completed.load());
}

// The executable itself, as the engine starts it, meets the same checks, on two combinations:
// the first of the matrix and the highest bit rate at the lowest sample rate. For every target
// the encoder takes one of them as asked and changes the other, with its warning line.
TEST_P(AcmTargetTest, TheExecutableMakesAValidFileAsTheMatrixDoes) {
    const Target& target = GetParam();
    CTestWorkspace work;
    const double seconds = 0.2;
    ASSERT_TRUE(work.MakeTone("tone.wav", seconds, 44100, 2));
    const EncoderRun executable = [](const std::vector<std::string>& argv, std::string& log) {
        return CPipedChild::Run(argv, log);
    };
    const std::vector<Combination> jobs = OfferedCombinations(target);
    const Combination pair[] = {jobs.front(), jobs[target.bitRates.size() * 2 - 1]};
    bool warned[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ("", CheckCombination(target, pair[i], executable, work, work.Path("tone.wav"),
                                       seconds, &warned[i]));
    }
    EXPECT_NE(warned[0], warned[1]);
}

// Longer noise, where the encoders' rate control has room to work: the file's bit rate is
// near the one asked for.
TEST_P(AcmTargetTest, BitRateIsNearTheRequest) {
    const Target& target = GetParam();
    CTestWorkspace work;
    ASSERT_TRUE(CTestWorkspace::Ffmpeg(
        {"-f", "lavfi", "-i", "anoisesrc=color=pink:duration=4:sample_rate=44100:amplitude=0.3",
         "-ac", "2", work.Path("noise.wav")}));
    for (int kbit : {64, 128}) {
        const std::string output = work.Path("out" + std::string(target.extension));
        std::string log;
        ASSERT_EQ(0, CPipedChild::Run(
                         EngineCommand(work.Path("noise.wav"), target.codec, output, kbit), log))
            << log;
        CMediaReport report;
        std::string error;
        ASSERT_TRUE(report.Read(output, error)) << error;
        const double seconds = static_cast<double>(report.m_decodedSamples) / report.m_sampleRate;
        const double actual = CTestWorkspace::FileSize(output) * 8.0 / seconds / 1000.0;
        EXPECT_NEAR(kbit, actual, kbit * 0.15) << target.codec;
    }
}

// The source's tags are copied; -author, -album, -copyright and -comment replace them.
TEST_P(AcmTargetTest, CopiesTagsAndTakesTheCommandLinesTags) {
    const Target& target = GetParam();
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone(
        "tagged.flac", 0.5, 44100, 2,
        {"-metadata", "title=Sea Song", "-metadata", "artist=Ann", "-metadata", "album=Blue"}));
    const std::string output = work.Path("out" + std::string(target.extension));
    std::string log;
    ASSERT_EQ(0,
              CPipedChild::Run(EngineCommand(work.Path("tagged.flac"), target.codec, output), log))
        << log;
    CMediaReport kept;
    std::string error;
    ASSERT_TRUE(kept.Read(output, error)) << error;
    EXPECT_EQ("Sea Song", kept.m_tags["title"]);
    EXPECT_EQ("Ann", kept.m_tags["artist"]);
    EXPECT_EQ("Blue", kept.m_tags["album"]);

    ASSERT_EQ(0, CPipedChild::Run(
                     EngineCommand(work.Path("tagged.flac"), target.codec, output, 128, 2, 44100,
                                   {"-author", "Bob Smith", "-album", "Red", "-copyright",
                                    "(c) 2024 Qel", "-comment", "made by a test"}),
                     log))
        << log;
    CMediaReport replaced;
    ASSERT_TRUE(replaced.Read(output, error)) << error;
    EXPECT_EQ("Sea Song", replaced.m_tags["title"]);
    EXPECT_EQ("Bob Smith", replaced.m_tags["artist"]);
    EXPECT_EQ("Red", replaced.m_tags["album"]);
    EXPECT_EQ("(c) 2024 Qel", replaced.m_tags["copyright"]);
    EXPECT_EQ("made by a test", replaced.m_tags["comment"]);
}

INSTANTIATE_TEST_SUITE_P(Targets, AcmTargetTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             return std::string(info.param.codec);
                         });

// "-ss" and "-t" cut to the sample: the decoded length is the asked length.
TEST(AcmConversionTest, CutsTheAskedRange) {
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("tone.wav", 4.0));
    const struct {
        std::vector<std::string> range;
        double seconds;
    } cases[] = {
        {{"-ss", "00:00:01", "-t", "2"}, 2.0},
        {{"-ss", "00:00:00", "-t", "3"}, 3.0},
        {{"-ss", "00:00:03"}, 1.0},
        {{"-t", "1"}, 1.0},
        {{"-ss", "00:00:02", "-t", "215"}, 2.0},
        {{"-ss", "00:00:01", "-t", "9223372036854"}, 3.0}, // start + length overflows
    };
    for (const auto& c : cases) {
        const std::string output = work.Path("cut.m4a");
        std::string log;
        ASSERT_EQ(0, CPipedChild::Run(EngineCommand(work.Path("tone.wav"), "mpeg4aac", output, 128,
                                                    2, 44100, c.range),
                                      log))
            << log;
        CMediaReport report;
        std::string error;
        ASSERT_TRUE(report.Read(output, error)) << error;
        EXPECT_NEAR(c.seconds * 44100, report.m_decodedSamples, 1024) << c.range[1];
        EXPECT_NEAR(c.seconds, report.m_duration, 0.03) << c.range[1];
    }
}

// The offset (in samples) at which part best matches whole around whole[at]: part[from..from+n)
// is compared with whole[at+from+lag..) for every lag within reach.
long BestLag(const std::vector<float>& whole, const std::vector<float>& part, long at, long from,
             long n, long reach) {
    long best = 0;
    double bestScore = -1.0;
    for (long lag = -reach; lag <= reach; ++lag) {
        const long start = at + from + lag;
        if (start < 0 || start + n > static_cast<long>(whole.size())) {
            continue;
        }
        double dot = 0.0;
        double energy = 1e-12;
        for (long i = 0; i < n; ++i) {
            dot += static_cast<double>(part[from + i]) * whole[start + i];
            energy += static_cast<double>(whole[start + i]) * whole[start + i];
        }
        const double score = dot / std::sqrt(energy);
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

// A clip holds what the whole conversion holds from its start to its end, whatever the source:
// also from a WMA source, whose timestamps are whole milliseconds and whose decoded audio does not
// begin at the first packet's timestamp. Noise makes any misplacement show.
TEST(AcmConversionTest, ClipHoldsTheSamplesOfTheWholeConversionFromEveryFormat) {
    CTestWorkspace work;
    const int rate = 44100;
    ASSERT_TRUE(CTestWorkspace::Ffmpeg(
        {"-f", "lavfi", "-i",
         "anoisesrc=color=pink:seed=7:duration=8:sample_rate=44100:amplitude=0.4", "-ac", "2",
         work.Path("noise.wav")}));
    const struct {
        const char* name;
        std::vector<std::string> codec;
    } sources[] = {
        {"noise.wav", {}},
        {"noise.wma", {"-c:a", "wmav2", "-b:a", "128k"}},
        {"noise22k.wma", {"-c:a", "wmav2", "-b:a", "64k", "-ar", "22050"}},
        {"noise.mka", {"-c:a", "ac3", "-b:a", "320k"}},
    };
    const double length = 2.0;
    const double starts[] = {0.05, 1.1, 2.37, 4.5};
    const long tolerance = rate * 2 / 1000; // 2 ms
    for (const auto& source : sources) {
        const std::string input = work.Path(source.name);
        if (!source.codec.empty()) {
            std::vector<std::string> args = {"-i", work.Path("noise.wav")};
            args.insert(args.end(), source.codec.begin(), source.codec.end());
            args.push_back(input);
            ASSERT_TRUE(CTestWorkspace::Ffmpeg(args)) << source.name;
        }
        const std::string whole = work.Path("whole.mp3");
        std::string log;
        ASSERT_EQ(0, CPipedChild::Run(EngineCommand(input, "mp3", whole, 320), log)) << log;
        CMediaReport full;
        std::string error;
        ASSERT_TRUE(full.Read(whole, error, true)) << error;
        for (double start : starts) {
            const std::string what = std::string(source.name) + " from " + std::to_string(start);
            const std::string output = work.Path("clip.mp3");
            ASSERT_EQ(0, CPipedChild::Run(EngineCommand(input, "mp3", output, 320, 2, rate,
                                                        {"-ss", std::to_string(start), "-t",
                                                         std::to_string(length)}),
                                          log))
                << what << "\n"
                << log;
            CMediaReport clip;
            ASSERT_TRUE(clip.Read(output, error, true)) << error;
            const long size = static_cast<long>(clip.m_samples.size());
            EXPECT_NEAR(length * rate, size, tolerance) << what;
            const long at = std::lround(start * rate);
            const long window = 4096;
            ASSERT_GT(size, 2 * window + 2048) << what;
            const long reach = rate / 8; // 125 ms either way
            const long startLag = BestLag(full.m_samples, clip.m_samples, at, 1024, window, reach);
            const long endLag =
                BestLag(full.m_samples, clip.m_samples, at, size - window - 1024, window, reach);
            EXPECT_LE(std::labs(startLag), tolerance) << what << ": starts off by " << startLag;
            EXPECT_LE(std::labs(endLag), tolerance) << what << ": ends off by " << endLag;
            std::printf("[ %s: clip off by %ld samples at its start, %ld at its end ]\n",
                        what.c_str(), startLag, endLag + size - std::lround(length * rate));
        }
    }
}

// "-vol" scales linearly: 256 keeps the level, 512 doubles it, 0 is silence.
TEST(AcmConversionTest, AppliesTheVolume) {
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("tone.wav", 1.0));
    double peaks[3] = {};
    const int volumes[3] = {256, 512, 0};
    for (int i = 0; i < 3; ++i) {
        const std::string output = work.Path("vol" + std::to_string(i) + ".mp3");
        std::string log;
        ASSERT_EQ(0, CPipedChild::Run(EngineCommand(work.Path("tone.wav"), "mp3", output, 128, 2,
                                                    44100, {"-vol", std::to_string(volumes[i])}),
                                      log))
            << log;
        CMediaReport report;
        std::string error;
        ASSERT_TRUE(report.Read(output, error)) << error;
        peaks[i] = report.m_peak;
    }
    CMediaReport source;
    std::string error;
    ASSERT_TRUE(source.Read(work.Path("tone.wav"), error)) << error;
    EXPECT_NEAR(source.m_peak, peaks[0], source.m_peak * 0.1);
    EXPECT_NEAR(2.0, peaks[1] / peaks[0], 0.15);
    EXPECT_LT(peaks[2], 0.001);
}

// The WMA encoder refuses some very loud audio at low bit rates ("bitrate too low"); the encoder
// then takes the nearest rate that works, with one warning, instead of failing the file.
TEST(AcmConversionTest, LoudAudioThatWmaRefusesAtALowRateStillConverts) {
    CTestWorkspace work;
    ASSERT_TRUE(
        CTestWorkspace::Ffmpeg({"-f", "lavfi", "-i", "anoisesrc=color=white:amplitude=1:duration=2",
                                "-ac", "2", "-ar", "44100", work.Path("noise.wav")}));
    const std::string output = work.Path("noise.wma");
    std::string log;
    ASSERT_EQ(0, CPipedChild::Run(EngineCommand(work.Path("noise.wav"), "wmav2", output, 32, 2,
                                                44100, {"-vol", "768"}),
                                  log))
        << log;
    EXPECT_EQ(1, CountOf(log, "Warning: wmav2 cannot encode this audio at 32 kbit/s; using "))
        << log;
    CMediaReport report;
    std::string error;
    ASSERT_TRUE(report.Read(output, error)) << error;
    EXPECT_NEAR(2.0, report.m_duration, 0.1);
}

// Samples no decoder makes (NaN, infinities, values far beyond full scale) and a volume that
// drives the audio past full scale reach no encoder: each target converts such a file, within a
// bounded time, to finite audio that keeps the tone around the damaged samples.
TEST(AcmConversionTest, NonFiniteAndHugeSamplesConvertToFiniteAudio) {
    CTestWorkspace work;
    const int rate = 44100;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto tone = [&](float amplitude, std::vector<std::pair<size_t, float>> damage,
                    size_t run = 300) {
        std::vector<float> samples(static_cast<size_t>(rate) * 2);
        for (size_t i = 0; i < samples.size() / 2; ++i) {
            const float value = amplitude * static_cast<float>(std::sin(2 * M_PI * 440 * i / rate));
            samples[2 * i] = samples[2 * i + 1] = value;
        }
        for (const auto& [at, value] : damage) {
            for (size_t i = at; i < at + run; ++i) { // a run in the left channel, one in both
                samples[2 * i] = value;
            }
            samples[2 * (at + 5000) + 1] = value;
        }
        return samples;
    };
    const struct {
        const char* name;
        std::vector<float> samples;
        int volume;
    } sources[] = {
        {"nan.wav", tone(0.5f, {{0, nan}, {20000, nan}}), 256},
        {"inf.wav", tone(0.5f, {{100, inf}, {20000, -inf}}), 256},
        {"huge.wav", tone(0.5f, {{100, 1e10f}, {20000, -1e10f}}), 256},
        {"huge-single.wav", tone(0.5f, {{1000, 1e10f}, {20000, -1e10f}}, 1), 256},
        {"loud.wav", tone(0.9f, {}), 768},
        {"nan-silenced.wav", tone(0.5f, {{20000, nan}, {30000, inf}}), 0},
    };
    const struct {
        const char* codec;
        const char* extension;
        int rate;
        int channels;
    } targets[] = {
        {"wmav2", ".wma", 44100, 2},    {"mp3", ".mp3", 44100, 2},    {"libfaac", ".aac", 44100, 2},
        {"mpeg4aac", ".m4a", 44100, 2}, {"libfaac", ".aac", 8000, 1}, {"mpeg4aac", ".m4a", 8000, 1},
        {"mp3", ".mp3", 8000, 1},
    };
    for (const auto& source : sources) {
        const std::string input = work.WriteFloatWav(source.name, rate, 2, source.samples);
        for (const auto& target : targets) {
            const std::string what = std::string(source.name) + " to " + target.codec + " at " +
                                     std::to_string(target.rate) + " Hz";
            const std::string output = work.Path("out" + std::string(target.extension));
            std::string log;
            const int code = CPipedChild::Run(
                EngineCommand(input, target.codec, output, 64, target.channels, target.rate,
                              {"-vol", std::to_string(source.volume)}),
                log, std::chrono::seconds(20));
            CMediaReport report;
            std::string error;
            if (code != 0 || !report.Read(output, error)) {
                ADD_FAILURE() << what << ": exit " << code << " (-1: hung or crashed) " << error
                              << "\n"
                              << log;
                continue;
            }
            EXPECT_EQ(0, report.m_nonFinite) << what;
            // Full scale, give or take the overshoot of a lossy coding of clipped audio (without
            // the clipping, the loud tone comes back above 2.5).
            EXPECT_LE(report.m_peak, 2.0) << what;
            if (source.volume > 0) {
                EXPECT_GT(report.m_peak, 0.3) << what; // the tone is still there
            } else {
                EXPECT_LT(report.m_peak, 0.001) << what;
            }
            // Encoder priming and padding (a raw AAC stream keeps both) lengthen it a little.
            EXPECT_NEAR(target.rate, report.m_decodedSamples, 2048 + target.rate / 50) << what;
            std::remove(output.c_str());
        }
    }
    EXPECT_EQ(std::size(sources), work.List().size()) << "a temporary file was left behind";
}

// Any layout, sample format and rate comes out as the asked channels and rate, with sound in
// every channel. The surround sources sound only in channels that a downmix must fold into the
// front pair (taking just the first two channels would give silence).
TEST(AcmConversionTest, ConvertsAnyLayoutFormatAndRate) {
    CTestWorkspace work;
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<int> outputChannels;
    } sources[] = {
        {"surround51.flac", {"-af", "pan=5.1|FC=c0"}, {1, 2}},
        {"surround71.wav", {"-af", "pan=7.1|BL=c0|BR=c0|SL=c0|SR=c0"}, {1, 2}},
        {"right-only.wav", {"-af", "pan=stereo|FL=0*c0|FR=c0"}, {1}},
        {"mono96k.wav", {"-ar", "96000", "-c:a", "pcm_s32le"}, {1, 2}},
        {"u8_11k.wav", {"-ar", "11025", "-c:a", "pcm_u8"}, {1, 2}},
        {"stereo.ogg", {"-ac", "2", "-c:a", "libvorbis"}, {1, 2}},
    };
    for (const auto& source : sources) {
        std::vector<std::string> args = {"-f", "lavfi", "-i",
                                         "sine=frequency=440:sample_rate=48000:duration=1"};
        args.insert(args.end(), source.args.begin(), source.args.end());
        args.push_back(work.Path(source.name));
        ASSERT_TRUE(CTestWorkspace::Ffmpeg(args)) << source.name;
        for (int channels : source.outputChannels) {
            const std::string output = work.Path("out.wma");
            std::string log;
            ASSERT_EQ(0, CPipedChild::Run(EngineCommand(work.Path(source.name), "wmav2", output,
                                                        128, channels, 32000),
                                          log))
                << source.name << "\n"
                << log;
            CMediaReport report;
            std::string error;
            ASSERT_TRUE(report.Read(output, error)) << error;
            EXPECT_EQ(channels, report.m_channels) << source.name;
            EXPECT_EQ(32000, report.m_sampleRate) << source.name;
            ASSERT_EQ(static_cast<size_t>(channels), report.m_channelPeaks.size()) << source.name;
            for (double peak : report.m_channelPeaks) {
                // Folding into one channel may only lower the level: a 1/8 tone gives at least
                // half that.
                EXPECT_GT(peak, 0.05) << source.name << " to " << channels << " channels";
            }
            EXPECT_NEAR(32000, report.m_decodedSamples, 4096) << source.name;
        }
    }
}

// The audio of a video file, directly and through each of the engine's input scripts.
TEST(AcmConversionTest, ConvertsTheAudioOfAVideoDirectlyAndThroughTheInputScript) {
    CTestWorkspace work;
    const std::string video = work.Path("My Clip (1).mp4");
    ASSERT_TRUE(CTestWorkspace::Ffmpeg(
        {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=2", "-f", "lavfi", "-i",
         "sine=frequency=440:duration=2", "-c:v", "mpeg4", "-c:a", "aac", "-shortest", video}));
    const std::string load = "LoadPlugin(\"DirectShowSource.dll\")";
    const struct {
        const char* scriptName; // empty: the video itself is the input
        std::string text;
    } inputs[] = {
        {"", ""},
        {"qel.avs", load + "\r\nDirectShowSource(\"" + video +
                        "\", fps=23.976, convertfps=true )\r\nreturn last"},
        {"qel.avs", load + "\r\nDirectShowSource(\"" + video +
                        "\", fps=23.976, convertfps=false )\r\nreturn last"},
        {"qel.avs", load + "\r\nDirectShowSource(\"" + video + "\")\r\nreturn last"},
        {"Script.AVS", load + "\nDirectShowSource(\"" + video + "\")\nreturn last\n"},
    };
    for (const auto& input : inputs) {
        const std::string path =
            *input.scriptName == '\0' ? video : work.WriteFile(input.scriptName, input.text);
        const std::string output = work.Path("clip.mp3");
        std::string log;
        ASSERT_EQ(0, CPipedChild::Run(EngineCommand(path, "mp3", output), log))
            << input.text << "\n"
            << log;
        CMediaReport report;
        std::string error;
        ASSERT_TRUE(report.Read(output, error)) << error;
        EXPECT_EQ("mp3", report.m_codec);
        EXPECT_FALSE(report.m_hasVideo);
        EXPECT_NEAR(2.0 * 44100, report.m_decodedSamples, 1152 + 1024) << input.text;
    }
}

// An M4A file has its index (the moov box) in front of the audio (mdat), where players that
// read it over a stream need it.
TEST(AcmConversionTest, M4aHasItsIndexInFront) {
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("tone.wav", 1.0));
    const std::string output = work.Path("out.m4a");
    std::string log;
    ASSERT_EQ(0, CPipedChild::Run(EngineCommand(work.Path("tone.wav"), "mpeg4aac", output), log))
        << log;
    std::ifstream in(output, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> boxes;
    for (size_t pos = 0; pos + 8 <= bytes.size();) {
        const auto byte = [&](size_t i) { return static_cast<uint32_t>(uint8_t(bytes[pos + i])); };
        const uint32_t size = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        boxes.push_back(bytes.substr(pos + 4, 4));
        if (size < 8) {
            break;
        }
        pos += size;
    }
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(boxes.end(), moov);
    ASSERT_NE(boxes.end(), mdat);
    EXPECT_LT(moov, mdat);
}

// A file cut short of the length its header gives is refused: what could be read never takes
// the place of an older output, which stays whole. "-y" replaces an older output, also one whose
// name is as long as a file name may be (the temporary name must still fit).
TEST(AcmConversionTest, RefusesATruncatedFileAndReplacesAnOlderOutputOnlyWithAWholeOne) {
    CTestWorkspace work;
    ASSERT_TRUE(work.MakeTone("whole.mp3", 4.0, 44100, 2, {"-c:a", "libmp3lame"}));
    const std::string truncated = work.Path("half.mp3");
    {
        std::ifstream in(work.Path("whole.mp3"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        work.WriteFile("half.mp3", bytes.substr(0, bytes.size() / 2));
    }
    const std::string output = work.WriteFile(std::string(251, 'o') + ".m4a", "an older file");
    std::string log;
    EXPECT_NE(0, CPipedChild::Run(EngineCommand(truncated, "mpeg4aac", output), log)) << log;
    EXPECT_NE(std::string::npos, log.find("the input ends early")) << log;
    EXPECT_EQ(3u, work.List().size()); // whole.mp3, half.mp3 and the output: no temporary file
    {
        std::ifstream in(output, std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ("an older file", kept);
    }

    ASSERT_EQ(0, CPipedChild::Run(EngineCommand(work.Path("whole.mp3"), "mpeg4aac", output), log))
        << log;
    EXPECT_EQ(3u, work.List().size());
    CMediaReport report;
    std::string error;
    ASSERT_TRUE(report.Read(output, error)) << error;
    EXPECT_GT(report.m_decodedSamples, 3.9 * 44100);
    EXPECT_LT(report.m_decodedSamples, 4.1 * 44100);
}

} // namespace

// The three counts of the gapless tag ("iTunSMPB"): priming, padding and the source's samples;
// false when the tag is missing or unreadable.
bool ReadGaplessTag(const CMediaReport& report, long long& priming, long long& padding,
                    long long& samples) {
    const auto tag = report.m_tags.find("itunsmpb");
    return tag != report.m_tags.end() && std::sscanf(tag->second.c_str(), " %*x %llx %llx %llx",
                                                     &priming, &padding, &samples) == 3;
}

// Gapless playback: an M4A output records its exact length (the edit list hides the encoder's
// priming and the last frame's padding) and carries the gapless tag players read; an MP3 output
// decodes to the exact length. Odd lengths leave a part of a frame at the end; clips too.
TEST(AcmConversionTest, OutputsRecordTheSourcesExactLengthForGaplessPlayback) {
    CTestWorkspace work;
    const std::vector<std::string> clip = {"-ss", "00:00:00.25", "-t", "0.7777"};
    const struct {
        double seconds;
        int rate;
        bool clipped;
    } cases[] = {
        {1.2345, 44100, false}, {3.0007, 44100, false}, {1.2345, 48000, false},
        {3.0007, 48000, false}, {1.2345, 44100, true},  {3.0007, 48000, true},
    };
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.seconds) + " s at " + std::to_string(c.rate) +
                                  (c.clipped ? " Hz, clipped" : " Hz");
        ASSERT_TRUE(work.MakeTone("tone.wav", c.seconds, c.rate)) << label;
        CMediaReport source;
        std::string error;
        ASSERT_TRUE(source.Read(work.Path("tone.wav"), error)) << error;
        long long expected = source.m_decodedSamples;
        if (c.clipped) {
            expected = std::llround(0.7777 * c.rate); // the clip ends before the source does
        }
        for (const char* codec : {"mpeg4aac", "mp3"}) {
            const bool m4a = std::string(codec) == "mpeg4aac";
            const std::string output = work.Path(m4a ? "out.m4a" : "out.mp3");
            std::string log;
            ASSERT_EQ(0, CPipedChild::Run(
                             EngineCommand(work.Path("tone.wav"), codec, output, 128, 2, c.rate,
                                           c.clipped ? clip : std::vector<std::string>{}),
                             log))
                << log;
            CMediaReport report;
            ASSERT_TRUE(report.Read(output, error)) << error;
            if (!m4a) {
                EXPECT_EQ(expected, report.m_decodedSamples) << label << ", mp3";
                continue;
            }
            // The length a player that reads the edit list plays, to the sample.
            EXPECT_NEAR(expected, report.m_recordedSamples, 1) << label << ", m4a";
            long long priming = -1, padding = -1, samples = -1;
            ASSERT_TRUE(ReadGaplessTag(report, priming, padding, samples)) << label;
            EXPECT_EQ(report.m_recordedSamples, samples) << label;
            EXPECT_EQ(1024, priming) << label;
            // The decoder skips the priming by itself; what it gives beyond the source is the
            // padding, which is less than one frame.
            EXPECT_EQ(samples + padding, report.m_decodedSamples) << label;
            EXPECT_LT(padding, 1024) << label;
            EXPECT_GE(padding, 0) << label;
        }
    }
}

// The source's cover picture travels along, byte for byte, into MP3 (ID3 picture) and M4A
// (cover atom); AAC in ADTS and WMA cannot hold one. A video's pictures are no cover.
TEST(AcmConversionTest, KeepsTheCoverPictureWhereTheContainerHoldsOne) {
    CTestWorkspace work;
    ASSERT_TRUE(CTestWorkspace::Ffmpeg(
        {"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", work.Path("cover.png")}));
    ASSERT_TRUE(CTestWorkspace::Ffmpeg(
        {"-f", "lavfi", "-i", "testsrc=size=80x60", "-frames:v", "1", work.Path("cover.jpg")}));
    ASSERT_TRUE(work.MakeTone("tone.wav", 1.5));
    ASSERT_TRUE(
        CTestWorkspace::Ffmpeg({"-i", work.Path("tone.wav"), "-i", work.Path("cover.png"), "-map",
                                "0", "-map", "1", "-c:a", "libmp3lame", "-c:v", "copy",
                                "-disposition:v", "attached_pic", work.Path("png cover.mp3")}));
    ASSERT_TRUE(
        CTestWorkspace::Ffmpeg({"-i", work.Path("tone.wav"), "-i", work.Path("cover.jpg"), "-map",
                                "0", "-map", "1", "-c:a", "flac", "-c:v", "copy", "-disposition:v",
                                "attached_pic", work.Path("jpeg cover.flac")}));
    ASSERT_TRUE(
        CTestWorkspace::Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1.5",
                                "-f", "lavfi", "-i", "sine=frequency=440:duration=1.5", "-c:v",
                                "mjpeg", "-c:a", "aac", "-shortest", work.Path("video.mov")}));
    const struct {
        const char* source;
        const char* codec;
        const char* extension;
        bool keeps;
    } cases[] = {
        {"png cover.mp3", "mp3", ".mp3", true},      {"png cover.mp3", "mpeg4aac", ".m4a", true},
        {"jpeg cover.flac", "mp3", ".mp3", true},    {"jpeg cover.flac", "mpeg4aac", ".m4a", true},
        {"jpeg cover.flac", "wmav2", ".wma", false}, {"jpeg cover.flac", "libfaac", ".aac", false},
        {"video.mov", "mp3", ".mp3", false},         {"video.mov", "mpeg4aac", ".m4a", false},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.source) + " to " + c.codec;
        CMediaReport source;
        std::string error;
        ASSERT_TRUE(source.Read(work.Path(c.source), error)) << error;
        ASSERT_EQ(std::string(c.source) == "video.mov", source.m_cover.empty()) << label;
        const std::string output = work.Path(std::string("out") + c.extension);
        std::string log;
        ASSERT_EQ(0, CPipedChild::Run(EngineCommand(work.Path(c.source), c.codec, output), log))
            << label << "\n"
            << log;
        CMediaReport report;
        ASSERT_TRUE(report.Read(output, error)) << error;
        EXPECT_NEAR(1.5 * 44100, report.m_decodedSamples, 2048) << label; // ADTS keeps priming
        if (c.keeps) {
            EXPECT_EQ(source.m_coverCodec, report.m_coverCodec) << label;
            EXPECT_TRUE(report.m_cover == source.m_cover) << label;
        } else {
            EXPECT_TRUE(report.m_cover.empty()) << label;
            EXPECT_FALSE(report.m_hasVideo) << label;
        }
    }
}
