// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "MediaReport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace {

// Returns a lower-cased copy; each byte goes through unsigned char so std::tolower stays defined
// for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the previous entry
// continues the walk after it. emplace keeps the first value for a key, so keys that differ only
// in case keep whichever came first.
void AddTags(const AVDictionary* dictionary, std::map<std::string, std::string>& tags) {
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        tags.emplace(Lower(entry->key), entry->value);
    }
}

// Reads one sample as a double where 1.0 is full scale. Planar formats keep each channel in its
// own plane; packed ones interleave in plane 0, so stereo channel 1, sample 3 sits at 3 * 2 + 1 =
// 7. av_get_packed_sample_fmt folds each planar format onto its packed twin, so one switch serves
// both layouts.
double SampleValue(const AVFrame* frame, int channel, int index) {
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int channels = frame->ch_layout.nb_channels;
    const uint8_t* base = frame->extended_data[planar ? channel : 0];
    const int at = planar ? index : index * channels + channel;
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT:
        return reinterpret_cast<const float*>(base)[at];
    case AV_SAMPLE_FMT_DBL:
        return reinterpret_cast<const double*>(base)[at];
    case AV_SAMPLE_FMT_S16:
        // Integer formats divide by the magnitude of their most negative value: -32768 gives -1.0,
        // 32767 gives about 0.99997.
        return reinterpret_cast<const int16_t*>(base)[at] / 32768.0;
    case AV_SAMPLE_FMT_S32:
        return reinterpret_cast<const int32_t*>(base)[at] / 2147483648.0;
    case AV_SAMPLE_FMT_U8:
        // Unsigned 8-bit samples centre on 128, so 0 gives -1.0 and 128 gives 0.0.
        return (base[at] - 128) / 128.0;
    default:
        // Formats not listed read as 0.0, so they add nothing to the peaks.
        return 0.0;
    }
}

} // namespace

// Members are not cleared first: counters, peaks, samples and tags add to whatever an earlier call
// on the same object left.
bool CMediaReport::Read(const std::string& path, std::string& error, bool keepSamples) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        error = "cannot open " + path;
        return false;
    }
    // From here on, every return closes the input; the lambda adapts avformat_close_input, which
    // takes a pointer to the pointer.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> input(
        raw, [](AVFormatContext* p) { avformat_close_input(&p); });
    if (avformat_find_stream_info(raw, nullptr) < 0) {
        error = "no stream info in " + path;
        return false;
    }
    m_container = raw->iformat->name;
    const AVCodec* decoder = nullptr;
    // Picks the audio stream libavformat ranks best and sets decoder to a matching decoder.
    const int index = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (index < 0 || decoder == nullptr) {
        error = "no audio stream in " + path;
        return false;
    }
    // Every stream is scanned. A stream flagged as an attached picture is still a video-type
    // stream, so cover art alone also sets m_hasVideo.
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        const AVStream* other = raw->streams[i];
        m_hasVideo |= other->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        // Only the first attached picture is kept. std::max turns a negative packet size into an
        // empty copy.
        if ((other->disposition & AV_DISPOSITION_ATTACHED_PIC) && m_coverCodec.empty()) {
            m_coverCodec = avcodec_get_name(other->codecpar->codec_id);
            m_cover.assign(reinterpret_cast<const char*>(other->attached_pic.data),
                           static_cast<size_t>(std::max(0, other->attached_pic.size)));
        }
    }
    const AVStream* stream = raw->streams[index];
    // Converts the stream's duration from its time base into samples. For example, a time base of
    // 1/1000 with a duration of 5000 at 44100 Hz gives 220500. The value stays -1 when the
    // duration or rate is unknown.
    if (stream->duration != AV_NOPTS_VALUE && stream->codecpar->sample_rate > 0) {
        m_recordedSamples = av_rescale_q(stream->duration, stream->time_base,
                                         AVRational{1, stream->codecpar->sample_rate});
    }
    m_codec = avcodec_get_name(stream->codecpar->codec_id);
    m_sampleRate = stream->codecpar->sample_rate;
    m_channels = stream->codecpar->ch_layout.nb_channels;
    m_bitRate = stream->codecpar->bit_rate > 0 ? stream->codecpar->bit_rate : raw->bit_rate;
    // The container duration is in AV_TIME_BASE (microsecond) units, so 3500000 becomes 3.5 s; an
    // unknown or non-positive value becomes 0.
    m_duration = raw->duration > 0 ? static_cast<double>(raw->duration) / AV_TIME_BASE : 0.0;
    // Container tags go in first, so with emplace they win over stream tags under the same
    // lower-cased key.
    AddTags(raw->metadata, m_tags);
    AddTags(stream->metadata, m_tags);

    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> codec(
        avcodec_alloc_context3(decoder), [](AVCodecContext* p) { avcodec_free_context(&p); });
    avcodec_parameters_to_context(codec.get(), stream->codecpar);
    // The decoder gets the stream's time base so it can interpret the packet timestamps it is
    // given.
    codec->pkt_timebase = stream->time_base;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        error = "cannot open the decoder for " + path;
        return false;
    }
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(),
                                                          [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(),
                                                       [](AVFrame* p) { av_frame_free(&p); });
    // Pulls every frame the decoder has ready and stops on the first negative result (needs more
    // input, or end). Samples that are NaN or infinite are counted in m_nonFinite and left out of
    // both peak values.
    auto drain = [&]() {
        while (avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
            m_decodedSamples += frame->nb_samples;
            const int channels = frame->ch_layout.nb_channels;
            // m_channelPeaks only grows, so a frame with fewer channels keeps the peaks of the
            // earlier ones.
            if (m_channelPeaks.size() < static_cast<size_t>(channels)) {
                m_channelPeaks.resize(static_cast<size_t>(channels), 0.0);
            }
            // Only channel 0 is kept, converted to float.
            if (keepSamples && channels > 0) {
                for (int i = 0; i < frame->nb_samples; ++i) {
                    m_samples.push_back(static_cast<float>(SampleValue(frame.get(), 0, i)));
                }
            }
            for (int c = 0; c < channels; ++c) {
                for (int i = 0; i < frame->nb_samples; ++i) {
                    const double value = std::fabs(SampleValue(frame.get(), c, i));
                    if (!std::isfinite(value)) {
                        ++m_nonFinite;
                        continue;
                    }
                    m_channelPeaks[c] = std::max(m_channelPeaks[c], value);
                    m_peak = std::max(m_peak, value);
                }
            }
            // The frame is unreferenced before the next receive so its buffers are not held while
            // it is reused.
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(raw, packet.get()) >= 0) {
        // Packets from other streams, and packets the decoder refuses, are only unreferenced; no
        // drain follows them.
        if (packet->stream_index == index && avcodec_send_packet(codec.get(), packet.get()) >= 0) {
            drain();
        }
        av_packet_unref(packet.get());
    }
    // A null packet puts the decoder into flush mode, and the last drain collects any frames it
    // was still holding back.
    avcodec_send_packet(codec.get(), nullptr);
    drain();
    // Once the decoder has opened, the result is true; packets that failed to decode only show up
    // as fewer decoded samples.
    return true;
}
