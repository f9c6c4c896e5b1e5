// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <functional>
#include <string>
#include <vector>

/// Opens a web address with the desktop: the default launcher first, then the default web
/// handler's own command line with the address as one argument of its own, never through a
/// shell. Results are shell-style: above 32 is success.
class WebAddressOpener {
public:
    /// The address was handed to a handler.
    static constexpr int kOpened = 42;
    /// The handler's program could not be started ("file not found").
    static constexpr int kCannotStart = 2;
    /// No web handler is known ("no association").
    static constexpr int kNoAssociation = 31;

    /// The outside actions of OpenAddressWith, replaceable. A step left empty counts as failed:
    /// no default launcher, no handler command, a handler that cannot be started.
    struct OpenSteps {
        std::function<bool(const std::string& address)> launchDefault;
        std::function<std::string()> readHandlerCommand;
        std::function<int(const std::vector<std::string>& argv)> startCommand;
    };

    /// The desktop's own steps: no default launcher (the caller supplies one if it has it), the
    /// default web handler's command, and a detached start of it.
    static OpenSteps DesktopSteps();

    /// Runs the open steps for an address and returns their shell-style result.
    static int OpenAddressWith(const std::string& address, const OpenSteps& steps);

    /// The argument vector the fallback starts: the cut handler command split as a Unix command
    /// line and the address as one argument of its own.
    static std::vector<std::string> HandlerArguments(const std::string& command,
                                                     const std::string& address);

    /// Cuts a handler's command line at its address placeholder: a quoted "%1", else "%1", else
    /// a desktop-entry field code (%u, %U, %f, %F, quoted or not); the whole line when none occurs.
    static std::string CutHandlerCommand(const std::string& command);

    /// The cut command, a blank and the address as one text (for showing, never for starting).
    static std::string BuildHandlerCommand(const std::string& command, const std::string& address);

    /// Splits a command line the Unix way: blanks and tabs separate arguments, single or double
    /// quotes group them, a backslash takes the next character as it is.
    static std::vector<std::string> SplitCommandLine(const std::string& command);
};
