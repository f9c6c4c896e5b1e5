#include "MediaProbe.h"

#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>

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
            videoLength = StreamLength(context.get(), stream);
            pictureWidth = codec->width;
            pictureHeight = codec->height < 0 ? -codec->height : codec->height;
        } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
            hasAudio = 1;
            audioLength = StreamLength(context.get(), stream);
        }
    }
    SetIf(length, videoLength > audioLength ? videoLength : audioLength);
    SetIf(video, hasVideo);
    SetIf(audio, hasAudio);
    SetIf(width, pictureWidth);
    SetIf(height, pictureHeight);
    return 0;
}
