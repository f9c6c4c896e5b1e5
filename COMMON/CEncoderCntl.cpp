// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CEncoderCntl.h"

#include "CFFmpegEncode.h"

#include <cstdio>
#include <utility>

namespace {

constexpr const char* kModuleName = "COMMON\\CEncoderCntl";

} // namespace

// m_process is built before the encoder and handed to it by reference; the member order in the
// class keeps it alive until after m_pEncoder is destroyed.
CEncoderCntl::CEncoderCntl(EngineOutlets outlets) : m_outlets(outlets), m_process(outlets) {}

CEncoderCntl::~CEncoderCntl() {
    // Releasing here detaches the runner from the encoder before the encoder is destroyed.
    bRelease();
}

void CEncoderCntl::ReportError(const char* format, int line) {
    char text[128];
    // The format takes the module name and then the line number; the text is cut at 127
    // characters.
    std::snprintf(text, sizeof text, format, kModuleName, line);
    m_outlets.eventLog.ReportEventLog(EVENTLOG_ERROR_TYPE, 1, text);
}

// 0 for a null setup or any exception; otherwise the encoder's bSetup result, which is 0 when the
// setup has no progress callback.
int CEncoderCntl::bCreate(const EncoderSetup* setup) {
    if (!setup) {
        return 0;
    }
    try {
        if (m_pEncoder) {
            // A second create replaces the encoder instead of leaking the first.
            bRelease();
        }
        auto encoder = std::make_unique<CFFmpegEncode>(m_process, m_outlets);
        // The flag may have been set before any encoder existed, so each new encoder receives it.
        encoder->SetInProcessProbeOnly(m_inProcessProbeOnly);
        m_pEncoder = std::move(encoder);
        return m_pEncoder->bSetup(setup);
    } catch (...) {
        return 0;
    }
}

int CEncoderCntl::bGetMediaFileContent(const char* path, ConvertRequest* request) {
    if (!path || !*path || !request || !m_pEncoder) {
        return 0;
    }
    return m_pEncoder->bGetMediaFileContent(path, request);
}

void CEncoderCntl::SetInProcessProbeOnly(bool only) {
    m_inProcessProbeOnly = only;
    if (m_pEncoder) {
        // bCreate makes no other encoder.
        static_cast<CFFmpegEncode*>(m_pEncoder.get())->SetInProcessProbeOnly(only);
    }
}

void CEncoderCntl::SetEncoderWorker(bool on) {
    m_process.SetServing(on);
}

int CEncoderCntl::bDoConvert(ConvertRequest* request) {
    // Cleared first, so an early return leaves None rather than the previous run's outcome.
    m_outcome = RunOutcome::None;
    if (!request) {
        ReportError("Module:%s,Line:%d,pointer is NULL ", 108);
        return 0;
    }
    if (!m_pEncoder) {
        return 0;
    }
    try {
        m_outcome = RunOutcome::Failed;
        // A refused request is a failure: the output file of an earlier run must not pass for it.
        if (m_pEncoder->bPrepare(request) != 1) {
            return 0;
        }
        int result = m_pEncoder->bRun(request->szOutputFile, request->nTargetType);
        m_outcome = m_pEncoder->LastRunOutcome();
        // The encoder can report Converted while bRun returns 0, for example when the progress
        // callback threw; the outcome then follows the result.
        if (result != 1 && m_outcome == RunOutcome::Converted) {
            m_outcome = RunOutcome::Failed;
        }
        return result;
    } catch (...) {
        ReportError("Module:%s,Line:%d,bDoConvert raise exception", 173);
        m_outlets.eventLog.ReportEventLog(EVENTLOG_ERROR_TYPE, 1, "");
        return 0;
    }
}

int CEncoderCntl::bStop() {
    if (!m_pEncoder) {
        return 0;
    }
    try {
        // Any exception from the encoder's stop is swallowed; the result is 1 whenever an encoder
        // exists.
        m_pEncoder->bStop();
    } catch (...) {
    }
    return 1;
}

int CEncoderCntl::bRelease() {
    if (m_pEncoder) {
        // The runner must not reach the encoder once it is gone.
        m_process.ForgetOwner();
        m_pEncoder->bClose();
        m_pEncoder.reset();
    }
    return 1;
}

RunOutcome CEncoderCntl::LastRunOutcome() const {
    return m_outcome;
}

void CEncoderCntl::SetAlertHandler(std::function<void(const char*)> handler) {
    m_process.SetAlertHandler(std::move(handler));
}
