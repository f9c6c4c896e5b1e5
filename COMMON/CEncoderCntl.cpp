#include "CEncoderCntl.h"

#include "CFFmpegEncode.h"
#include "EventLog.h"

#include <cstdio>

namespace {

constexpr const char* kModuleName = "COMMON\\CEncoderCntl";

void ReportError(const char* format, int line) {
    char text[128];
    std::snprintf(text, sizeof text, format, kModuleName, line);
    ReportEventLog(EVENTLOG_ERROR_TYPE, 1, text);
}

} // namespace

CEncoderCntl::CEncoderCntl(CEncoderProcess& process) : m_process(process) {}

int CEncoderCntl::bCreate(const EncoderSetup* setup) {
    if (!setup) {
        return 0;
    }
    try {
        if (m_pEncoder) {
            // A second create replaces the encoder instead of leaking the first.
            bRelease();
        }
        m_pEncoder = new CFFmpegEncode(m_process);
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

int CEncoderCntl::bDoConvert(ConvertRequest* request) {
    if (!request) {
        ReportError("Module:%s,Line:%d,pointer is NULL ", 108);
        return 0;
    }
    if (!m_pEncoder) {
        return 0;
    }
    try {
        if (m_pEncoder->bPrepare(request) != 1) {
            // Nothing to run; the batch judges the row by its output file.
            return 1;
        }
        return m_pEncoder->bRun(request->szOutputFile, request->nTargetType);
    } catch (...) {
        ReportError("Module:%s,Line:%d,bDoConvert raise exception", 173);
        ReportEventLog(EVENTLOG_ERROR_TYPE, 1, "");
        return 0;
    }
}

int CEncoderCntl::bStop() {
    if (!m_pEncoder) {
        return 0;
    }
    try {
        m_pEncoder->bStop();
    } catch (...) {
    }
    return 1;
}

int CEncoderCntl::bRelease() {
    if (m_pEncoder) {
        m_pEncoder->bClose();
        delete m_pEncoder;
        m_pEncoder = nullptr;
    }
    return 1;
}
