// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <cstdint>
#include <string>

/// Adds the gapless playback tag players read ("iTunSMPB": the encoder's priming, the last
/// frame's padding and the source's sample count) to a finished MP4 file whose index (moov)
/// lies in front of its audio: the tag goes into the index's tag list (moov/udta/meta/ilst), the
/// audio moves back by the tag's size and the index's chunk offsets follow it.
class CMp4GaplessTag {
public:
    /// The tag's text for the given counts.
    static std::string Text(int64_t priming, int64_t padding, int64_t samples);

    /// Rewrites the file at path in place. False with a message when the file is not laid out
    /// as the muxer writes it (no tag list, index behind the audio) or cannot be rewritten.
    static bool Add(const std::string& path, int64_t priming, int64_t padding, int64_t samples,
                    std::string& error);
};
