// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// The encoder's command line: the access token, then either "-info" and a path, or the
/// conversion options the engine sends ("-i", "-ab", "-ac", "-ar", tags, "-vol", "-ss", "-t",
/// "-vn", "-acodec", "-y") and the output path.
class CAcmOptions {
public:
    static constexpr const char* kAccessToken = "hhs-zhuw-xqcfyibrgrqtmv";

    /// The environment variable in which the engine names its own process id, so that an
    /// encoder whose engine died before the encoder could ask to follow it ends at once.
    static constexpr const char* kParentPidVariable = "QEL_ENCODER_PARENT_PID";

    /// After the access token, alone: serve conversion requests read from stdin.
    static constexpr const char* kServeOption = "--serve";

    /// Exit code for a command line that cannot be used.
    static constexpr int kUsageExitCode = 2;

    enum class Mode { Convert, Info };

    /// Parses the arguments after the program name. Returns false with a message for a
    /// command line that cannot be used; every such case exits with kUsageExitCode.
    bool Parse(const std::vector<std::string>& args, std::string& error);

    /// The usage text printed after a command-line error.
    static std::string Usage();

    Mode m_mode = Mode::Convert;
    std::string m_input;
    std::string m_output;
    std::string m_codec;        // "-acodec": wmav2, mp3, libfaac or mpeg4aac
    int64_t m_bitRate = 128000; // bit/s
    int m_sampleRate = 44100;   // Hz
    int m_channels = 2;         // 1 or 2
    int m_volume = 256;         // 256 = unchanged level, linear
    int64_t m_startUs = 0;      // "-ss", microseconds
    int64_t m_durationUs = -1;  // "-t", microseconds; -1 = to the end
    bool m_overwrite = false;   // "-y"
    std::string m_author;       // tags; empty = keep the source's
    std::string m_album;
    std::string m_copyright;
    std::string m_comment;
};
