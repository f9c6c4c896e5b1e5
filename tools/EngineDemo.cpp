// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// Until the main window exists, the program demonstrates the engine: it writes a short tone,
// measures it and converts it to MP3 with the encoder in the application folder, printing the
// progress and where the file went.
//   qel-audio-converter [output folder]     (default: ./qel-output)
#include "AppFolder.h"
#include "CEncoderCntl.h"
#include "ChildProcess.h"
#include "ConvertRequest.h"
#include "EncoderSetup.h"
#include "InputScript.h"
#include "SystemLogOutlet.h"
#include "TargetCodes.h"
#include "TraceFileOutlet.h"
#include "TraceLog.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes a 16-bit stereo PCM WAV file with a sine tone.
bool WriteTone(const std::string& path, int seconds, int rate, double frequency) {
    // For the demo's 5 seconds at 44100 Hz: 220500 frames and 882000 data bytes.
    const uint16_t channels = 2;
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    const uint32_t dataBytes = frames * channels * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size counts everything after its own field, 36 header bytes plus the data (882036
    // here); the fmt chunk is 16 bytes with format 1, plain PCM, 176400 bytes a second and 4 bytes
    // a frame.
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(channels);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * channels * 2);
    u16(channels * 2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        // Half amplitude, so samples peak near 16383; both channels get the same value.
        double value = 0.5 * std::sin(2.0 * M_PI * frequency * i / rate);
        samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(value * 32767);
    }
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(int16_t)));
    // False when the file could not be opened or any write failed.
    return static_cast<bool>(out);
}

void ShowProgress(int percent, void*) {
    // The carriage return rewrites the same line on each call, so main prints a newline once the
    // conversion ends.
    std::printf("\rEncoding %d percent complete..", percent);
    std::fflush(stdout);
}

template <size_t N> void CopyText(char (&field)[N], const std::string& text) {
    // Truncates to N - 1 characters and always ends the field with a null, so a long path cannot
    // overrun the fixed-size field.
    std::snprintf(field, N, "%s", text.c_str());
}

} // namespace

int main(int argc, char** argv) {
    // The engine writes the quit key to encoders that may have just exited.
    IgnoreBrokenPipes();
    namespace fs = std::filesystem;
    fs::path folder = fs::absolute(argc > 1 ? argv[1] : "qel-output");
    std::error_code error;
    // Nothing is thrown here; a folder that could not be made shows up as WriteTone failing.
    fs::create_directories(folder, error);
    const std::string source = (folder / "tone.wav").string();
    if (!WriteTone(source, 5, 44100, 440.0)) {
        std::fprintf(stderr, "cannot write %s\n", source.c_str());
        return 1;
    }

    OpenTrace();
    TraceFileOutlet trace;
    SystemLogOutlet eventLog;
    CEncoderCntl encoder({trace, eventLog});
    EncoderSetup setup{};
    setup.bScriptEnabled = 1;
    setup.pfnProgress = ShowProgress;
    CopyText(setup.szAppDir, GetAppFolder());
    // Anything but 1 means the encoder could not be set up, and the demo ends before any
    // conversion.
    if (encoder.bCreate(&setup) != 1) {
        std::fprintf(stderr, "cannot create the encoder\n");
        return 1;
    }

    ConvertRequest request{};
    // Measuring fills the zeroed request, among others its duration; the fields set below then
    // override what the conversion needs.
    if (encoder.bGetMediaFileContent(source.c_str(), &request) != 1) {
        std::fprintf(stderr, "%s cannot be measured (is %s%s there?)\n", source.c_str(),
                     GetAppFolder().c_str(), "acm.exe");
        encoder.bRelease();
        return 1;
    }
    // Truncated to whole seconds; it also gives the end time below, e.g. 5 becomes 00:00:05.
    int seconds = static_cast<int>(request.dDuration);
    std::printf("%s: %d seconds\n", source.c_str(), seconds - 1);

    CopyText(request.szSourceFile, source);
    CopyText(request.szOutputFile, (folder / "tone").string());
    CopyText(request.szScriptFile, GetAppFolder() + kScriptFileName);
    request.dBitrate = 128;
    request.dSampleRate = 44100;
    request.nChannels = 2;
    request.nVolume = 256;
    request.nTargetType = TargetCodeFromCaption("To MP3");
    request.bHasVideo = 0;
    std::strcpy(request.szStartTime, "00:00:00");
    std::snprintf(request.szEndTime, sizeof request.szEndTime, "%02d:%02d:%02d", seconds / 3600,
                  (seconds % 3600) / 60, seconds % 60);

    // The result is only checked after the encoder is released and the trace closed, so the trace
    // file is complete on either outcome.
    int result = encoder.bDoConvert(&request);
    std::printf("\n");
    encoder.bRelease();
    CloseTrace();
    std::error_code sizeError;
    // A missing or empty output counts as failure even when bDoConvert returned 1.
    auto size = fs::file_size(request.szOutputFile, sizeError);
    if (result != 1 || sizeError || size == 0) {
        std::fprintf(stderr, "Convert fail! Please send the trace file \"%s%s\"\n",
                     GetAppFolder().c_str(), kTraceFileName);
        return 1;
    }
    std::printf("Converted: %s (%ju bytes)\n", request.szOutputFile, static_cast<uintmax_t>(size));
    return 0;
}
