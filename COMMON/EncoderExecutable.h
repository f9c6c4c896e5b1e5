// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// What the engine needs to know to start the encoder executable.

/// The access token the encoder expects as its first argument. It never reaches a log.
constexpr const char* kEncoderAccessToken = "hhs-zhuw-xqcfyibrgrqtmv";

/// The encoder executable's file name in the application folder.
constexpr const char* kEncoderExecutable = "acm.exe";

/// The environment variable through which the engine tells the encoder its own process id: the
/// encoder asks to end with its parent and, when its parent is already another process, ends at
/// once.
constexpr const char* kEncoderParentPidVariable = "QEL_ENCODER_PARENT_PID";
