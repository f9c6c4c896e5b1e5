// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

/// Opens a web address with the desktop: the default launcher first, then the default web
/// handler's own command line (read from the desktop entry the xdg helpers name) with the address
/// as one argument of its own, never through a shell. Results are shell-style: above 32 is
/// success.
class DesktopWebHandler {
public:
    /// The address was handed to a handler.
    static constexpr int kOpened = 42;
    /// The handler's program could not be started ("file not found").
    static constexpr int kCannotStart = 2;
    /// No web handler is known ("no association").
    static constexpr int kNoAssociation = 31;
    /// Time the xdg helpers get, all together, to name the default web handler.
    static constexpr int kHelperTimeoutMs = 3000;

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

    /// The Exec line of a desktop entry file's [Desktop Entry] group, or empty.
    static std::string ReadDesktopExec(const std::string& path);

    /// The Exec line of the desktop's default web handler, or empty. The xdg helpers that name it
    /// get timeoutMs all together; one that does not answer in time is ended.
    static std::string DefaultWebHandlerCommand(int timeoutMs = kHelperTimeoutMs);

    /// The first line of what a program writes to its standard output, blanks trimmed, when it
    /// ends successfully within timeoutMs; empty otherwise (the program and anything it started
    /// are then ended). argv[0] is looked up on PATH when it holds no slash.
    static std::string FirstOutputLine(const std::vector<std::string>& argv, int timeoutMs);

    /// Starts a program without waiting for it; a thread of its own reaps it when it ends, so it
    /// never stays behind as a zombie. argv[0] is looked up on PATH when it holds no slash.
    /// Returns kOpened or kCannotStart; the process id goes to *pid when given.
    static int StartDetached(const std::vector<std::string>& argv, pid_t* pid = nullptr);

    /// The executable a program name stands for: the name itself when it holds a slash, else the
    /// first executable file of that name in a PATH folder; empty when there is none.
    static std::string FindProgram(const std::string& name);
};
