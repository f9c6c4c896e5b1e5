// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "CEncoderProcess.h"
#include "EngineOutlets.h"
#include "RunOutcome.h"

#include <functional>
#include <memory>

struct ConvertRequest;
struct EncoderSetup;
class CEncoderBase;

/// The engine's face towards the window: creates the encoder, probes added files, runs one
/// conversion per row on the batch worker, stops the running one and releases the encoder.
/// It owns its process runner and its encoder; several engines may convert at the same time.
class CEncoderCntl {
public:
    /// The outlets receive this engine's trace and event-log messages; they must outlive it.
    explicit CEncoderCntl(EngineOutlets outlets);
    ~CEncoderCntl();
    CEncoderCntl(const CEncoderCntl&) = delete;
    CEncoderCntl& operator=(const CEncoderCntl&) = delete;

    int bCreate(const EncoderSetup* setup);
    int bGetMediaFileContent(const char* path, ConvertRequest* request);
    /// Probes added files with the in-process stage alone, never starting the encoder for it
    /// (for callers that pay a process start per file); kept across bCreate.
    void SetInProcessProbeOnly(bool only);
    /// Keeps one encoder for the engine's lifetime and sends it every conversion, instead of
    /// starting the encoder for each one (off by default). A conversion that ends the encoder
    /// fails alone; the next one starts another encoder.
    void SetEncoderWorker(bool on);
    /// Converts one request. 1 when the encoder converted it, or when Stop ended the run (then
    /// LastRunOutcome says Stopped); 0 when it was refused, could not run or failed.
    int bDoConvert(ConvertRequest* request);
    int bStop();
    int bRelease();

    /// How the last bDoConvert ended.
    RunOutcome LastRunOutcome() const;

    /// How an unexpected failure while following the encoder is shown (the text "ERROR").
    void SetAlertHandler(std::function<void(const char* text)> handler);

    CEncoderBase* Encoder() const { return m_pEncoder.get(); }

private:
    void ReportError(const char* format, int line);

    EngineOutlets m_outlets;
    CEncoderProcess m_process; // made before the encoder and gone after it
    std::unique_ptr<CEncoderBase> m_pEncoder;
    RunOutcome m_outcome = RunOutcome::None;
    bool m_inProcessProbeOnly = false;
};
