// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

/// Finds the command line of the desktop's default web handler: the xdg helpers name its desktop
/// entry, which is looked up in the XDG data folders and whose Exec line is the command.
class DefaultWebHandler {
public:
    /// Time the xdg helpers get, all together, to name the default web handler.
    static constexpr int kHelperTimeoutMs = 3000;

    /// The Exec line of the desktop's default web handler, or empty. The xdg helpers that name it
    /// get timeoutMs all together; one that does not answer in time is ended.
    static std::string Command(int timeoutMs = kHelperTimeoutMs);

    /// The Exec line of a desktop entry file's [Desktop Entry] group, or empty.
    static std::string ReadDesktopExec(const std::string& path);
};
