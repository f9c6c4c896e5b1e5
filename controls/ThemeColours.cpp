// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ThemeColours.h"

#include <algorithm>
#include <cmath>

namespace ThemeColours {

namespace {

const wxColour kWhite(255, 255, 255);
const wxColour kBlack(0, 0, 0);

// Undoes the sRGB curve: 0..255 is scaled to 0..1, linear below 0.04045 and a power of 2.4 above.
double Linear(unsigned char channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(const wxColour& colour) {
    return 0.2126 * Linear(colour.Red()) + 0.7152 * Linear(colour.Green()) +
           0.0722 * Linear(colour.Blue());
}

double ContrastRatio(const wxColour& a, const wxColour& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    // Lighter over darker, so argument order does not matter. The 0.05 keeps the denominator
    // positive, giving 1.05 / 0.05 = 21 for black and white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(const wxColour& background) {
    return ContrastRatio(background, kWhite) > ContrastRatio(background, kBlack);
}

wxColour Readable(const wxColour& background, const std::vector<wxColour>& candidates) {
    for (const wxColour& candidate : candidates) {
        // Order matters: the earliest candidate that passes wins.
        if (candidate.IsOk() && ContrastRatio(candidate, background) >= kMinContrast) {
            return candidate;
        }
    }
    // Also reached for an empty candidate list.
    return IsDark(background) ? kWhite : kBlack;
}

wxColour ForBackground(const wxColour& own, const wxColour& background,
                       const std::vector<wxColour>& themeCandidates) {
    // On a light background own is returned unchecked, even when invalid or low in contrast.
    if (!IsDark(background)) {
        return own;
    }
    if (own.IsOk() && ContrastRatio(own, background) >= kMinContrast) {
        return own;
    }
    return Readable(background, themeCandidates);
}

} // namespace ThemeColours
