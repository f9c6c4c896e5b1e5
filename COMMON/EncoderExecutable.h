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

/// After the access token, alone: the encoder serves conversion requests read from its standard
/// input, one after another, until the end of that input.
constexpr const char* kEncoderServeOption = "--serve";

/// A request to a serving encoder: "run <id> <length>" and a line feed, then <length> bytes, the
/// arguments after the program name each ended by a NUL byte. The quit key stops the running one.
constexpr const char* kEncoderRequestWord = "run";

/// The line with which a serving encoder ends its answer: "acm-done <id> <exit code>".
constexpr const char* kEncoderAnswerWord = "acm-done";
