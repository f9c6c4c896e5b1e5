// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "AudioTranscoder.h"

#include "Mp4GaplessTag.h"
#include "OutputFile.h"
#include "ProgressReporter.h"
#include "QuitWatcher.h"
#include "ScriptReader.h"

extern "C" {
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <sys/stat.h>
#include <type_traits>

namespace {

constexpr int kVolumeUnity = 256;
constexpr AVSampleFormat kWorkFormat = AV_SAMPLE_FMT_FLTP;
// How long before a cut's start decoding begins after a seek.
constexpr int64_t kSeekPrerollUs = 200000;

// Tags of a container's own making that must not travel into another container.
const char* const kContainerOnlyTags[] = {"major_brand", "minor_version", "compatible_brands",
                                          "encoder",     "encoded_by",    "handler_name",
                                          "vendor_id",   "creation_time"};

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The sample at a time of the input (microseconds, not negative); a time too late to count in
// samples counts as never reached.
int64_t SampleAt(int64_t microseconds, int rate) {
    const int64_t sample = av_rescale(microseconds, rate, AV_TIME_BASE);
    return sample < 0 ? INT64_MAX : sample; // av_rescale gives INT64_MIN on overflow
}

} // namespace

CAudioTranscoder::CAudioTranscoder(const CAcmOptions& options, CQuitWatcher& watcher,
                                   CProgressReporter& progress)
    : m_options(options), m_watcher(watcher), m_progress(progress) {
    m_interrupt.callback = &CQuitWatcher::InterruptCallback;
    m_interrupt.opaque = &watcher;
    m_gain = static_cast<float>(options.m_volume) / kVolumeUnity;
}

CAudioTranscoder::~CAudioTranscoder() {
    av_freep(&m_convertBuffer);
    av_channel_layout_uninit(&m_inLayout);
}

bool CAudioTranscoder::Fail(const std::string& message) {
    if (m_error.empty()) {
        m_error = message;
    }
    return false;
}

bool CAudioTranscoder::FailAv(const std::string& what, int error) {
    return Fail(what + ": " + av::ErrorText(error));
}

bool CAudioTranscoder::FailEncode(int error) {
    // The WMA encoder answers "invalid data" when a frame does not fit the asked bit rate.
    m_bitRateTooLow = error == AVERROR(EINVAL) && m_target.EncoderName() == "wmav2";
    return FailAv("cannot encode", error);
}

CAudioTranscoder::Result CAudioTranscoder::Run() {
    if (!CTargetFormat::FromCodecName(m_options.m_codec, m_target)) {
        Fail("unknown output codec \"" + m_options.m_codec + "\"");
        return Result::Failed;
    }
    std::string mediaPath;
    COutputFile output;
    bool ok = CheckPaths(mediaPath) && OpenInput(mediaPath);
    if (ok) {
        MeasureInputLength();
    }
    ok = ok && OpenEncoder() && output.Create(m_options.m_output, m_error);
    if (ok) {
        m_watcher.SetUnfinishedFile(output.TempPath());
        ok = OpenOutput(output) && SeekToStart();
    }
    if (ok) {
        m_progress.Begin();
        ok = ReadAll() && Finish(output);
    }
    if (ok) {
        return Result::Done;
    }
    m_output.reset(); // closes the temporary file before it is removed
    output.Discard();
    return m_watcher.StopRequested() ? Result::Stopped : Result::Failed;
}

bool CAudioTranscoder::CheckPaths(std::string& mediaPath) {
    const std::string& inputPath = m_options.m_input;
    struct stat inputInfo {};
    if (stat(inputPath.c_str(), &inputInfo) != 0) {
        return Fail("the input file \"" + inputPath + "\" does not exist");
    }
    mediaPath = inputPath;
    std::string error;
    if (CScriptReader::IsScript(inputPath)) {
        if (!CScriptReader::ResolveSource(inputPath, mediaPath, error)) {
            return Fail(error);
        }
    }
    if (!COutputFile::MayReplace(m_options.m_output, error)) {
        return Fail(error);
    }
    struct stat outputInfo {};
    if (stat(m_options.m_output.c_str(), &outputInfo) == 0) {
        struct stat mediaInfo {};
        const bool mediaKnown = stat(mediaPath.c_str(), &mediaInfo) == 0;
        if (SameFile(outputInfo, inputInfo) || (mediaKnown && SameFile(outputInfo, mediaInfo))) {
            return Fail("the output file \"" + m_options.m_output +
                        "\" is the input file; refusing to overwrite it");
        }
        if (!m_options.m_overwrite) {
            return Fail("the output file \"" + m_options.m_output +
                        "\" already exists (-y replaces it)");
        }
    }
    return true;
}

bool CAudioTranscoder::OpenInput(const std::string& mediaPath) {
    m_mediaPath = mediaPath;
    const int result = av::OpenInput(mediaPath, &m_interrupt, m_input);
    if (result < 0) {
        return FailAv("cannot read the input \"" + mediaPath + "\"", result);
    }
    const AVCodec* decoder = nullptr;
    m_streamIndex = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (m_streamIndex == AVERROR_STREAM_NOT_FOUND) {
        return Fail("the input \"" + mediaPath + "\" has no audio stream");
    }
    if (m_streamIndex < 0 || decoder == nullptr) {
        return Fail("the input's audio cannot be decoded: no decoder for it");
    }
    // Only the chosen stream is demuxed; a video's pictures are not even read out.
    for (unsigned i = 0; i < m_input->nb_streams; ++i) {
        m_input->streams[i]->discard =
            static_cast<int>(i) == m_streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    const AVStream* stream = m_input->streams[m_streamIndex];
    m_decoder.reset(avcodec_alloc_context3(decoder));
    if (!m_decoder) {
        return Fail("out of memory");
    }
    int error = avcodec_parameters_to_context(m_decoder.get(), stream->codecpar);
    if (error < 0) {
        return FailAv("cannot set up the decoder", error);
    }
    m_decoder->pkt_timebase = stream->time_base;
    error = avcodec_open2(m_decoder.get(), decoder, nullptr);
    if (error < 0) {
        return FailAv("cannot open the " + std::string(decoder->name) + " decoder", error);
    }
    return true;
}

void CAudioTranscoder::MeasureInputLength() {
    const AVStream* stream = m_input->streams[m_streamIndex];
    if (!av::LengthIsGuessed(m_input.get())) {
        // Without a length of its own (Matroska keeps none), the stream is known to last as long
        // as the whole input only when nothing else is in it: a video's sound may stop early.
        bool alone = true;
        for (unsigned i = 0; i < m_input->nb_streams; ++i) {
            const AVMediaType type = m_input->streams[i]->codecpar->codec_type;
            alone = alone && (static_cast<int>(i) == m_streamIndex ||
                              (type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_VIDEO) ||
                              (m_input->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC));
        }
        const bool own = stream->duration != AV_NOPTS_VALUE && stream->duration > 0;
        const double length = own || alone ? av::HeaderLength(m_input.get(), stream) : 0.0;
        m_inputLength = length > 0.0 ? length : -1.0;
        return;
    }
    // A guess from the bit rate says nothing about where the audio ends: the stream is measured
    // on an opening of its own, which only a regular file allows (a pipe's data would be gone).
    m_inputLength = -1.0;
    struct stat info {};
    if (stat(m_mediaPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    av::InputPtr other;
    if (av::OpenInput(m_mediaPath, &m_interrupt, other) < 0 ||
        other->nb_streams != m_input->nb_streams) {
        return;
    }
    for (unsigned i = 0; i < other->nb_streams; ++i) {
        other->streams[i]->discard =
            static_cast<int>(i) == m_streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    const std::vector<double> lengths = av::MeasureStreams(other.get());
    if (static_cast<size_t>(m_streamIndex) < lengths.size() && lengths[m_streamIndex] > 0.0) {
        m_inputLength = lengths[m_streamIndex];
    }
}

bool CAudioTranscoder::OpenEncoder() {
    const AVCodec* encoder = avcodec_find_encoder_by_name(m_target.EncoderName().c_str());
    if (encoder == nullptr) {
        return Fail("the " + m_target.EncoderName() + " encoder is not available");
    }
    CTargetFormat::Settings wanted;
    wanted.m_sampleRate = m_options.m_sampleRate;
    wanted.m_bitRate = m_options.m_bitRate;
    wanted.m_channels = m_options.m_channels;
    std::string warning;
    const CTargetFormat::Settings used = m_target.Fit(wanted, warning);
    if (!warning.empty()) {
        m_progress.PrintLine(warning);
    }

    m_encoder.reset(avcodec_alloc_context3(encoder));
    if (!m_encoder) {
        return Fail("out of memory");
    }
    m_encoder->sample_fmt = kWorkFormat;
    m_encoder->sample_rate = used.m_sampleRate;
    m_encoder->bit_rate = used.m_bitRate;
    m_encoder->time_base = AVRational{1, used.m_sampleRate};
    av_channel_layout_default(&m_encoder->ch_layout, used.m_channels);
    const AVOutputFormat* muxer = av_guess_format(m_target.MuxerName().c_str(), nullptr, nullptr);
    if (muxer == nullptr) {
        return Fail("the " + m_target.MuxerName() + " container is not available");
    }
    if (muxer->flags & AVFMT_GLOBALHEADER) {
        m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    const int error = avcodec_open2(m_encoder.get(), encoder, nullptr);
    if (error < 0) {
        return FailAv("cannot open the " + m_target.EncoderName() + " encoder", error);
    }

    m_fifo.reset(av_audio_fifo_alloc(kWorkFormat, used.m_channels, 4096));
    m_decoded.reset(av_frame_alloc());
    m_encoderFrame.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    if (m_target.MuxerName() == "mp3") {
        m_heldPacket.reset(av_packet_alloc());
        if (!m_heldPacket) {
            return Fail("out of memory");
        }
    }
    if (!m_fifo || !m_decoded || !m_encoderFrame || !m_packet) {
        return Fail("out of memory");
    }
    m_convertPlanes.assign(static_cast<size_t>(used.m_channels), nullptr);
    return true;
}

bool CAudioTranscoder::OpenOutput(COutputFile& output) {
    const std::string url = av::UrlForPath(output.TempPath());
    AVFormatContext* context = nullptr;
    int error = avformat_alloc_output_context2(&context, nullptr, m_target.MuxerName().c_str(),
                                               url.c_str());
    if (error < 0 || context == nullptr) {
        return FailAv("cannot set up the " + m_target.MuxerName() + " container", error);
    }
    m_output.reset(context);
    context->interrupt_callback = m_interrupt;
    m_outStream = avformat_new_stream(context, nullptr);
    if (m_outStream == nullptr) {
        return Fail("out of memory");
    }
    error = avcodec_parameters_from_context(m_outStream->codecpar, m_encoder.get());
    if (error < 0) {
        return FailAv("cannot describe the output stream", error);
    }
    m_outStream->time_base = m_encoder->time_base;

    // The source's tags travel along (the stream's first: some containers keep them there),
    // then the command line's tags replace them.
    AVDictionary** tags = &context->metadata;
    av_dict_copy(tags, m_input->streams[m_streamIndex]->metadata, 0);
    av_dict_copy(tags, m_input->metadata, 0);
    for (const char* key : kContainerOnlyTags) {
        av_dict_set(tags, key, nullptr, 0);
    }
    const std::pair<const char*, const std::string*> overrides[] = {
        {"artist", &m_options.m_author},
        {"album", &m_options.m_album},
        {"copyright", &m_options.m_copyright},
        {"comment", &m_options.m_comment}};
    for (const auto& [key, value] : overrides) {
        if (!value->empty()) {
            av_dict_set(tags, key, value->c_str(), 0);
        }
    }

    if (!AddCoverPicture()) {
        return false;
    }

    AVDictionary* muxerOptions = nullptr;
    if (m_target.MuxerName() == "ipod") {
        av_dict_set(&muxerOptions, "movflags", "+faststart", 0); // index in front for players
        // The edit list that hides the encoder's priming and the last frame's padding counts
        // its length in the movie's time scale: at the default of milliseconds a gapless player
        // would cut up to half a millisecond off or play as much of the padding.
        av_dict_set_int(&muxerOptions, "movie_timescale", m_encoder->sample_rate, 0);
    } else if (m_target.MuxerName() == "adts" && av_dict_count(*tags) > 0) {
        av_dict_set(&muxerOptions, "write_id3v2", "1", 0);
    }
    error = avio_open2(&context->pb, url.c_str(), AVIO_FLAG_WRITE, &m_interrupt, nullptr);
    if (error < 0) {
        av_dict_free(&muxerOptions);
        return FailAv("cannot write \"" + output.TempPath() + "\"", error);
    }
    error = avformat_write_header(context, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (error < 0) {
        return FailAv("cannot write the output header", error);
    }
    if (m_coverStream != nullptr) {
        // The picture goes first: the MP3 muxer holds the audio back until it has it.
        const AVPacket& picture = m_input->streams[m_coverSource]->attached_pic;
        av::PacketPtr packet(av_packet_clone(&picture));
        if (!packet) {
            return Fail("out of memory");
        }
        packet->stream_index = m_coverStream->index;
        packet->pts = packet->dts = 0;
        packet->duration = 0;
        packet->pos = -1;
        error = av_write_frame(context, packet.get());
        if (error < 0) {
            return FailAv("cannot write the cover picture", error);
        }
    }
    return true;
}

bool CAudioTranscoder::AddCoverPicture() {
    // Containers that keep a cover picture: ID3's picture frame and the M4A cover atom. The ASF
    // muxer would make a one-frame video stream of it, not a cover.
    if (m_target.MuxerName() != "mp3" && m_target.MuxerName() != "ipod") {
        return true;
    }
    for (unsigned i = 0; i < m_input->nb_streams; ++i) {
        const AVStream* stream = m_input->streams[i];
        const AVCodecID codec = stream->codecpar->codec_id;
        if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) ||
            stream->attached_pic.size <= 0 ||
            (codec != AV_CODEC_ID_MJPEG && codec != AV_CODEC_ID_PNG)) {
            continue; // a real video's pictures are no cover
        }
        m_coverStream = avformat_new_stream(m_output.get(), nullptr);
        if (m_coverStream == nullptr) {
            return Fail("out of memory");
        }
        const int error = avcodec_parameters_copy(m_coverStream->codecpar, stream->codecpar);
        if (error < 0) {
            return FailAv("cannot describe the cover picture", error);
        }
        m_coverStream->codecpar->codec_tag = 0;
        m_coverStream->disposition = AV_DISPOSITION_ATTACHED_PIC;
        m_coverStream->time_base = AVRational{1, 90000};
        av_dict_copy(&m_coverStream->metadata, stream->metadata, 0);
        m_coverSource = static_cast<int>(i);
        return true;
    }
    return true;
}

bool CAudioTranscoder::SeekToStart() {
    if (m_options.m_startUs <= 0) {
        return true;
    }
    // An input that cannot seek is decoded from the front and cut there, which gives the same.
    if (m_input->pb == nullptr || !(m_input->pb->seekable & AVIO_SEEKABLE_NORMAL)) {
        return true;
    }
    // Positions count from the first decoded sample, as when the whole input is converted; the
    // first decoded frame need not carry the stream's start time (a WMA decoder's output begins
    // some frames into the stream).
    if (!FindOrigin()) {
        return false;
    }
    if (m_origin != AV_NOPTS_VALUE) {
        // The decoder starts a little before the start: the first frames after a seek lack
        // what their predecessors would have given them.
        const AVStream* stream = m_input->streams[m_streamIndex];
        const int64_t origin = av_rescale_q(m_origin, stream->time_base, AV_TIME_BASE_Q);
        const int64_t lead = std::max<int64_t>(0, m_options.m_startUs - kSeekPrerollUs);
        const int64_t target = origin > INT64_MAX - lead ? INT64_MAX : origin + lead;
        if (avformat_seek_file(m_input.get(), -1, INT64_MIN, target, target, 0) >= 0) {
            avcodec_flush_buffers(m_decoder.get());
            m_positionFromTimestamp = true;
            return true;
        }
    }
    // Back to the front: reopening is the one way back that works for every input.
    m_decoder.reset();
    m_input.reset();
    return OpenInput(m_mediaPath);
}

bool CAudioTranscoder::FindOrigin() {
    m_origin = AV_NOPTS_VALUE;
    m_originFrameSize = 0;
    while (m_origin == AV_NOPTS_VALUE && m_originFrameSize == 0) {
        if (m_watcher.StopRequested()) {
            return false;
        }
        const int error = av_read_frame(m_input.get(), m_packet.get());
        if (error < 0) {
            return true; // nothing decodable: decoding from the front finds that out
        }
        if (m_packet->stream_index == m_streamIndex &&
            avcodec_send_packet(m_decoder.get(), m_packet.get()) >= 0 &&
            avcodec_receive_frame(m_decoder.get(), m_decoded.get()) >= 0) {
            m_origin = m_decoded->best_effort_timestamp;
            m_originFrameSize = m_decoded->nb_samples;
            av_frame_unref(m_decoded.get());
        }
        av_packet_unref(m_packet.get());
    }
    return true;
}

bool CAudioTranscoder::ReadAll() {
    while (!m_inputDone) {
        if (m_watcher.StopRequested()) {
            return false;
        }
        const int error = av_read_frame(m_input.get(), m_packet.get());
        if (error == AVERROR_EOF) {
            break;
        }
        if (error < 0) {
            if (m_watcher.StopRequested()) {
                return false;
            }
            return FailAv("cannot read the input", error);
        }
        const bool ours = m_packet->stream_index == m_streamIndex;
        const bool ok = !ours || DecodePacket(m_packet.get());
        av_packet_unref(m_packet.get());
        if (!ok) {
            return false;
        }
    }
    // Drain the decoder, the resampler and the frame queue, then the encoder.
    if (!DecodePacket(nullptr)) {
        return false;
    }
    if (m_resampler && !Resample(nullptr, 0)) {
        return false;
    }
    return EncodeQueued(true) && Encode(nullptr);
}

bool CAudioTranscoder::DecodePacket(const AVPacket* packet) {
    int error = avcodec_send_packet(m_decoder.get(), packet);
    if (error == AVERROR_INVALIDDATA) {
        return true; // a damaged packet is skipped, as players do
    }
    if (error < 0 && error != AVERROR_EOF) {
        return FailAv("cannot decode the input", error);
    }
    for (;;) {
        error = avcodec_receive_frame(m_decoder.get(), m_decoded.get());
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) {
            return true;
        }
        if (error == AVERROR_INVALIDDATA) {
            continue;
        }
        if (error < 0) {
            return FailAv("cannot decode the input", error);
        }
        const bool ok = HandleFrame(m_decoded.get());
        av_frame_unref(m_decoded.get());
        if (!ok) {
            return false;
        }
    }
}

bool CAudioTranscoder::HandleFrame(AVFrame* frame) {
    if (m_inputDone || frame->nb_samples <= 0) {
        return true;
    }
    if (!SilenceNonFinite(frame)) {
        return false;
    }
    if (!ConfigureResampler(frame)) {
        return false;
    }
    const int rate = frame->sample_rate;
    if (m_positionFromTimestamp && frame->best_effort_timestamp != AV_NOPTS_VALUE) {
        m_inputPosition = PositionOf(frame);
        m_positionFromTimestamp = false;
    }
    const int64_t begin = SampleAt(m_options.m_startUs, rate);
    const int64_t end =
        m_options.m_durationUs < 0 || m_options.m_durationUs > INT64_MAX - m_options.m_startUs
            ? INT64_MAX
            : SampleAt(m_options.m_startUs + m_options.m_durationUs, rate);
    const int64_t first = m_inputPosition;
    const int64_t last = first + frame->nb_samples;
    m_inputPosition = last;
    if (first >= end) {
        m_inputDone = true;
        return true;
    }
    const int64_t from = std::max(first, begin);
    const int64_t to = std::min(last, end);
    if (to >= end) {
        m_inputDone = true;
    }
    if (to <= from) {
        return true;
    }

    // Point into the frame at the first sample to keep.
    const int skip = static_cast<int>(from - first);
    const int count = static_cast<int>(to - from);
    const AVSampleFormat format = static_cast<AVSampleFormat>(frame->format);
    const int bytesPerSample = av_get_bytes_per_sample(format);
    const int channels = frame->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    std::vector<const uint8_t*> planes(planar ? static_cast<size_t>(channels) : 1);
    for (size_t i = 0; i < planes.size(); ++i) {
        const size_t offset = static_cast<size_t>(skip) * bytesPerSample * (planar ? 1 : channels);
        planes[i] = frame->extended_data[i] + offset;
    }
    return Resample(planes.data(), count);
}

bool CAudioTranscoder::SilenceNonFinite(AVFrame* frame) {
    const AVSampleFormat format = static_cast<AVSampleFormat>(frame->format);
    const AVSampleFormat packed = av_get_packed_sample_fmt(format);
    if (packed != AV_SAMPLE_FMT_FLT && packed != AV_SAMPLE_FMT_DBL) {
        return true; // integer samples are always finite
    }
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int channels = frame->ch_layout.nb_channels;
    const int planes = planar ? channels : 1;
    const size_t count = static_cast<size_t>(frame->nb_samples) * (planar ? 1 : channels);
    auto visit = [&](auto* sampleType, bool change) {
        using Sample = std::remove_pointer_t<decltype(sampleType)>;
        bool found = false;
        for (int plane = 0; plane < planes; ++plane) {
            Sample* samples = reinterpret_cast<Sample*>(frame->extended_data[plane]);
            for (size_t i = 0; i < count; ++i) {
                if (!std::isfinite(samples[i])) {
                    found = true;
                    if (!change) {
                        return true;
                    }
                    samples[i] = 0;
                }
            }
        }
        return found;
    };
    // NaN and infinities are silence; the resampler would spread them over their neighbours.
    const bool isFloat = packed == AV_SAMPLE_FMT_FLT;
    const bool found = isFloat ? visit(static_cast<float*>(nullptr), false)
                               : visit(static_cast<double*>(nullptr), false);
    if (!found) {
        return true;
    }
    if (av_frame_make_writable(frame) < 0) {
        return Fail("out of memory");
    }
    isFloat ? visit(static_cast<float*>(nullptr), true)
            : visit(static_cast<double*>(nullptr), true);
    return true;
}

int64_t CAudioTranscoder::PositionOf(const AVFrame* frame) const {
    const AVRational timeBase = m_input->streams[m_streamIndex]->time_base;
    const int rate = frame->sample_rate;
    const int64_t position =
        av_rescale_q(frame->best_effort_timestamp - m_origin, timeBase, AVRational{1, rate});
    // A timestamp coarser than a sample (WMA and Matroska count whole milliseconds) places the
    // frame only to within one of its steps. Frames of one size follow each other without gaps:
    // a multiple of that size from the first frame within the step is where the frame is.
    const int64_t step = av_rescale_q(1, timeBase, AVRational{1, rate});
    const int64_t frameSize = std::gcd<int64_t>(m_originFrameSize, frame->nb_samples);
    if (step < 1 || frameSize <= step) {
        return position;
    }
    const int64_t onGrid = (position + frameSize / 2) / frameSize * frameSize;
    return std::llabs(onGrid - position) <= step ? onGrid : position;
}

bool CAudioTranscoder::ConfigureResampler(const AVFrame* frame) {
    AVChannelLayout layout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0) {
        return Fail("out of memory");
    }
    if (m_resampler && frame->sample_rate == m_inRate && frame->format == m_inFormat &&
        av_channel_layout_compare(&layout, &m_inLayout) == 0) {
        av_channel_layout_uninit(&layout);
        return true;
    }
    // The input changed its rate, format or channels: finish the old conversion first.
    if (m_resampler && !Resample(nullptr, 0)) {
        av_channel_layout_uninit(&layout);
        return false;
    }
    if (m_inRate > 0 && frame->sample_rate != m_inRate) {
        m_inputPosition = av_rescale(m_inputPosition, frame->sample_rate, m_inRate);
    }
    av_channel_layout_uninit(&m_inLayout);
    m_inLayout = layout;
    m_inRate = frame->sample_rate;
    m_inFormat = frame->format;

    SwrContext* resampler = nullptr;
    int error = swr_alloc_set_opts2(&resampler, &m_encoder->ch_layout, kWorkFormat,
                                    m_encoder->sample_rate, &m_inLayout,
                                    static_cast<AVSampleFormat>(m_inFormat), m_inRate, 0, nullptr);
    m_resampler.reset(resampler);
    if (error >= 0) {
        error = swr_init(resampler);
    }
    if (error < 0) {
        return FailAv("cannot convert the input's audio format", error);
    }
    return true;
}

bool CAudioTranscoder::Resample(const uint8_t* const* data, int count) {
    const int capacity = swr_get_out_samples(m_resampler.get(), count);
    if (capacity < 0) {
        return FailAv("cannot convert the input's audio format", capacity);
    }
    const int channels = m_encoder->ch_layout.nb_channels;
    if (capacity > m_convertCapacity) {
        av_freep(&m_convertBuffer);
        const int error =
            av_samples_alloc(m_convertPlanes.data(), nullptr, channels, capacity, kWorkFormat, 0);
        if (error < 0) {
            m_convertCapacity = 0;
            return Fail("out of memory");
        }
        m_convertBuffer = m_convertPlanes[0];
        m_convertCapacity = capacity;
    }
    const int converted = swr_convert(m_resampler.get(), m_convertPlanes.data(), m_convertCapacity,
                                      const_cast<const uint8_t**>(data), count);
    if (converted < 0) {
        return FailAv("cannot convert the input's audio format", converted);
    }
    if (converted == 0) {
        return true;
    }
    // The encoders take finite samples within full scale only: beyond it LAME aborts, the AAC
    // encoder may never finish a frame and the others refuse the frame.
    for (int channel = 0; channel < channels; ++channel) {
        float* samples = reinterpret_cast<float*>(m_convertPlanes[channel]);
        for (int i = 0; i < converted; ++i) {
            const float value = samples[i] * m_gain;
            samples[i] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
        }
    }
    if (av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(m_convertPlanes.data()),
                            converted) < converted) {
        return Fail("out of memory");
    }
    m_samplesQueued += converted;
    return EncodeQueued(false);
}

bool CAudioTranscoder::EncodeQueued(bool flush) {
    const int frameSize = m_encoder->frame_size > 0 ? m_encoder->frame_size : 1024;
    while (av_audio_fifo_size(m_fifo.get()) >= frameSize ||
           (flush && av_audio_fifo_size(m_fifo.get()) > 0)) {
        const int count = std::min(frameSize, av_audio_fifo_size(m_fifo.get()));
        AVFrame* frame = m_encoderFrame.get();
        if (frame->nb_samples != count || frame->data[0] == nullptr) {
            av_frame_unref(frame);
            frame->nb_samples = count;
            frame->format = kWorkFormat;
            frame->sample_rate = m_encoder->sample_rate;
            if (av_channel_layout_copy(&frame->ch_layout, &m_encoder->ch_layout) < 0 ||
                av_frame_get_buffer(frame, 0) < 0) {
                return Fail("out of memory");
            }
        } else if (av_frame_make_writable(frame) < 0) {
            return Fail("out of memory");
        }
        if (av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->data), count) <
            count) {
            return Fail("cannot queue the converted audio");
        }
        frame->pts = m_samplesEncoded;
        m_samplesEncoded += count;
        if (!Encode(frame)) {
            return false;
        }
    }
    return true;
}

bool CAudioTranscoder::Encode(AVFrame* frame) {
    int error = avcodec_send_frame(m_encoder.get(), frame);
    if (error < 0 && error != AVERROR_EOF) {
        return FailEncode(error);
    }
    for (;;) {
        error = avcodec_receive_packet(m_encoder.get(), m_packet.get());
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) {
            break;
        }
        if (error < 0) {
            return FailEncode(error);
        }
        m_packet->stream_index = m_outStream->index;
        ++m_packetsWritten;
        av_packet_rescale_ts(m_packet.get(), m_encoder->time_base, m_outStream->time_base);
        if (m_heldPacket) {
            // Held back one packet: the last one's padding is known only at the end.
            if (m_heldPacket->data != nullptr && !WritePacket(m_heldPacket.get())) {
                return false;
            }
            av_packet_move_ref(m_heldPacket.get(), m_packet.get());
        } else if (!WritePacket(m_packet.get())) {
            return false;
        }
    }
    if (frame == nullptr && m_heldPacket && m_heldPacket->data != nullptr) {
        // The MP3 muxer writes the padding the last packet declares into the LAME tag. The
        // encoder counts it from the last packet with audio, though it may flush one more
        // packet of padding alone: the padding is what all packets hold beyond the delay and
        // the samples.
        const int64_t frameSize = m_encoder->frame_size > 0 ? m_encoder->frame_size : 1152;
        const int64_t padding = std::clamp<int64_t>(
            m_packetsWritten * frameSize - m_encoder->initial_padding - m_samplesEncoded, 0,
            INT32_MAX);
        size_t size = 0;
        uint8_t* skip =
            av_packet_get_side_data(m_heldPacket.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
        if (skip == nullptr || size < 10) {
            skip = av_packet_new_side_data(m_heldPacket.get(), AV_PKT_DATA_SKIP_SAMPLES, 10);
            if (skip == nullptr) {
                return Fail("out of memory");
            }
            std::fill(skip, skip + 10, 0);
        }
        AV_WL32(skip + 4, static_cast<uint32_t>(padding));
        if (!WritePacket(m_heldPacket.get())) {
            return false;
        }
    }
    ReportProgress();
    return true;
}

bool CAudioTranscoder::WritePacket(AVPacket* packet) {
    const int error = av_write_frame(m_output.get(), packet);
    av_packet_unref(packet);
    return error >= 0 || FailAv("cannot write the output", error);
}

void CAudioTranscoder::ReportProgress() {
    const int64_t bytes = m_output && m_output->pb ? avio_tell(m_output->pb) : 0;
    m_progress.Update(bytes, static_cast<double>(m_samplesEncoded) / m_encoder->sample_rate);
}

double CAudioTranscoder::ExpectedSeconds() const {
    const double clip = m_options.m_durationUs >= 0 ? m_options.m_durationUs / 1e6 : -1.0;
    if (m_inputLength <= 0) {
        return clip;
    }
    const double available = m_inputLength - m_options.m_startUs / 1e6;
    return clip < 0 ? available : std::min(clip, available);
}

bool CAudioTranscoder::Finish(COutputFile& output) {
    if (m_samplesEncoded == 0) {
        return Fail(m_options.m_startUs > 0
                        ? "nothing to convert: the start time lies past the end of the input"
                        : "nothing to convert: the input holds no audio samples");
    }
    int error = av_write_trailer(m_output.get());
    if (error < 0) {
        return FailAv("cannot finish the output file", error);
    }
    const int64_t bytes = avio_size(m_output->pb);
    avio_flush(m_output->pb);
    if (m_output->pb->error < 0) {
        return FailAv("cannot write the output file", m_output->pb->error);
    }
    error = avio_closep(&m_output->pb);
    if (error < 0) {
        return FailAv("cannot close the output file", error);
    }
    if (m_target.MuxerName() == "ipod") {
        // Players that do not read the edit list find the priming and the padding in this tag.
        const int64_t frameSize = m_encoder->frame_size > 0 ? m_encoder->frame_size : 1024;
        const int64_t priming = m_encoder->initial_padding;
        const int64_t padding =
            std::max<int64_t>(0, m_packetsWritten * frameSize - priming - m_samplesEncoded);
        std::string tagError;
        if (!CMp4GaplessTag::Add(output.TempPath(), priming, padding, m_samplesEncoded, tagError)) {
            return Fail(tagError);
        }
    }
    // A result short of what was asked is no conversion of it: it must not take the output's
    // place (and replace an older, whole file there).
    const double seconds = static_cast<double>(m_samplesEncoded) / m_encoder->sample_rate;
    const double expected = ExpectedSeconds();
    constexpr double kTolerance = 1.0; // lengths are known to within a frame or a second
    if (expected > 0 && seconds + kTolerance < expected) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the input ends early: %.3f s of the %.3f s asked could be read (it is "
                      "damaged, or it changed while it was converted)",
                      seconds, expected);
        return Fail(text);
    }
    std::string commitError;
    bool committed = false;
    const bool finished =
        m_watcher.FinishUnlessStopped([&]() { committed = output.Commit(commitError); });
    if (!finished) {
        return false;
    }
    if (!committed) {
        return Fail(commitError);
    }
    m_progress.End(bytes, seconds);
    // The engine compares this with what it asked for: an input that ends early (damaged, or
    // cut while it was read) must not pass for a whole conversion.
    m_progress.PrintLine(CProgressReporter::FormatConvertedLine(seconds, m_inputLength));
    return true;
}
