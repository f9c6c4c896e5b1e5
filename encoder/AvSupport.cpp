// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "AvSupport.h"

#include <algorithm>
#include <cstdio>

namespace av {

// The buffer is zero-filled and sized by the library's own maximum for error text, so the copy
// into the returned string always stops at a terminator inside it.
std::string ErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_make_error_string(text, sizeof(text), error);
    return text;
}

std::string UrlForPath(const std::string& path) {
    return "file:" + path;
}

// Discards every message; SetLibraryLog pairs it with AV_LOG_QUIET so that quiet mode prints
// nothing at all.
static void SilentCallback(void*, int, const char*, va_list) {}

// Whether the next library line starts a line of its own (and gets its prefix).
static int s_printPrefix = 1;

// Only messages at AV_LOG_ERROR or more severe pass, since more severe levels have lower numbers.
// av_log_format_line2 adds the context prefix only while s_printPrefix is set, and then updates it
// by whether the text ended a line, so a message logged in pieces keeps one prefix. Longer text is
// cut to fit the 1024-byte buffer.
static void ErrorLineCallback(void* avcl, int level, const char* format, va_list args) {
    if (level > AV_LOG_ERROR) {
        return;
    }
    char line[1024];
    av_log_format_line2(avcl, level, format, args, line, sizeof(line), &s_printPrefix);
    std::fputs(line, stderr);
}

void SetLibraryLog(bool quiet) {
    s_printPrefix = 1; // a conversion served after another starts its lines afresh
    if (quiet) {
        av_log_set_level(AV_LOG_QUIET);
        av_log_set_callback(SilentCallback);
        return;
    }
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(ErrorLineCallback);
}

int OpenInput(const std::string& path, const AVIOInterruptCB* interrupt, InputPtr& input) {
    AVFormatContext* context = avformat_alloc_context();
    if (context == nullptr) {
        return AVERROR(ENOMEM);
    }
    // The callback is copied in before opening so that a blocking open or probe can already be
    // stopped.
    if (interrupt != nullptr) {
        context->interrupt_callback = *interrupt;
    }
    const std::string url = UrlForPath(path);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int result = avformat_open_input(&context, url.c_str(), nullptr, &options);
    // Entries the open did not consume remain in the dictionary and are dropped here.
    av_dict_free(&options);
    if (result < 0) {
        return result; // avformat_open_input frees the context on failure
    }
    // The handle takes ownership before the stream search, so a failure there still closes the
    // context. A non-negative result is folded to 0.
    input.reset(context);
    result = avformat_find_stream_info(context, nullptr);
    return result < 0 ? result : 0;
}

bool LengthIsGuessed(const AVFormatContext* input) {
    return input->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
}

// The stream's own length wins and is converted by its time base; for example, 441000 ticks at
// 1/44100 give 10 s. Otherwise the container's length, counted in AV_TIME_BASE units, is used.
// Zero or negative values count as unknown.
double HeaderLength(const AVFormatContext* input, const AVStream* stream) {
    if (stream != nullptr && stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    }
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0) {
        return static_cast<double>(input->duration) / AV_TIME_BASE;
    }
    return 0.0;
}

// Any read error other than end of file discards everything measured so far. Packets whose stream
// index is out of range are skipped, and a negative packet duration counts as 0.
std::vector<double> MeasureStreams(AVFormatContext* input) {
    const size_t count = input->nb_streams;
    std::vector<int64_t> first(count, AV_NOPTS_VALUE);
    std::vector<int64_t> end(count, AV_NOPTS_VALUE);
    std::vector<int64_t> summed(count, 0); // for packets without time stamps
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        return {};
    }
    for (;;) {
        const int error = av_read_frame(input, packet.get());
        if (error == AVERROR_EOF) {
            break;
        }
        if (error < 0) {
            return {};
        }
        const size_t index = static_cast<size_t>(packet->stream_index);
        if (index < count) {
            const int64_t start = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            const int64_t duration = std::max<int64_t>(0, packet->duration);
            summed[index] += duration;
            if (start != AV_NOPTS_VALUE) {
                if (first[index] == AV_NOPTS_VALUE || start < first[index]) {
                    first[index] = start;
                }
                if (end[index] == AV_NOPTS_VALUE || start + duration > end[index]) {
                    end[index] = start + duration;
                }
            }
        }
        av_packet_unref(packet.get());
    }
    std::vector<double> seconds(count, 0.0);
    for (size_t i = 0; i < count; ++i) {
        // A stream with timestamps spans from its earliest start to its latest end. For example,
        // packets at 0, 1152 and 2304, each 1152 long at 1/44100, give 3456 ticks, about 0.078 s.
        // A stream without timestamps uses the sum of its durations instead. The result is clamped
        // at 0.
        const int64_t ticks = first[i] != AV_NOPTS_VALUE ? end[i] - first[i] : summed[i];
        seconds[i] = std::max<double>(0.0, static_cast<double>(ticks) *
                                               av_q2d(input->streams[i]->time_base));
    }
    return seconds;
}

} // namespace av
