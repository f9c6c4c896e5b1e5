// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <string>
#include <vector>

/// Owning handles and small helpers over the FFmpeg libraries' C objects.
namespace av {

struct InputDeleter {
    void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct OutputDeleter {
    void operator()(AVFormatContext* p) const {
        if (p != nullptr && p->pb != nullptr && !(p->oformat->flags & AVFMT_NOFILE)) {
            avio_closep(&p->pb);
        }
        avformat_free_context(p);
    }
};
struct CodecDeleter {
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ResamplerDeleter {
    void operator()(SwrContext* p) const { swr_free(&p); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo* p) const { av_audio_fifo_free(p); }
};
struct DictDeleter {
    void operator()(AVDictionary* p) const { av_dict_free(&p); }
};

using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerDeleter>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoDeleter>;

/// The library's text for an error code.
std::string ErrorText(int error);

/// The URL under which the libraries open a local path: with "file:" in front, no part of the
/// name ("pipe:", "concat:", "subfile,", "http://") is read as the name of another protocol.
std::string UrlForPath(const std::string& path);

/// Routes the libraries' log: nothing at all (quiet), or errors only, as plain lines on stderr.
void SetLibraryLog(bool quiet);

/// Opens a local file for reading and finds its streams; the interrupt callback may be null.
/// Only local files are opened, also by demuxers that open further files. Returns 0 or a
/// negative error code.
int OpenInput(const std::string& path, const AVIOInterruptCB* interrupt, InputPtr& input);

/// True when the container's length is only a guess from its bit rate (an MP3 without a Xing
/// header, ADTS AAC): such a guess may be a fraction of the real length.
bool LengthIsGuessed(const AVFormatContext* input);

/// The length in seconds that the header gives for one stream, or for the whole input when the
/// stream has none; 0 when nothing is known.
double HeaderLength(const AVFormatContext* input, const AVStream* stream);

/// Measures streams by reading every packet of a freshly opened input (which is left at its
/// end): for each stream, the time from its first packet's start to its last packet's end, in
/// seconds (0 for a stream without packets). Empty when reading failed before the end.
std::vector<double> MeasureStreams(AVFormatContext* input);

} // namespace av
