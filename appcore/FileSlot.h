// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "ConvertRequest.h"

#include <cstdint>

/// The most files the window's list holds.
constexpr int MAX_MEDIA_FILES = 30;

/// One row of the window's file table: the row's request and whether a batch has run it.
struct FileSlot {
    ConvertRequest request;
    int32_t bDone; // 1 once a batch ran the row to an end (converted, or failed in the encoder)
};
