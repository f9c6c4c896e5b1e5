// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "CompletionActions.h"

/// The end of a batch of the command line: nothing is powered off and no folder is opened.
class NoCompletionActions : public CompletionActions {
public:
    bool ShutdownComputer() override;
    bool OpenFolder(const std::string& folder) override;
};
