#pragma once

#include "CEncoderBase.h"
#include "ConvertRequest.h"
#include "EncoderSetup.h"

#include <string>

class CEncoderProcess;

/// The encoder behind the encoder control: builds the command line for a request, runs it
/// through the process runner, turns the encoder's output into progress, and probes media files.
class CFFmpegEncode : public CEncoderBase {
public:
    explicit CFFmpegEncode(CEncoderProcess& process);

    int bReserved1(void* a, void* b, void* c) override;
    int bReserved2(void* a, void* b) override;
    int bPrepare(ConvertRequest* request) override;
    int bStop() override;
    int bRun(const char* outputPath, int targetType) override;
    int bSetup(const EncoderSetup* setup) override;
    int bClose() override;
    int bGetMediaFileContent(const char* path, ConvertRequest* request) override;
    int OnProcessEvent(int code, intptr_t value, int user) override;
    void SetScriptEnabled(int flag) override;

    /// The "-info" probe through the encoder executable.
    int bProbeWithEncoder(const char* path, int32_t* length, int32_t* width, int32_t* height,
                          int32_t* video, int32_t* audio);

    /// The command line built by the last bPrepare.
    const std::string& CommandLine() const { return m_commandLine; }

private:
    int OnOutputLine(intptr_t value);
    int ProbeThroughEncoder(const char* path, ConvertRequest* request);

    CEncoderProcess& m_process;
    ConvertRequest m_request{};
    std::string m_commandLine;
    int m_bFailed = 0;
    int m_bScriptEnabled = 1;
    char m_szAppDir[1024] = {};
    ProgressCallback m_pfnProgress = nullptr;
    void* m_pUser = nullptr;
};
