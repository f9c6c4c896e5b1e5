// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CFFmpegEncode.h"

#include "CEncoderProcess.h"
#include "EncoderCommandLine.h"
#include "EncoderInfoProbe.h"
#include "InputScript.h"
#include "MediaProbe.h"
#include "ProgressParser.h"
#include "TargetCodes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// Module codes the event log texts carry.
constexpr const char* kModuleName = "COMMON\\CFFmpegEncode";
constexpr unsigned kOutputModuleCode = 16776966; // printed as ffff06

// The engine's copy of a request has every text terminated within its field, whatever the caller
// left in the fields.
void TerminateTexts(ConvertRequest& request) {
    request.szAuthor[sizeof request.szAuthor - 1] = '\0';
    request.szAlbum[sizeof request.szAlbum - 1] = '\0';
    request.szCopyright[sizeof request.szCopyright - 1] = '\0';
    request.szComment[sizeof request.szComment - 1] = '\0';
    request.szSourceFile[sizeof request.szSourceFile - 1] = '\0';
    request.szOutputFile[sizeof request.szOutputFile - 1] = '\0';
    request.szScriptFile[sizeof request.szScriptFile - 1] = '\0';
    request.szStartTime[sizeof request.szStartTime - 1] = '\0';
    request.szEndTime[sizeof request.szEndTime - 1] = '\0';
}

// The source as the encoder is to find it from the input script: the script lives in another
// folder than the one a relative name is meant from.
std::string AbsoluteSource(const std::string& source) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(source, error);
    return error ? source : absolute.string();
}

// How an encoder run ended, in words for the trace.
std::string DescribeFailure(const ProcessResult& result) {
    if (result.nStartError != 0) {
        return std::string("the encoder could not be started: ") +
               std::strerror(result.nStartError);
    }
    if (result.nReadError != 0) {
        return std::string("the encoder's output could not be read: ") +
               std::strerror(result.nReadError);
    }
    if (result.nWaitStatus == -1) {
        return "the encoder's end could not be observed";
    }
    if (WIFSIGNALED(result.nWaitStatus)) {
        return "the encoder was ended by signal " + std::to_string(WTERMSIG(result.nWaitStatus));
    }
    return "the encoder ended with exit code " + std::to_string(WEXITSTATUS(result.nWaitStatus));
}

} // namespace

CFFmpegEncode::CFFmpegEncode(CEncoderProcess& process, EngineOutlets outlets)
    : m_process(process), m_outlets(outlets) {}

CFFmpegEncode::~CFFmpegEncode() {
    RemoveScript();
}

void CFFmpegEncode::RemoveScript() {
    if (!m_scriptPath.empty()) {
        unlink(m_scriptPath.c_str());
        m_scriptPath.clear();
    }
}

void CFFmpegEncode::ReportOutputLine(const char* line) {
    std::string text(line);
    char head[64];
    std::snprintf(head, sizeof head, "Module:%x,Line:%s,Error Info :", kOutputModuleCode,
                  "PostMessage");
    m_outlets.eventLog.ReportEventLog(EVENTLOG_ERROR_TYPE, 1, (head + text).c_str());
}

int CFFmpegEncode::Refuse(const std::string& reason) {
    // The trace names the file, as a command line would; its last error line is what a user is
    // shown as the reason.
    std::string source = m_request.szSourceFile;
    std::replace_if(
        source.begin(), source.end(), [](char c) { return c == '\n' || c == '\r'; },
        '?'); // one line per line
    m_outlets.trace.TraceWrite(("Not converted: " + source + "\n").c_str());
    m_outlets.trace.TraceWrite(("Error: " + reason + "\n").c_str());
    m_outcome = RunOutcome::Failed;
    return 0;
}

int CFFmpegEncode::bReserved1(void*, void*, void*) {
    return 1;
}

int CFFmpegEncode::bReserved2(void*, void*) {
    return 1;
}

int CFFmpegEncode::bSetup(const EncoderSetup* setup) {
    if (!setup || !setup->pfnProgress) {
        return 0;
    }
    m_pfnProgress = setup->pfnProgress;
    m_pUser = setup->pUser;
    m_bScriptEnabled = setup->bScriptEnabled;
    size_t length = strnlen(setup->szAppDir, sizeof m_szAppDir - 1);
    std::memcpy(m_szAppDir, setup->szAppDir, length);
    m_szAppDir[length] = '\0';
    return 1;
}

int CFFmpegEncode::bClose() {
    return 1;
}

void CFFmpegEncode::SetScriptEnabled(int flag) {
    m_bScriptEnabled = flag;
}

int CFFmpegEncode::bPrepare(ConvertRequest* request) {
    if (!request) {
        return 0;
    }
    try {
        // Every prepare starts the line afresh: a refused request leaves no older line to run.
        m_commandLine.clear();
        RemoveScript();
        m_request = *request;
        m_bFailed = 0;
        m_outcome = RunOutcome::None;
        m_heardConverted = false;
        TerminateTexts(m_request);

        const TargetInfo* target = FindTarget(m_request.nTargetType);
        if (!target) {
            return Refuse("the target code " + std::to_string(m_request.nTargetType) +
                          " names no output format");
        }

        // The caller finds the output under its full name, also after a refusal below.
        AppendExtension(request->szOutputFile, target->szExtension);
        if (PlanClip() != 1) {
            return 0;
        }

        std::string input(m_request.szSourceFile);
        if (request->bUseScript == 1) {
            request->bUseScript = m_bScriptEnabled;
            if (m_bScriptEnabled == 1 && ScriptVariantFor(input.c_str()) != ScriptVariant::None) {
                // The script holds the name on one line between quotes.
                if (input.find_first_of("\r\n") != std::string::npos) {
                    return Refuse("the name of \"" + input +
                                  "\" holds a line break, which the input script cannot carry");
                }
                // The script goes to a folder of this user's alone under a new name, so that
                // nobody can plant a link or a script of their own where the encoder reads it.
                std::string source = AbsoluteSource(input);
                const std::string& folder = m_scriptFolder.Path();
                m_scriptPath =
                    folder.empty() ? std::string() : CreateScript(folder, source.c_str());
                if (m_scriptPath.empty()) {
                    return Refuse(std::string("the input script could not be written in a "
                                              "private temporary folder: ") +
                                  std::strerror(errno));
                }
                input = m_scriptPath;
            }
        }

        m_commandLine = BuildConvertCommandLine(m_request, m_szAppDir, input, *target);

        std::string tail = LoggableCommandTail(m_commandLine);
        if (!tail.empty()) {
            m_outlets.eventLog.ReportEventLog(EVENTLOG_INFORMATION_TYPE, 3, tail.c_str());
        }
        return 1;
    } catch (...) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Module:%s,Line:%d,Unable to get output video convert interface", kModuleName,
                      289);
        m_outlets.eventLog.ReportEventLog(EVENTLOG_ERROR_TYPE, 1, text);
        return 0;
    }
}

int CFFmpegEncode::PlanClip() {
    // The probe's length without the second it adds; unknown (negative) for a request that was
    // never probed.
    const double total = m_request.bHasVideo ? m_request.dMediaDuration : m_request.dDuration;
    const double probed = total > 0 ? total - 1.0 : -1.0;
    const bool hasStart = m_request.szStartTime[0] != '\0';
    const bool hasEnd = m_request.szEndTime[0] != '\0';
    const long long start = hasStart ? TimeTextSeconds(m_request.szStartTime) : 0;
    m_startSeconds = static_cast<double>(start);
    if (probed >= 0 && start > probed) {
        return Refuse("the clip starts after the end of the file (" + ClockText(probed) + ")");
    }
    if (hasEnd) {
        const int length = ClipLengthSeconds(m_request.szStartTime, m_request.szEndTime);
        if (length < 0) {
            return Refuse(std::string("the clip ends before it starts (") + m_request.szEndTime +
                          " is before " + (hasStart ? m_request.szStartTime : "00:00:00") + ")");
        }
        if (length == 0) {
            return Refuse(std::string("the clip ends where it starts (") + m_request.szEndTime +
                          "): it holds nothing to convert");
        }
        const long long end = TimeTextSeconds(m_request.szEndTime);
        if (probed < 0 || end <= probed) {
            m_askedSeconds = length;
            return 1;
        }
    }
    // A clip that ends at or past the probed end, and a whole file, are converted to the real
    // end: a probe may come short of it, and a length would cut the output there.
    m_request.szEndTime[0] = '\0';
    m_askedSeconds = probed >= 0 ? probed - m_startSeconds : -1.0;
    return 1;
}

bool CFFmpegEncode::ConvertedAllAsked() {
    if (!m_heardConverted) {
        m_outlets.trace.TraceWrite(
            "Conversion failed: the encoder did not say how much it converted\n");
        return false;
    }
    // Where the source's audio ends before the probed end (a video whose sound stops early),
    // that end is what can be converted.
    double expected = m_askedSeconds;
    if (m_inputSeconds >= 0) {
        const double available = m_inputSeconds - m_startSeconds;
        expected = expected < 0 ? available : std::min(expected, available);
    } else if (m_request.nWidth > 0 && m_request.nHeight > 0) {
        // The probed length of a source with pictures is that of its longest stream; where its
        // sound ends, only the encoder could have said.
        expected = -1.0;
    }
    // Lengths are probed to within a frame or a whole second; a shortfall beyond that is real.
    constexpr double kTolerance = 1.0;
    if (expected <= 0 || m_convertedSeconds + kTolerance >= expected) {
        return true;
    }
    m_outlets.trace.TraceWrite(("Conversion failed: only " + ClockText(m_convertedSeconds) +
                                " of the " + ClockText(expected) +
                                " asked were converted: the source ends early (it is damaged, "
                                "or it changed while it was converted)\n")
                                   .c_str());
    return false;
}

int CFFmpegEncode::bRun(const char*, int) {
    // Until the end of the run says otherwise, it failed: a run abandoned after an unexpected
    // error never reports its end.
    m_outcome = RunOutcome::Failed;
    m_process.Init(m_commandLine, this);
    const int started = m_process.bStart();
    RemoveScript();
    if (started != 1 || m_bFailed) {
        return 0;
    }
    return m_outcome == RunOutcome::Failed ? 0 : 1;
}

int CFFmpegEncode::bStop() {
    try {
        m_process.Stop();
    } catch (...) {
    }
    return 1;
}

void CFFmpegEncode::OnProcessStart(pid_t) {}

void CFFmpegEncode::OnProcessEnd(const ProcessResult& result) {
    if (result.bStopped) {
        // The bar stays where it was; the batch converts the source again another time.
        m_outcome = RunOutcome::Stopped;
        return;
    }
    if (!result.ExitedCleanly()) {
        // Neither 100 nor "Complete": an output left by an earlier run must not pass for this one.
        m_outcome = RunOutcome::Failed;
        m_outlets.trace.TraceWrite(
            ("Conversion failed: " + DescribeFailure(result) + "\n").c_str());
        return;
    }
    if (!ConvertedAllAsked()) {
        // An output that ends early is no conversion of what was asked.
        m_outcome = RunOutcome::Failed;
        return;
    }
    m_outcome = RunOutcome::Converted;
    try {
        if (m_pfnProgress) {
            m_pfnProgress(100, m_pUser);
        }
    } catch (...) {
        m_bFailed = 1;
    }
}

void CFFmpegEncode::OnProcessLine(const std::string& line) {
    if (line.empty() || line[0] == '\0') {
        return;
    }
    // Lines are parsed by their first 511 characters.
    char buffer[512];
    size_t length = strnlen(line.c_str(), sizeof buffer - 1);
    std::memcpy(buffer, line.c_str(), length);
    buffer[length] = '\0';
    try {
        double converted = 0.0;
        double input = -1.0;
        if (ParseConvertedLine(buffer, &converted, &input)) {
            m_heardConverted = true;
            m_convertedSeconds = converted;
            m_inputSeconds = input;
            return;
        }
        int seconds = 0;
        if (!ParseProgressSeconds(buffer, m_request.bHasVideo, &seconds)) {
            // Everything the encoder prints besides progress goes to the event log.
            ReportOutputLine(buffer);
            return;
        }
        double duration = m_request.bHasVideo ? m_request.dMediaDuration : m_request.dDuration;
        int percent = ProgressPercent(seconds, duration);
        if (m_pfnProgress) {
            // A position outside the file is shown as 1, not clamped to 99.
            m_pfnProgress(percent >= 1 && percent <= 99 ? percent : 1, m_pUser);
        }
        if (percent >= 100) {
            ReportOutputLine(buffer);
        }
    } catch (...) {
        m_bFailed = 1;
        ReportOutputLine(buffer);
    }
}

int CFFmpegEncode::bProbeWithEncoder(const char* path, int32_t* length, int32_t* width,
                                     int32_t* height, int32_t* video, int32_t* audio) {
    return ProbeWithEncoder(m_szAppDir, path, length, width, height, video, audio);
}

int CFFmpegEncode::ProbeThroughEncoder(const char* path, ConvertRequest* request) {
    int32_t length = 0;
    int result = bProbeWithEncoder(path, &length, &request->nWidth, &request->nHeight,
                                   &request->bHasVideo, &request->bHasAudio);
    if (result == 1) {
        if (request->bHasVideo) {
            request->dMediaDuration = length + 1.0;
        } else {
            request->dDuration = length + 1.0;
        }
        request->bUseScript = 0;
    }
    return result;
}

int CFFmpegEncode::ProbeInProcess(const char* path, ConvertRequest* request) {
    if (ProbeMediaStreams(path, &request->dMediaDuration, &request->bHasVideo, &request->bHasAudio,
                          &request->nWidth, &request->nHeight) < 0) {
        return 0;
    }
    const bool picture = request->nWidth > 0 && request->nHeight > 0;
    if (request->dMediaDuration > 0 && picture) {
        request->bUseScript = 1;
        request->dMediaDuration += 1.0;
        return 1;
    }
    // The rest as the encoder's "-info" answer would fill it: whole seconds, a file shorter
    // than a second lasting one, a picture of unknown length five minutes.
    int32_t length = static_cast<int32_t>(std::min(request->dMediaDuration, 2147483646.0));
    if (request->dMediaDuration > 0 && length == 0) {
        length = 1;
    }
    if (length == 0 && request->bHasVideo == 1 && picture) {
        length = 300;
    }
    if (length <= 0) {
        return 0;
    }
    if (request->bHasVideo) {
        request->dMediaDuration = length + 1.0;
    } else {
        request->dDuration = length + 1.0;
    }
    request->bUseScript = 0;
    return 1;
}

int CFFmpegEncode::bGetMediaFileContent(const char* path, ConvertRequest* request) {
    if (!path || !request) {
        return 0;
    }
    if (m_bInProcessProbeOnly) {
        try {
            return ProbeInProcess(path, request);
        } catch (...) {
            return 0;
        }
    }
    try {
        ProbeMediaStreams(path, &request->dMediaDuration, &request->bHasVideo, &request->bHasAudio,
                          &request->nWidth, &request->nHeight);
        if (request->dMediaDuration > 0 && request->nWidth > 0 && request->nHeight > 0) {
            // A source with a picture that the demuxers can measure is read through the script.
            request->bUseScript = 1;
            request->dMediaDuration += 1.0;
            return 1;
        }
        return ProbeThroughEncoder(path, request);
    } catch (...) {
    }
    try {
        if (ProbeThroughEncoder(path, request) == 1) {
            return 1;
        }
    } catch (...) {
    }
    char text[80];
    std::snprintf(text, sizeof text, "Module:%x,bGetMediaFileContent raise exception",
                  kOutputModuleCode);
    m_outlets.eventLog.ReportEventLog(EVENTLOG_ERROR_TYPE, 1, text);
    return 0;
}
