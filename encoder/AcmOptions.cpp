// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "AcmOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

extern "C" {
#include <libavutil/parseutils.h>
}

namespace {

// Reads a leading decimal number with strtod and returns the text after it in rest, so each caller
// decides which suffixes it accepts. Fails on empty text, no digits, a range error, or an infinite
// or NaN value. For example, "1.5M" gives 1.5 and "M".
bool ParseNumber(const std::string& text, double& value, std::string& rest) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    // errno must be cleared first because strtod sets it only on a range error; a leftover ERANGE
    // would otherwise reject a good number.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE || !std::isfinite(value)) {
        return false;
    }
    rest = end;
    return true;
}

// "128.00k", "128k", "128000" (bit/s, as FFmpeg reads a bare number), "1.5M".
bool ParseBitRate(const std::string& text, int64_t& bitRate) {
    double value = 0;
    std::string rest;
    if (!ParseNumber(text, value, rest)) {
        return false;
    }
    // Suffixes are decimal, so "128k" becomes 128000 and "1.5M" becomes 1500000. A bare number is
    // already in bit/s.
    if (rest == "k" || rest == "K") {
        value *= 1000.0;
    } else if (rest == "M" || rest == "m") {
        value *= 1000000.0;
    } else if (!rest.empty()) {
        return false;
    }
    // The range is checked after scaling. Rates from 1 bit/s to 100 Mbit/s pass, so "0.5" fails
    // and "100M" passes.
    if (value < 1.0 || value > 100e6) {
        return false;
    }
    // Rounds to the nearest bit/s; for example, "128.0004k" gives 128000.
    bitRate = std::llround(value);
    return true;
}

// "44100.00" or "44100".
bool ParseSampleRate(const std::string& text, int& sampleRate) {
    double value = 0;
    std::string rest;
    // Only a bare number from 1 to 1000000 Hz passes, with no suffix. A fraction is rounded, so
    // "44100.6" gives 44101.
    if (!ParseNumber(text, value, rest) || !rest.empty() || value < 1.0 || value > 1e6) {
        return false;
    }
    sampleRate = static_cast<int>(std::lround(value));
    return true;
}

// Accepts only base-10 text with nothing after the digits, within [minimum, maximum]. result is
// written only on success, so on failure the caller's default stays.
bool ParseInteger(const std::string& text, long minimum, long maximum, int& result) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // end points past the digits, so leftover text such as "2x" or "1.5" rejects the value.
    if (*end != '\0' || errno == ERANGE || value < minimum || value > maximum) {
        return false;
    }
    result = static_cast<int>(value);
    return true;
}

// "hh:mm:ss", "mm:ss", "ss", each with optional fractions; also a leading minus.
bool ParseTime(const std::string& text, int64_t& microseconds) {
    if (text.empty()) {
        return false;
    }
    // The final argument 1 makes av_parse_time read a duration rather than a date, so "1:30" gives
    // 90000000 microseconds.
    return av_parse_time(&microseconds, text.c_str(), 1) >= 0;
}

// The same four names appear in Usage and in the missing-codec error; changing one list leaves the
// others out of step.
bool IsKnownCodec(const std::string& codec) {
    return codec == "wmav2" || codec == "mp3" || codec == "libfaac" || codec == "mpeg4aac";
}

} // namespace

std::string CAcmOptions::Usage() {
    return "usage: acm.exe <access token> -info \"<file>\"\n"
           "       acm.exe <access token> -i \"<input>\" [-ab <rate>k] [-ac 1|2] [-ar <Hz>]\n"
           "               [-author \"<text>\"] [-album \"<text>\"] [-copyright \"<text>\"]\n"
           "               [-comment \"<text>\"] [-vol <0..>] [-ss hh:mm:ss] [-t <seconds>] [-vn]\n"
           "               -acodec wmav2|mp3|libfaac|mpeg4aac [-y] \"<output>\"\n";
}

// The access token must come first. Members set by earlier valid options keep their values even if
// Parse fails later, and options that are not given keep the header's defaults.
bool CAcmOptions::Parse(const std::vector<std::string>& args, std::string& error) {
    if (args.empty() || args[0] != kAccessToken) {
        error = "missing or wrong access token";
        return false;
    }
    // "-info" is recognised only directly after the token; anywhere later it is rejected as an
    // unknown option.
    if (args.size() >= 2 && args[1] == "-info") {
        if (args.size() != 3 || args[2].empty()) {
            error = "-info takes exactly one file";
            return false;
        }
        m_mode = Mode::Info;
        m_input = args[2];
        return true;
    }

    m_mode = Mode::Convert;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The two flag options take no value, so they are matched before the dash test below.
        if (arg == "-vn") {
            continue; // the output never has a picture
        }
        if (arg == "-y") {
            m_overwrite = true;
            continue;
        }
        // Anything other than a dash followed by at least one character is taken as the output
        // path, including a lone "-". A second such argument is an error.
        if (arg.size() < 2 || arg[0] != '-') {
            if (!m_output.empty()) {
                error = "more than one output file: \"" + m_output + "\" and \"" + arg + "\"";
                return false;
            }
            // An empty argument reaches this check because its size is below 2. It runs after the
            // duplicate test, so an empty second output reports the duplicate.
            if (arg.empty()) {
                error = "empty output file name";
                return false;
            }
            m_output = arg;
            continue;
        }
        const bool takesValue = arg == "-i" || arg == "-ab" || arg == "-ac" || arg == "-ar" ||
                                arg == "-author" || arg == "-album" || arg == "-copyright" ||
                                arg == "-comment" || arg == "-vol" || arg == "-ss" || arg == "-t" ||
                                arg == "-acodec";
        if (!takesValue) {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "option " + arg + " needs a value";
            return false;
        }
        // The value is consumed even if it starts with a dash, so "-author -x" sets the author to
        // "-x".
        const std::string& value = args[++i];
        bool valid = true;
        if (arg == "-i") {
            valid = !value.empty();
            m_input = value;
        } else if (arg == "-ab") {
            valid = ParseBitRate(value, m_bitRate);
        } else if (arg == "-ac") {
            valid = ParseInteger(value, 1, 2, m_channels);
        } else if (arg == "-ar") {
            valid = ParseSampleRate(value, m_sampleRate);
        } else if (arg == "-author") {
            m_author = value;
        } else if (arg == "-album") {
            m_album = value;
        } else if (arg == "-copyright") {
            m_copyright = value;
        } else if (arg == "-comment") {
            m_comment = value;
        } else if (arg == "-vol") {
            valid = ParseInteger(value, 0, 1000000, m_volume);
        } else if (arg == "-ss") {
            // A negative start such as "-5" parses successfully but is rejected here.
            valid = ParseTime(value, m_startUs) && m_startUs >= 0;
        } else if (arg == "-t") {
            valid = ParseTime(value, m_durationUs);
            // A zero or negative length gets its own message. Text that does not parse at all
            // falls through to the generic invalid-value error.
            if (valid && m_durationUs <= 0) {
                error = "the length -t " + value + " must be greater than 0 seconds";
                return false;
            }
        } else if (arg == "-acodec") {
            valid = IsKnownCodec(value);
            // The codec is stored before the check, so an unknown name remains in m_codec when
            // Parse fails.
            m_codec = value;
        }
        if (!valid) {
            error = "invalid value \"" + value + "\" for option " + arg;
            return false;
        }
    }
    // These checks run after every argument has been read, so the output path may come before,
    // between or after the options.
    if (m_input.empty()) {
        error = "no input file (-i)";
        return false;
    }
    if (m_output.empty()) {
        error = "no output file";
        return false;
    }
    if (m_codec.empty()) {
        error = "no output codec (-acodec wmav2|mp3|libfaac|mpeg4aac)";
        return false;
    }
    return true;
}
