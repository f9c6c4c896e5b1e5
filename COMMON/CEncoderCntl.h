#pragma once

struct ConvertRequest;
struct EncoderSetup;
class CEncoderBase;
class CEncoderProcess;

/// The engine's face towards the window: creates the encoder, probes added files, runs one
/// conversion per row on the batch worker, stops the running one and releases the encoder.
class CEncoderCntl {
public:
    /// `process` is the program's one process runner; it must outlive this object.
    explicit CEncoderCntl(CEncoderProcess& process);
    /// Does not delete the encoder: the owner calls bRelease.
    ~CEncoderCntl() = default;
    CEncoderCntl(const CEncoderCntl&) = delete;
    CEncoderCntl& operator=(const CEncoderCntl&) = delete;

    int bCreate(const EncoderSetup* setup);
    int bGetMediaFileContent(const char* path, ConvertRequest* request);
    int bDoConvert(ConvertRequest* request);
    int bStop();
    int bRelease();

    CEncoderBase* Encoder() const { return m_pEncoder; }

private:
    CEncoderProcess& m_process;
    CEncoderBase* m_pEncoder = nullptr;
};
