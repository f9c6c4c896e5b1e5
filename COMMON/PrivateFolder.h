// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

/// A folder that only this user can enter or write, with a name nobody can predict, made when
/// first asked for in the user's runtime folder ($XDG_RUNTIME_DIR), else in the temporary folder
/// ($TMPDIR, else /tmp), and removed with the object (it must be empty by then). Files created in
/// it cannot be replaced or planted as links by anybody else.
class PrivateFolder {
public:
    PrivateFolder() = default;
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    /// The folder, ending in '/', made on the first call; empty when none could be made (errno
    /// then says why).
    const std::string& Path();

private:
    std::string m_path;
};
