// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>
#include <sys/types.h>

/// An output name held by this process while it converts into it, claimed in the file system so
/// that every converter process (other runs, the window, parallel jobs) sees it. A new name is
/// created exclusively as an empty placeholder; the claim is an flock on the file at the name,
/// held until Release. The encoder then moves its finished file over the name. An empty file
/// nobody holds is what a run that died leaves behind, and is taken over.
class OutputClaim {
public:
    enum class State {
        Taken,    // this process holds the name
        Existing, // a finished output nobody holds (left alone: Take was not asked to hold one)
        Busy,     // another process holds the name: it is converting into it right now
        NotAFile, // a folder, a link or another special file stands at the name
        Error,    // the name cannot be claimed (see the error text)
    };

    OutputClaim() = default;
    ~OutputClaim();
    OutputClaim(const OutputClaim&) = delete;
    OutputClaim& operator=(const OutputClaim&) = delete;

    /// Claims `path`. A missing name is created as an empty placeholder; an empty file nobody
    /// holds is taken over; a non-empty regular file nobody holds is held too when
    /// `holdExisting`, so that it stays whole until a new one replaces it, else it is Existing.
    /// Releases any earlier claim first.
    State Take(const std::string& path, bool holdExisting, std::string& error);

    /// Gives the name up. A placeholder that still stands at the name, empty, is removed: the
    /// conversion did not replace it. A file that replaced it, or an existing output that was
    /// held, stays.
    void Release();

    bool Held() const { return m_fd >= 0; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_placeholder = false; // made (or taken over) by this claim, not an earlier output
};
