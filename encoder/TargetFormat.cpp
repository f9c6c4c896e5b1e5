// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "TargetFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Sample rates of MPEG audio layer 3: MPEG-1, MPEG-2 and MPEG-2.5, the same for AAC's
// common rates.
const std::vector<int> kMpegRates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

// Bit rates (kbit/s) a layer 3 frame can carry, by MPEG version.
const std::vector<int> kMpeg1BitRates = {32,  40,  48,  56,  64,  80,  96,
                                         112, 128, 160, 192, 224, 256, 320};
const std::vector<int> kMpeg2BitRates = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
const std::vector<int> kMpeg25BitRates = {8, 16, 24, 32, 40, 48, 56, 64};

// The AAC encoder cannot spend more than 6144 bits per channel on a frame of 1024 samples.
constexpr int64_t kAacMaxBitsPerChannelFrame = 6144;
constexpr int64_t kAacFrameSamples = 1024;

// FFmpeg's WMA encoder refuses bit rates below 24 kbit/s and rates above 48 kHz.
constexpr int64_t kWmaMinBitRate = 24000;
constexpr int kWmaMaxSampleRate = 48000;

template <typename T> T Nearest(const std::vector<T>& values, T wanted) {
    return *std::min_element(values.begin(), values.end(), [wanted](T a, T b) {
        return std::llabs(static_cast<long long>(a) - wanted) <
               std::llabs(static_cast<long long>(b) - wanted);
    });
}

// What each codec name of the command line writes: encoder, muxer, file extension.
struct Known {
    const char* codec;
    const char* encoder;
    const char* muxer;
    const char* extension;
};

const Known kKnown[] = {
    {"wmav2", "wmav2", "asf", ".wma"},
    {"mp3", "libmp3lame", "mp3", ".mp3"},
    {"libfaac", "aac", "adts", ".aac"},
    {"mpeg4aac", "aac", "ipod", ".m4a"},
};

} // namespace

std::string CTargetFormat::Kbit(int64_t bitRate) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g kbit/s", static_cast<double>(bitRate) / 1000.0);
    return text;
}

bool CTargetFormat::FromCodecName(const std::string& name, CTargetFormat& target) {
    target.m_codecName = name;
    for (const Known& known : kKnown) {
        if (name == known.codec) {
            target.m_encoderName = known.encoder;
            target.m_muxerName = known.muxer;
            target.m_extension = known.extension;
            return true;
        }
    }
    return false;
}

CTargetFormat::Settings CTargetFormat::Fit(const Settings& wanted, std::string& warning) const {
    Settings used = wanted;
    if (m_encoderName == "libmp3lame") {
        used.m_sampleRate = Nearest(kMpegRates, wanted.m_sampleRate);
        const std::vector<int>& rates = used.m_sampleRate >= 32000   ? kMpeg1BitRates
                                        : used.m_sampleRate >= 16000 ? kMpeg2BitRates
                                                                     : kMpeg25BitRates;
        used.m_bitRate = 1000LL * Nearest(rates, static_cast<int>((wanted.m_bitRate + 500) / 1000));
    } else if (m_encoderName == "aac") {
        used.m_sampleRate = Nearest(kMpegRates, wanted.m_sampleRate);
        const int64_t maximum =
            kAacMaxBitsPerChannelFrame * used.m_channels * used.m_sampleRate / kAacFrameSamples;
        used.m_bitRate = std::min(wanted.m_bitRate, maximum);
    } else if (m_encoderName == "wmav2") {
        used.m_sampleRate = std::min(wanted.m_sampleRate, kWmaMaxSampleRate);
        used.m_bitRate = std::max(wanted.m_bitRate, kWmaMinBitRate);
    }

    warning.clear();
    if (used.m_sampleRate != wanted.m_sampleRate || used.m_bitRate != wanted.m_bitRate) {
        warning = "Warning: " + m_codecName + " cannot encode " + Kbit(wanted.m_bitRate) + " at " +
                  std::to_string(wanted.m_sampleRate) + " Hz with " +
                  std::to_string(wanted.m_channels) +
                  (wanted.m_channels == 1 ? " channel" : " channels") + "; using " +
                  Kbit(used.m_bitRate) + " at " + std::to_string(used.m_sampleRate) + " Hz";
    }
    return used;
}
