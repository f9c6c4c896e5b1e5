// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "TargetCodes.h"

#include <cstring>

const TargetInfo* FindTarget(int code) {
    // A linear search of the four-entry table. The returned pointer points into the static table
    // and never dangles.
    for (const TargetInfo& target : kOfferedTargets) {
        if (target.nCode == code) {
            return &target;
        }
    }
    return nullptr;
}

int TargetCodeFromCaption(const char* caption) {
    // A null or empty caption is answered before strcmp, which must not get null.
    if (!caption || !*caption) {
        return TARGET_NONE;
    }
    for (const TargetInfo& target : kOfferedTargets) {
        if (std::strcmp(target.szCaption, caption) == 0) {
            return target.nCode;
        }
    }
    return TARGET_NONE;
}
