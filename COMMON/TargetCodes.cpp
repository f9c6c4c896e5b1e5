// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "TargetCodes.h"

#include <cstring>

namespace {

const TargetInfo s_targets[] = {
    {TARGET_WMA, "To WMA", " -vn -acodec wmav2 ", ".wma"},
    {TARGET_MP3, "To MP3", " -vn -acodec mp3 ", ".mp3"},
    {TARGET_AAC, "To AAC", " -vn -acodec libfaac ", ".aac"},
    {TARGET_M4A, "To M4A", " -vn -acodec mpeg4aac ", ".m4a"},
};

} // namespace

const TargetInfo* FindTarget(int code) {
    for (const TargetInfo& target : s_targets) {
        if (target.nCode == code) {
            return &target;
        }
    }
    return nullptr;
}

int TargetCodeFromCaption(const char* caption) {
    if (!caption || !*caption) {
        return TARGET_NONE;
    }
    for (const TargetInfo& target : s_targets) {
        if (std::strcmp(target.szCaption, caption) == 0) {
            return target.nCode;
        }
    }
    return TARGET_NONE;
}
