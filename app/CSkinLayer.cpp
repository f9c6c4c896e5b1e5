// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CSkinLayer.h"

// Without a skinning library the program runs unskinned: nothing to prepare, load or release.

void CSkinLayer::Init(const std::string&) {}

void CSkinLayer::LoadSkinFile(const std::string&) {}

void CSkinLayer::SkinWindows(const std::string&) {}

void CSkinLayer::Release() {}
