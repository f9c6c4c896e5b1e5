// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

/// Runs the desktop's helper programs (the folder opener, the bus call that asks for the power-off,
/// the xdg helpers that name folders and the web handler, the web handler itself): finds one on
/// PATH, starts one without waiting for it, or reads the first line one answers within a bound.
class HelperProgram {
public:
    /// The executable a program name stands for: the name itself when it holds a slash, else the
    /// first executable file of that name in a PATH folder; empty when there is none.
    static std::string Find(const std::string& name);

    /// Starts a program without waiting for it; a thread of its own reaps it when it ends, so it
    /// never stays behind as a zombie. argv[0] is looked up on PATH when it holds no slash.
    /// True when it started; its process id then goes to *pid when given.
    static bool StartDetached(const std::vector<std::string>& argv, pid_t* pid = nullptr);

    /// The first line of what a program writes to its standard output, blanks trimmed, when it
    /// ends successfully within timeoutMs; empty otherwise (the program and anything it started
    /// are then ended). argv[0] is looked up on PATH when it holds no slash.
    static std::string FirstOutputLine(const std::vector<std::string>& argv, int timeoutMs);
};
