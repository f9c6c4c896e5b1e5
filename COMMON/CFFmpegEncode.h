// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "CEncoderBase.h"
#include "ConvertRequest.h"
#include "EncoderSetup.h"
#include "EngineOutlets.h"
#include "PrivateFolder.h"
#include "ProcessEvents.h"

#include <string>

class CEncoderProcess;

/// The encoder behind the encoder control: builds the command line for a request, runs it
/// through the process runner, turns the encoder's output into progress, and probes media files.
class CFFmpegEncode : public CEncoderBase, public ProcessEvents {
public:
    /// `process` is the engine's runner and must outlive the encoder, as must the outlets.
    CFFmpegEncode(CEncoderProcess& process, EngineOutlets outlets);
    ~CFFmpegEncode() override;

    int bReserved1(void* a, void* b, void* c) override;
    int bReserved2(void* a, void* b) override;
    int bPrepare(ConvertRequest* request) override;
    int bStop() override;
    int bRun(const char* outputPath, int targetType) override;
    int bSetup(const EncoderSetup* setup) override;
    int bClose() override;
    int bGetMediaFileContent(const char* path, ConvertRequest* request) override;
    void SetScriptEnabled(int flag) override;
    RunOutcome LastRunOutcome() const override { return m_outcome; }

    /// The "-info" probe through the encoder executable.
    int bProbeWithEncoder(const char* path, int32_t* length, int32_t* width, int32_t* height,
                          int32_t* video, int32_t* audio);

    /// Probes with the in-process stage alone: bGetMediaFileContent then never starts the
    /// encoder's "-info" mode, and a file the demuxers cannot measure fails.
    void SetInProcessProbeOnly(bool only) { m_bInProcessProbeOnly = only; }

    /// The command line built by the last bPrepare.
    const std::string& CommandLine() const { return m_commandLine; }

    // The runner's events of a run started by bRun.
    void OnProcessStart(pid_t pid) override;
    /// One line of the encoder's output: progress, or a report to the event log.
    void OnProcessLine(const std::string& line) override;
    /// 100 and success only for an encoder that exited cleanly; a stopped run stays where it was.
    void OnProcessEnd(const ProcessResult& result) override;

private:
    int ProbeThroughEncoder(const char* path, ConvertRequest* request);
    /// Fills the request's probe fields from the demuxers alone, as the two stages would.
    int ProbeInProcess(const char* path, ConvertRequest* request);
    void ReportOutputLine(const char* line);
    /// Refuses the request with a reason that the trace keeps for the user.
    int Refuse(const std::string& reason);
    /// Decides the clip of the request copy: refuses a clip that holds nothing, and converts to
    /// the real end when the clip ends at or past the probed end. 1 when it can be converted.
    int PlanClip();
    /// True when the encoder converted as much as was asked; otherwise traces why not.
    bool ConvertedAllAsked();
    void RemoveScript();

    CEncoderProcess& m_process;
    EngineOutlets m_outlets;
    ConvertRequest m_request{};
    std::string m_commandLine;
    int m_bFailed = 0;
    RunOutcome m_outcome = RunOutcome::None;
    int m_bScriptEnabled = 1;
    bool m_bInProcessProbeOnly = false;
    char m_szAppDir[1024] = {};
    ProgressCallback m_pfnProgress = nullptr;
    void* m_pUser = nullptr;

    // What the run is to convert: from m_startSeconds, m_askedSeconds long (negative: to the
    // end of a source of unknown length), and what the encoder said it converted.
    double m_startSeconds = 0.0;
    double m_askedSeconds = -1.0;
    bool m_heardConverted = false;
    double m_convertedSeconds = 0.0;
    double m_inputSeconds = -1.0;

    // The input script of the prepared run, in a folder of this user's alone; removed after it.
    PrivateFolder m_scriptFolder;
    std::string m_scriptPath;
};
