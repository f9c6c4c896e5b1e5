// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <cstdint>

/// Measures a media file with the system's demuxers: the length (the larger of the last video
/// stream's and the last audio stream's length, in seconds), the presence of video and audio,
/// and the picture size. Cover art is not a picture. Every present out-parameter is set to 0
/// first; a missing, empty or unreadable file fails with all of them 0.
/// Returns 0 on success, a negative error code on failure.
int ProbeMediaStreams(const char* path, double* length, int32_t* video, int32_t* audio,
                      int32_t* width, int32_t* height);
