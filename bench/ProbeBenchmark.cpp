// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// How long the first probe stage takes for local files: it runs on the window thread for every
// file the user adds, so it must stay within a few milliseconds for audio.
#include "MediaProbe.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string s_folder;

std::string Fixture(const char* name, const char* lavfiArgs) {
    std::string path = s_folder + "/" + name;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " +
                              std::string(lavfiArgs) + " '" + path + "'";
        if (std::system(command.c_str()) != 0) {
            std::abort();
        }
    }
    return path;
}

void Probe(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        double length = 0;
        int32_t video = 0, audio = 0, width = 0, height = 0;
        int result = ProbeMediaStreams(path.c_str(), &length, &video, &audio, &width, &height);
        benchmark::DoNotOptimize(result);
        if (result != 0 || length <= 0) {
            state.SkipWithError("probe failed");
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/qel-bench-XXXXXX";
    s_folder = mkdtemp(pattern);
    const std::string mp3 = Fixture("song.mp3", "-f lavfi -i sine=duration=240 -ac 2 -c:a "
                                                "libmp3lame -b:a 192k");
    const std::string wav = Fixture("song.wav", "-f lavfi -i sine=duration=240 -ac 2");
    const std::string m4a = Fixture("song.m4a", "-f lavfi -i sine=duration=240 -ac 2 -c:a aac");
    // Containers whose length can only be guessed from the bit rate: the probe measures them by
    // reading every packet.
    const std::string vbr = Fixture("song-vbr.mp3", "-f lavfi -i sine=duration=240 -ac 2 -c:a "
                                                    "libmp3lame -q:a 2 -write_xing 0");
    const std::string adts = Fixture("song.aac", "-f lavfi -i sine=duration=240 -ac 2 -c:a aac "
                                                 "-f adts");
    const std::string mp4 = Fixture("clip.mp4", "-f lavfi -i testsrc=size=640x360:rate=25:"
                                                "duration=30 -f lavfi -i sine=duration=30 "
                                                "-c:v mpeg4 -c:a aac -shortest");
    benchmark::RegisterBenchmark("Probe/mp3_4min", Probe, mp3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Probe/wav_4min", Probe, wav)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Probe/m4a_4min", Probe, m4a)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Probe/mp3_vbr_without_xing_4min", Probe, vbr)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Probe/aac_adts_4min", Probe, adts)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Probe/mp4_video_30s", Probe, mp4)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removed without a shell, so that no character of the folder's name is read as a command.
    std::error_code error;
    std::filesystem::remove_all(s_folder, error);
    return 0;
}
