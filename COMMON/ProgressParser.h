// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// Reading the encoder's progress lines, such as
//   size=    1024kB time=12.87 bitrate= 128.0kbits/s
// The position is taken in whole seconds, rounded down.

/// Reads the seconds of a progress line: two blank-separated words (eight when the source has a
/// picture), then "time=" and an integer. False when the line does not have that shape.
bool ParseProgressSeconds(const char* line, int bHasVideo, int* seconds);

/// seconds / duration * 100, cut towards zero. A result outside the int range (or a duration of
/// 0) is clamped to it, and a result that is not a number gives 0.
int ProgressPercent(int seconds, double duration);

/// Reads the line the encoder prints after a finished conversion, "Converted 29.980 s; the input
/// lasts 30.000 s" (or "...; the input's length is unknown", which gives a negative length).
/// False when the line does not have that shape.
bool ParseConvertedLine(const char* line, double* converted, double* inputLength);
