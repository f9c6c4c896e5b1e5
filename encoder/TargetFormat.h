// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// One output format of the encoder: the "-acodec" name, the FFmpeg encoder and muxer behind
/// it, and the settings that encoder accepts.
class CTargetFormat {
public:
    /// Encoder settings: sample rate in Hz, bit rate in bit/s, channel count.
    struct Settings {
        int m_sampleRate = 0;
        int64_t m_bitRate = 0;
        int m_channels = 0;
    };

    /// Looks up a "-acodec" name (wmav2, mp3, libfaac, mpeg4aac); false for any other.
    static bool FromCodecName(const std::string& name, CTargetFormat& target);

    /// A bit rate in bit/s as text, such as "32 kbit/s".
    static std::string Kbit(int64_t bitRate);

    const std::string& CodecName() const { return m_codecName; }
    const std::string& EncoderName() const { return m_encoderName; }
    const std::string& MuxerName() const { return m_muxerName; }
    const std::string& Extension() const { return m_extension; }

    /// The settings nearest to wanted that the encoder accepts. When any value had to change,
    /// warning receives one line saying what was used instead; otherwise it is emptied.
    Settings Fit(const Settings& wanted, std::string& warning) const;

private:
    std::string m_codecName;
    std::string m_encoderName;
    std::string m_muxerName;
    std::string m_extension;
};
