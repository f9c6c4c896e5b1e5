#include "ProgressParser.h"

#include "TextScan.h"

#include <climits>
#include <cmath>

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
