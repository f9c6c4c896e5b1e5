// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/// What libavformat and libavcodec find in a media file: the first audio stream's codec,
/// rate, channels and bit rate, the container's tags, and, after decoding the whole stream,
/// its sample count and peak level.
class CMediaReport {
public:
    /// Opens and decodes the file; false with a message when it cannot be read. With
    /// keepSamples, m_samples holds the decoded first channel.
    bool Read(const std::string& path, std::string& error, bool keepSamples = false);

    std::string m_container; // demuxer name
    std::string m_codec;     // codec name of the first audio stream
    int m_sampleRate = 0;
    int m_channels = 0;
    int64_t m_bitRate = 0;   // the stream's, else the container's
    double m_duration = 0.0; // the container's length in seconds
    int64_t m_decodedSamples = 0;
    double m_peak = 0.0;                // largest absolute sample, 1.0 = full scale
    std::vector<double> m_channelPeaks; // the same for each channel
    int64_t m_nonFinite = 0;            // decoded samples that are NaN or infinite
    std::vector<float> m_samples;       // the first channel, when asked for
    bool m_hasVideo = false;
    int64_t m_recordedSamples = -1; // the audio stream's own length in samples, -1 unknown
    std::string m_coverCodec;       // the attached picture's codec, empty without one
    std::string m_cover;            // and its bytes
    std::map<std::string, std::string> m_tags; // container and stream tags, lower-case keys
};
