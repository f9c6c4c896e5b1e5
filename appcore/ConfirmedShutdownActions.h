// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "CompletionActions.h"

#include <functional>

/// Completion actions whose power-off waits for a confirmation first (the window's countdown,
/// which the user may cancel); the folder opens as the actions underneath open it.
class ConfirmedShutdownActions : public CompletionActions {
public:
    /// `confirm` runs on the thread that asks for the power-off and returns whether it goes
    /// ahead. `actions` must outlive this object.
    ConfirmedShutdownActions(CompletionActions& actions, std::function<bool()> confirm);

    bool ShutdownComputer() override;
    bool OpenFolder(const std::string& folder) override;

private:
    CompletionActions& m_actions;
    std::function<bool()> m_confirm;
};
