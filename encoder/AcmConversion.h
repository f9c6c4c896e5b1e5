// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

class CAcmOptions;
class CRequestReader;

/// The exit code of a run that failed (other than on its command line).
constexpr int kAcmFailureExitCode = 1;

/// Converts as the parsed command line asks: progress and message lines go to `out`, error lines
/// to `err` (file descriptors). The quit key is read from standard input, or, for a serving
/// encoder, passed on by `quitSource`, the reader of its requests. Where the encoder
/// refuses the audio at the asked bit rate, tries again at a higher one. Returns the encoder's
/// exit code. The executable's conversion, kept apart from its process set-up so that the same
/// code can run inside another program.
int RunAcmConversion(const CAcmOptions& options, int out, int err,
                     CRequestReader* quitSource = nullptr);
