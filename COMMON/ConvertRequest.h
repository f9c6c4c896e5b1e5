// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <cstdint>
#include <type_traits>

/// Everything about one source file and one conversion of it: a flat, fixed-size record that the
/// probe fills when the file is added and the batch completes before the conversion. Text is held
/// in zero-terminated fixed arrays; a zeroed record is empty.
struct ConvertRequest {
    double dBitrate;    // kbit/s
    double dSampleRate; // Hz
    int32_t nChannels;  // 1 mono, 2 stereo
    int32_t nVolume;    // 256 leaves the level unchanged
    char szAuthor[256];
    char szAlbum[256];
    char szCopyright[256];
    char szComment[256];
    double dMediaDuration; // probed length + 1 s, for sources with a picture
    int32_t nWidth;
    int32_t nHeight;
    double dDuration; // the length progress, the list and the clip dialog use
    char szSourceFile[1025];
    char szOutputFile[1025]; // without extension; the engine appends it
    char szScriptFile[1025];
    int32_t nTargetType;
    int32_t bHasVideo;
    int32_t bHasAudio;
    int32_t bUseScript;
    char szStartTime[16]; // "hh:mm:ss", empty = from the beginning
    char szEndTime[20];   // "hh:mm:ss", empty = to the end
};

static_assert(std::is_trivially_copyable<ConvertRequest>::value, "the request is copied whole");
static_assert(std::is_standard_layout<ConvertRequest>::value, "the request is a plain record");
