// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>
#include <vector>

/// The choices the output panel offers for one target tab: the entries of the sample-rate and
/// bit-rate lists, in list order, and the index of each list's default.
struct OutputChoices {
    std::vector<std::string> sampleRates;
    size_t defaultSampleRate;
    std::vector<std::string> bitRates;
    size_t defaultBitRate;
};

/// The target tabs' captions, in tab order: "To MP3", "To WMA", "To AAC", "To M4A".
const std::vector<std::string>& TargetTabCaptions();

/// The choices for a tab caption (exact, case-sensitive); null for a caption of no tab.
const OutputChoices* ChoicesForCaption(const std::string& caption);

/// The volume caption for a slider position: "Vol:%d%%" with position * 100 / 256.
std::string VolumeCaption(int position);
