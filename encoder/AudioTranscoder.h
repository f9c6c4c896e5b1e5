// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "AcmOptions.h"
#include "AvSupport.h"
#include "TargetFormat.h"

#include <cstdint>
#include <string>
#include <vector>

class COutputFile;
class CProgressReporter;
class CQuitWatcher;

/// Converts the audio of one input into one output file: demux, decode, cut to the sample,
/// remix and resample, apply the volume and keep every sample finite and within full scale, cut
/// into encoder frames, encode and mux. Stops
/// promptly when the watcher sees the quit key.
class CAudioTranscoder {
public:
    enum class Result { Done, Stopped, Failed };

    CAudioTranscoder(const CAcmOptions& options, CQuitWatcher& watcher,
                     CProgressReporter& progress);
    ~CAudioTranscoder();
    CAudioTranscoder(const CAudioTranscoder&) = delete;
    CAudioTranscoder& operator=(const CAudioTranscoder&) = delete;

    /// Runs the whole conversion. On failure Error() says why; in no case but Done is a file
    /// left at the output path.
    Result Run();

    const std::string& Error() const { return m_error; }

    /// True when the run failed because the encoder refused the audio at the asked bit rate
    /// (the WMA encoder does so for some very loud audio at low rates).
    bool BitRateTooLow() const { return m_bitRateTooLow; }

private:
    bool CheckPaths(std::string& mediaPath);
    bool OpenInput(const std::string& mediaPath);
    void MeasureInputLength();
    bool OpenEncoder();
    bool OpenOutput(COutputFile& output);
    /// Adds a stream for the input's cover picture when it has one and the container keeps it.
    bool AddCoverPicture();
    bool SeekToStart();
    bool FindOrigin();
    int64_t PositionOf(const AVFrame* frame) const;
    bool ReadAll();
    bool DecodePacket(const AVPacket* packet);
    bool HandleFrame(AVFrame* frame);
    bool SilenceNonFinite(AVFrame* frame);
    bool ConfigureResampler(const AVFrame* frame);
    bool Resample(const uint8_t* const* data, int count);
    bool EncodeQueued(bool flush);
    bool Encode(AVFrame* frame);
    bool WritePacket(AVPacket* packet);
    bool Finish(COutputFile& output);
    bool Fail(const std::string& message);
    /// The seconds this run should convert: the clip, bounded by what the input says it holds;
    /// -1 when neither is known.
    double ExpectedSeconds() const;
    bool FailAv(const std::string& what, int error);
    bool FailEncode(int error);
    void ReportProgress();

    const CAcmOptions& m_options;
    CQuitWatcher& m_watcher;
    CProgressReporter& m_progress;
    CTargetFormat m_target;
    AVIOInterruptCB m_interrupt{};
    std::string m_error;
    bool m_bitRateTooLow = false;

    std::string m_mediaPath;
    av::InputPtr m_input;
    int m_streamIndex = -1;
    av::CodecPtr m_decoder;
    av::CodecPtr m_encoder;
    av::OutputPtr m_output;
    AVStream* m_outStream = nullptr;
    AVStream* m_coverStream = nullptr; // the cover picture's, when one is copied
    int m_coverSource = -1;            // the input stream it comes from
    av::ResamplerPtr m_resampler;
    av::FifoPtr m_fifo;
    av::FramePtr m_decoded;
    av::FramePtr m_encoderFrame;
    av::PacketPtr m_packet;
    av::PacketPtr m_heldPacket; // the last encoded packet, when the muxer needs its padding
    std::vector<uint8_t*> m_convertPlanes;
    uint8_t* m_convertBuffer = nullptr;
    int m_convertCapacity = 0;

    // The resampler's current input; a change mid-stream rebuilds it.
    int m_inRate = 0;
    int m_inFormat = -1;
    AVChannelLayout m_inLayout{};

    // Cutting: input position in samples of m_inRate counted from the first decoded sample.
    int64_t m_inputPosition = 0;
    bool m_positionFromTimestamp = false;
    int64_t m_origin = AV_NOPTS_VALUE; // timestamp of the first decoded frame, after a seek
    int m_originFrameSize = 0;         // and its length in samples
    bool m_inputDone = false;

    // The chosen stream's length in seconds when the conversion began; -1 when unknown.
    double m_inputLength = -1.0;

    float m_gain = 1.0f;
    int64_t m_samplesEncoded = 0; // output samples handed to the encoder
    int64_t m_samplesQueued = 0;  // output samples produced by the resampler
    int64_t m_packetsWritten = 0; // encoded audio packets handed to the muxer
};
