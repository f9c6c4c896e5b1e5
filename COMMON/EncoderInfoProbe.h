// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <cstdint>
#include <string>

/// Reads the encoder's information line "Duration:%d Width:%d Height:%d Video:%d Audio:%d" from
/// the start of `text`, filling as many of the five values as match in order. Returns that count.
int ScanInfoLine(const char* text, int32_t* length, int32_t* width, int32_t* height, int32_t* video,
                 int32_t* audio);

/// Asks the encoder in the application folder for the media information of `path` ("-info").
/// Every read of the encoder's output is parsed on its own, so the line is recognised only when
/// it begins a read. The encoder is ended if it has not given a length within `timeoutMs`, and
/// it is always reaped. Returns 1 when a length is known (a picture without a length counts as
/// 300 seconds), else 0.
int ProbeWithEncoder(const std::string& appDir, const char* path, int32_t* length, int32_t* width,
                     int32_t* height, int32_t* video, int32_t* audio, int timeoutMs = 10000);
