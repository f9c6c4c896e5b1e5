#pragma once

#include "CompletionActions.h"

/// The completion actions of the desktop: the power-off request goes to the login manager over
/// the system bus (interactive, so the desktop may ask the user; never forced); the folder opens
/// with the desktop's default file manager. Setting QEL_NO_POWEROFF in the environment turns the
/// power-off request into nothing, a safeguard for test runs.
class DesktopCompletionActions : public CompletionActions {
public:
    bool ShutdownComputer() override;
    bool OpenFolder(const std::string& folder) override;
};
