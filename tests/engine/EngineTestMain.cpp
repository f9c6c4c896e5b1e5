// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The main of the test programs that run the engine in their own process: set up as a program
// using the engine is, then every test.
#include "ChildProcess.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The engine writes the quit key to encoders that may have just exited.
    IgnoreBrokenPipes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
