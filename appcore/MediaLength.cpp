// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "MediaLength.h"

#include "ConvertRequest.h"

#include <cmath>

namespace {

// What the probe adds to every length it stores.
constexpr double kProbeExtra = 1.0;
// Below this a fraction of a second is rounding, not sound.
constexpr double kFractionTolerance = 0.001;
// The longest length a whole-second count holds.
constexpr double kLongest = 2147483647.0;

} // namespace

double TrueLength(const ConvertRequest& request) {
    const double stored = request.dDuration - kProbeExtra;
    if (!(stored > 0)) {
        return 0;
    }
    // An audio source is measured in whole seconds by the encoder; the demuxers' measure kept in
    // dMediaDuration has the fraction, when it is the same length.
    const double measured = request.dMediaDuration;
    if (request.bHasVideo == 0 && request.bUseScript == 0 && measured > 0 &&
        std::floor(measured) == stored) {
        return measured;
    }
    return stored;
}

int WholeSecondsUp(double seconds) {
    if (!(seconds > 0)) {
        return 0;
    }
    if (seconds >= kLongest) {
        return static_cast<int>(kLongest);
    }
    const double whole = std::floor(seconds);
    return static_cast<int>(seconds - whole > kFractionTolerance ? whole + 1 : whole);
}
