// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "TextScan.h"

#include <climits>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

const char* SkipSpaces(const char* p) {
    while (IsBlank(*p)) {
        ++p;
    }
    return p;
}

const char* SkipWord(const char* p) {
    p = SkipSpaces(p);
    // Null here, at the end of the text, lets ParseProgressSeconds reject a line with too few
    // words.
    if (!*p) {
        return nullptr;
    }
    while (*p && !IsBlank(*p)) {
        ++p;
    }
    return p;
}

const char* ScanInt(const char* p, int* value) {
    p = SkipSpaces(p);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return nullptr;
    }
    // A long long holds 2147483648, the magnitude of INT_MIN, so negating it and casting gives
    // INT_MIN exactly.
    long long magnitude = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    while (*p >= '0' && *p <= '9') {
        // Once the limit is reached, further digits are still consumed but ignored. "99999999999"
        // gives INT_MAX and a position after all its digits.
        if (magnitude < limit) {
            magnitude = magnitude * 10 + (*p - '0');
            if (magnitude > limit) {
                magnitude = limit;
            }
        }
        ++p;
    }
    *value = static_cast<int>(negative ? -magnitude : magnitude);
    return p;
}

const char* MatchLiteral(const char* p, const char* literal) {
    while (*literal) {
        // A blank in the literal skips every blank on both sides, so " time=" matches "time=" and
        // "   time=".
        if (IsBlank(*literal)) {
            p = SkipSpaces(p);
            literal = SkipSpaces(literal);
            continue;
        }
        if (*p != *literal) {
            return nullptr;
        }
        ++p;
        ++literal;
    }
    return p;
}
