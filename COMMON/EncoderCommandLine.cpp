// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "EncoderCommandLine.h"

#include "ConvertRequest.h"
#include "EncoderExecutable.h"
#include "TargetCodes.h"
#include "TextScan.h"
#include "WindowsCommandLine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Number texts go through a bounded buffer of 256 bytes; a longer result is cut.
template <typename... Args> std::string Format(const char* format, Args... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

// Reads "hh:mm:ss" like "%02d:%02d:%02d" (reading stops at the first field that cannot be read;
// it and the rest stay 0), except that a field may have more than two digits, so that the end
// of a source of 100 hours or more ("100:00:00") is not read as 10 hours.
TimeOfDay ReadTime(const char* text) {
    TimeOfDay t;
    const char* p = ScanInt(text, &t.hours);
    if (p && (p = MatchLiteral(p, ":")) && (p = ScanInt(p, &t.minutes))) {
        if ((p = MatchLiteral(p, ":"))) {
            ScanInt(p, &t.seconds);
        }
    }
    return t;
}

bool NeedsQuotes(const char* text) {
    return std::strpbrk(text, " \t\r\n\"") != nullptr || *text == '\0';
}

} // namespace

long long TimeTextSeconds(const char* text) {
    TimeOfDay t = ReadTime(text);
    return static_cast<long long>(t.hours) * 3600 + static_cast<long long>(t.minutes) * 60 +
           t.seconds;
}

std::string ClockText(double seconds) {
    const long long s = seconds > 0 && seconds < 1e15 ? static_cast<long long>(seconds) : 0;
    return Format("%02lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}

int ClipLengthSeconds(const char* startTime, const char* endTime) {
    TimeOfDay start = ReadTime(startTime);
    TimeOfDay end = ReadTime(endTime);
    // Computed wide, so that absurd texts cannot overflow; the result is clamped to int.
    long long length = (static_cast<long long>(end.hours) - start.hours) * 3600 +
                       (static_cast<long long>(end.minutes) - start.minutes) * 60 +
                       (static_cast<long long>(end.seconds) - start.seconds);
    if (length > INT32_MAX) {
        return INT32_MAX;
    }
    if (length < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int>(length);
}

std::string BuildConvertCommandLine(const ConvertRequest& request, const std::string& appDir,
                                    const std::string& inputPath, const TargetInfo& target) {
    std::string line = QuoteArgument(appDir + kEncoderExecutable);
    line += " ";
    line += kEncoderAccessToken;
    line += " -i ";
    line += QuoteArgument(inputPath);

    if (request.bHasAudio == 1) {
        line += " -ab " + Format("%.2fk ", request.dBitrate);
        line += " -ac " + Format("%d", request.nChannels);
        line += " -ar " + Format("%.2f", request.dSampleRate);
        const std::pair<const char*, const char*> tags[] = {
            {" -author ", request.szAuthor},
            {" -album ", request.szAlbum},
            {" -copyright ", request.szCopyright},
            {" -comment ", request.szComment},
        };
        for (const auto& tag : tags) {
            std::string text(tag.second, strnlen(tag.second, 256));
            if (!text.empty()) {
                line += tag.first + QuoteArgument(text);
            }
        }
    }

    line += " -vol " + Format("%d", request.nVolume);
    std::string start(request.szStartTime,
                      strnlen(request.szStartTime, sizeof request.szStartTime));
    std::string end(request.szEndTime, strnlen(request.szEndTime, sizeof request.szEndTime));
    if (!start.empty()) {
        // The start is a time text and goes unquoted; one that holds blanks or quotes is quoted,
        // so that it can never turn into further options.
        line += " -ss " + (NeedsQuotes(start.c_str()) ? QuoteArgument(start) : start);
    }
    if (!end.empty()) {
        line += " -t " + Format("%d", ClipLengthSeconds(start.c_str(), end.c_str()));
    }

    std::string output(request.szOutputFile, strnlen(request.szOutputFile, 1024));
    line += target.szCodecText;
    line += " -y ";
    line += QuoteArgument(output + target.szExtension);
    return line;
}

std::string BuildInfoCommandLine(const std::string& appDir, const std::string& path) {
    std::string executable = appDir + kEncoderExecutable;
    // The executable goes unquoted unless its folder holds blanks or quotes, which would split it.
    std::string line = NeedsQuotes(executable.c_str()) ? QuoteArgument(executable) : executable;
    line += " ";
    line += kEncoderAccessToken;
    line += " -info ";
    line += QuoteArgument(path);
    return line;
}

void AppendExtension(char* buffer, const char* extension) {
    const size_t capacity = 1024;
    const void* terminator = std::memchr(buffer, '\0', capacity);
    if (!terminator) {
        return;
    }
    size_t length = static_cast<size_t>(static_cast<const char*>(terminator) - buffer);
    size_t room = capacity - 1 - length;
    size_t count = std::min(room, std::strlen(extension));
    std::memcpy(buffer + length, extension, count);
    buffer[length + count] = '\0';
}

std::string LoggableCommandTail(const std::string& commandLine) {
    // Searching from after the token keeps a "-i" in the application folder's path from
    // exposing the executable path and the token.
    size_t from = commandLine.find(kEncoderAccessToken);
    from = (from == std::string::npos) ? 0 : from + std::strlen(kEncoderAccessToken);
    size_t pos = commandLine.find("-i", from);
    if (pos == std::string::npos) {
        return std::string();
    }
    return commandLine.substr(pos);
}
