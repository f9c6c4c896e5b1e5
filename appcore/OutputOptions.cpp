// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "OutputOptions.h"

#include "TargetCodes.h"

#include <cstdio>

namespace {

// Every target tab offers this one sample-rate list, so the default index below stays valid for
// all four tabs.
const std::vector<std::string> s_sampleRates = {"8000",  "11025", "12000", "16000", "22050",
                                                "24000", "32000", "44100", "48000"};
// Index 7 of s_sampleRates is "44100"; reordering or extending the list means updating this index.
constexpr size_t kSampleRateDefault = 7; // 44100

struct TabChoices {
    int target;
    OutputChoices choices;
};

// Each tab's last number indexes its own bit-rate list: MP3 index 4 is "128", and WMA, AAC and M4A
// index 7 is also "128", so every tab starts at the same bit rate.
const TabChoices s_tabs[] = {
    {TARGET_MP3, {s_sampleRates, kSampleRateDefault, {"64", "80", "96", "112", "128", "160"}, 4}},
    {TARGET_WMA,
     {s_sampleRates,
      kSampleRateDefault,
      {"22", "32", "40", "48", "64", "80", "96", "128", "160"},
      7}},
    {TARGET_AAC,
     {s_sampleRates,
      kSampleRateDefault,
      {"16", "32", "48", "64", "80", "96", "112", "128", "160", "192", "224", "256"},
      7}},
    {TARGET_M4A,
     {s_sampleRates, kSampleRateDefault, {"16", "32", "48", "64", "80", "96", "112", "128"}, 7}},
};

} // namespace

const std::vector<std::string>& TargetTabCaptions() {
    // Built once, on the first call, from kOfferedTargets, so the order follows that table; later
    // calls return the same vector.
    static const std::vector<std::string> captions = [] {
        std::vector<std::string> all;
        for (const TargetInfo& target : kOfferedTargets) {
            all.push_back(target.szCaption);
        }
        return all;
    }();
    return captions;
}

// Compares against the caption of each tab's target entry, so a tab missing from s_tabs gives null
// even for an offered caption. The pointer refers to the static table and stays valid.
const OutputChoices* ChoicesForCaption(const std::string& caption) {
    for (const TabChoices& tab : s_tabs) {
        if (caption == FindTarget(tab.target)->szCaption) {
            return &tab.choices;
        }
    }
    return nullptr;
}

std::string VolumeCaption(int position) {
    char text[32];
    // Integer division truncates: position 128 gives "Vol:50%", 255 gives "Vol:99%", 256 gives
    // "Vol:100%".
    std::snprintf(text, sizeof text, "Vol:%d%%", position * 100 / 256);
    return text;
}
