// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "NoCompletionActions.h"

bool NoCompletionActions::ShutdownComputer() {
    return false;
}

bool NoCompletionActions::OpenFolder(const std::string&) {
    return false;
}
