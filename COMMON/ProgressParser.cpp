// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ProgressParser.h"

#include "TextScan.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

// With a picture the progress line has six more words before "time=". For "size=    1024kB
// time=12.87 ...", the two skipped words are "size=" and "1024kB", and the blank in " time="
// matches any run of blanks. ScanInt then stops at the '.', which gives 12.
bool ParseProgressSeconds(const char* line, int bHasVideo, int* seconds) {
    const int words = bHasVideo ? 8 : 2;
    const char* p = line;
    for (int i = 0; i < words && p; ++i) {
        p = SkipWord(p);
    }
    if (!p) {
        return false;
    }
    p = MatchLiteral(p, " time=");
    if (!p) {
        return false;
    }
    return ScanInt(p, seconds) != nullptr;
}

int ProgressPercent(int seconds, double duration) {
    // A duration of 0 makes this plus or minus infinity, which the clamps below catch. 0 / 0 gives
    // NaN, which yields 0.
    double percent = seconds / duration * 100.0;
    if (std::isnan(percent)) {
        return 0;
    }
    if (percent >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (percent <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(percent);
}

namespace {

// A finite number that is not negative, with what follows it; null when there is none.
const char* ScanSeconds(const char* p, double* value) {
    // The leading digit is required because strtod alone would also take leading blanks, a sign,
    // or "inf" and "nan".
    if (*p < '0' || *p > '9') {
        return nullptr;
    }
    char* end = nullptr;
    *value = std::strtod(p, &end);
    return end != p && std::isfinite(*value) ? end : nullptr;
}

} // namespace

bool ParseConvertedLine(const char* line, double* converted, double* inputLength) {
    const char* p = MatchLiteral(line, "Converted ");
    if (!p || !(p = ScanSeconds(p, converted)) || std::strncmp(p, " s; ", 4) != 0) {
        return false;
    }
    p += 4;
    // strcmp rather than a prefix match, so nothing may follow the phrase.
    if (std::strcmp(p, "the input's length is unknown") == 0) {
        *inputLength = -1.0;
        return true;
    }
    p = MatchLiteral(p, "the input lasts ");
    if (!p || !(p = ScanSeconds(p, inputLength))) {
        return false;
    }
    // The line must end right after " s"; any trailing text rejects it.
    return std::strcmp(p, " s") == 0;
}
