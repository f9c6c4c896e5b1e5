// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

/// What happens to the computer when a batch has ended: its two outside actions, replaceable so
/// that tests never power anything off.
class CompletionActions {
public:
    virtual ~CompletionActions() = default;
    /// Asks the session politely to power the computer off (never forced). Returns whether the
    /// request could be made.
    virtual bool ShutdownComputer() = 0;
    /// Shows the folder in the desktop's file manager. Returns whether it could be asked to.
    virtual bool OpenFolder(const std::string& folder) = 0;
};
