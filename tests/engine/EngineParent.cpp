// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// A program that converts one source with the engine and the real encoder, for tests that end
// it from outside while the encoder runs.
//   engine_parent APP_FOLDER SOURCE OUTPUT_WITHOUT_EXTENSION
#include "CEncoderCntl.h"
#include "ChildProcess.h"
#include "ConvertRequest.h"
#include "EncoderSetup.h"
#include "EngineTestSupport.h"
#include "TargetCodes.h"

#include <cstdio>

namespace {

void NoProgress(int, void*) {}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: engine_parent APP_FOLDER SOURCE OUTPUT\n");
        return 2;
    }
    IgnoreBrokenPipes();
    CapturingOutlets outlets;
    CEncoderCntl control(outlets.Outlets());
    EncoderSetup setup{};
    setup.bScriptEnabled = 1;
    setup.pfnProgress = NoProgress;
    std::snprintf(setup.szAppDir, sizeof setup.szAppDir, "%s", argv[1]);
    if (control.bCreate(&setup) != 1) {
        return 2;
    }
    ConvertRequest request = SampleRequest(TARGET_MP3, argv[2], argv[3], 0, "");
    return control.bDoConvert(&request) == 1 ? 0 : 1;
}
