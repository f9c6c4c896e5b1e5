// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "CompletionActions.h"

#include <string>
#include <vector>

/// The completion actions of the desktop: the power-off request goes first to the desktop
/// session's own manager over the session bus (which asks the running applications to save their
/// work, as a shutdown from the desktop's menu does), and to the login manager over the system
/// bus only when no session manager answers (interactive, so the desktop may ask the user; never
/// forced); the folder opens with the desktop's default file manager. Setting QEL_NO_POWEROFF in
/// the environment turns the power-off request into nothing, a safeguard for test runs.
class DesktopCompletionActions : public CompletionActions {
public:
    /// How long the bus call gets to answer before it is ended: longer than the bus's own
    /// 25 seconds for a reply.
    static constexpr int kPowerOffTimeoutMs = 30000;

    /// The desktop's own programs, "gdbus" and "xdg-open", looked up on PATH when they are used.
    DesktopCompletionActions() = default;
    /// Other programs in their place (a path, or a name looked up on PATH), and another bound
    /// for the power-off request; for tests.
    DesktopCompletionActions(std::string busCallProgram, std::string openProgram,
                             int powerOffTimeoutMs = kPowerOffTimeoutMs);

    bool ShutdownComputer() override;
    bool OpenFolder(const std::string& folder) override;

    /// The arguments given to the bus call program for the login manager's power-off request.
    static std::vector<std::string> PowerOffArguments();
    /// The argument lists for the session managers' shutdown requests, in the order they are
    /// tried.
    static std::vector<std::vector<std::string>> SessionShutdownArguments();

private:
    /// Runs the bus call program with the arguments; true when it ended successfully in time.
    /// Its complaints go to the program's standard error when `showErrors`, else nowhere.
    bool CallBus(const std::string& program, const std::vector<std::string>& arguments,
                 bool showErrors) const;

    std::string m_busCall = "gdbus";
    std::string m_open = "xdg-open";
    int m_powerOffTimeoutMs = kPowerOffTimeoutMs;
};
