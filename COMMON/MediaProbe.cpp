// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "MediaProbe.h"

#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace {

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

template <typename T> void SetIf(T* target, T value) {
    if (target) {
        *target = value;
    }
}

double StreamLength(const AVFormatContext* context, const AVStream* stream) {
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        return stream->duration * av_q2d(stream->time_base);
    }
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        return context->duration / static_cast<double>(AV_TIME_BASE);
    }
    return 0.0;
}

// Reading packets to learn the streams is the slow part of a probe; formats whose header already
// gives every stream's parameters and a length (WAV, for one) do without it.
bool HeaderTellsEnough(const AVFormatContext* context) {
    if (context->nb_streams == 0) {
        return false;
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* codec = stream->codecpar;
        if (codec->codec_id == AV_CODEC_ID_NONE || StreamLength(context, stream) <= 0) {
            return false;
        }
        if (codec->codec_type == AVMEDIA_TYPE_AUDIO &&
            (codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0)) {
            return false;
        }
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO && (codec->width <= 0 || codec->height <= 0)) {
            return false;
        }
    }
    return true;
}

// The length of every stream, measured by reading all packets of an input opened afresh (which is
// left at its end): from a stream's first packet's start to its last packet's end. Empty when
// reading failed before the end.
std::vector<double> MeasureStreams(AVFormatContext* context) {
    const size_t count = context->nb_streams;
    std::vector<int64_t> first(count, AV_NOPTS_VALUE);
    std::vector<int64_t> end(count, AV_NOPTS_VALUE);
    std::vector<int64_t> summed(count, 0); // for packets without time stamps
    AVPacket* packet = av_packet_alloc();
    if (!packet) {
        return {};
    }
    int error = 0;
    while ((error = av_read_frame(context, packet)) >= 0) {
        const size_t index = static_cast<size_t>(packet->stream_index);
        if (index < count) {
            const int64_t start = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            const int64_t duration = packet->duration > 0 ? packet->duration : 0;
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
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (error != AVERROR_EOF) {
        return {};
    }
    std::vector<double> seconds(count, 0.0);
    for (size_t i = 0; i < count; ++i) {
        const int64_t ticks = first[i] != AV_NOPTS_VALUE ? end[i] - first[i] : summed[i];
        const double length = static_cast<double>(ticks) * av_q2d(context->streams[i]->time_base);
        seconds[i] = length > 0 ? length : 0.0;
    }
    return seconds;
}

} // namespace

int ProbeMediaStreams(const char* path, double* length, int32_t* video, int32_t* audio,
                      int32_t* width, int32_t* height) {
    SetIf(length, 0.0);
    SetIf(video, 0);
    SetIf(audio, 0);
    SetIf(width, 0);
    SetIf(height, 0);
    if (!path || !*path) {
        return AVERROR(EINVAL);
    }
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
        return AVERROR(ENOENT);
    }

    // The probe runs for every added file; the libraries' chatter about odd files is of no use
    // there. The level is the process's, so it is set once.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    // The path names a local file, never a protocol ("concat:", "http:" ...), and nothing the
    // file refers to is opened over another protocol either.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    int result =
        avformat_open_input(&raw, (std::string("file:") + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        return result;
    }
    std::unique_ptr<AVFormatContext, InputCloser> context(raw);
    if (!HeaderTellsEnough(context.get())) {
        result = avformat_find_stream_info(context.get(), nullptr);
        if (result < 0) {
            return result;
        }
    }

    // A length guessed from the bit rate can be a fraction of the real one (a variable-rate MP3
    // without a Xing header, ADTS AAC): the streams are measured instead, packet by packet.
    std::vector<double> measured;
    if (context->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
        measured = MeasureStreams(context.get());
    }

    double videoLength = 0.0;
    double audioLength = 0.0;
    int32_t hasVideo = 0;
    int32_t hasAudio = 0;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* codec = stream->codecpar;
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            hasVideo = 1;
            videoLength = measured.empty() ? StreamLength(context.get(), stream) : measured[i];
            pictureWidth = codec->width;
            pictureHeight = codec->height < 0 ? -codec->height : codec->height;
        } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
            hasAudio = 1;
            audioLength = measured.empty() ? StreamLength(context.get(), stream) : measured[i];
        }
    }
    SetIf(length, videoLength > audioLength ? videoLength : audioLength);
    SetIf(video, hasVideo);
    SetIf(audio, hasAudio);
    SetIf(width, pictureWidth);
    SetIf(height, pictureHeight);
    return 0;
}
