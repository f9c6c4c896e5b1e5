// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

/// The window skinning layer. No skinning library exists on this platform, so every call does
/// nothing and the windows keep the toolkit's own look; the calls stay where start-up and exit
/// make them so that a skinned build only has to fill them in.
class CSkinLayer {
public:
    /// Prepares the library for this program.
    void Init(const std::string& applicationName);
    /// Loads a skin file ("corona.smf" in the application folder).
    void LoadSkinFile(const std::string& path);
    /// Skins every window of a kind ("Dialog").
    void SkinWindows(const std::string& kind);
    /// Releases the library at exit.
    void Release();

    /// Whether a skin is in use: never here.
    bool Active() const { return false; }

    /// The skin file's name in the application folder.
    static constexpr const char* kSkinFileName = "corona.smf";
};
