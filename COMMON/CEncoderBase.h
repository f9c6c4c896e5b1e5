// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "RunOutcome.h"

struct ConvertRequest;
struct EncoderSetup;

/// The abstract encoder: what the encoder control needs of it.
class CEncoderBase {
public:
    virtual ~CEncoderBase() = default;
    virtual int bReserved1(void* a, void* b, void* c) = 0;
    virtual int bReserved2(void* a, void* b) = 0;
    /// Copies the request and builds the command line; 1 when one was built.
    virtual int bPrepare(ConvertRequest* request) = 0;
    /// Stops the running conversion.
    virtual int bStop() = 0;
    /// Runs the command line of the last bPrepare to its end.
    virtual int bRun(const char* outputPath, int targetType) = 0;
    virtual int bSetup(const EncoderSetup* setup) = 0;
    /// Called just before the encoder is deleted.
    virtual int bClose() = 0;
    /// Fills the request with the media information of `path`; 1 when its length is known.
    virtual int bGetMediaFileContent(const char* path, ConvertRequest* request) = 0;
    virtual void SetScriptEnabled(int flag) = 0;
    /// How the last bRun ended.
    virtual RunOutcome LastRunOutcome() const = 0;
};
