// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ConfirmedShutdownActions.h"

#include <utility>

ConfirmedShutdownActions::ConfirmedShutdownActions(CompletionActions& actions,
                                                   std::function<bool()> confirm)
    : m_actions(actions), m_confirm(std::move(confirm)) {}

bool ConfirmedShutdownActions::ShutdownComputer() {
    // An empty confirm function counts as a refusal, so the actions underneath are asked to power
    // off only after confirm has returned true.
    if (!m_confirm || !m_confirm()) {
        return false;
    }
    return m_actions.ShutdownComputer();
}

// Passed straight through, with no confirmation.
bool ConfirmedShutdownActions::OpenFolder(const std::string& folder) {
    return m_actions.OpenFolder(folder);
}
