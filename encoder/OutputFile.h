// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

/// The output file under construction: a temporary file in the output folder that replaces
/// the output path only once the conversion has finished, so that no half-written file ever
/// stands under the output name. The temporary is held with an flock while it exists, so that
/// one nobody holds is known to be left by an encoder that died, and is removed.
class COutputFile {
public:
    COutputFile() = default;
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    /// False with a message when something other than a regular file (a folder, a named pipe, a
    /// device node, a symbolic link) stands at path: moving a file there would replace it.
    static bool MayReplace(const std::string& path, std::string& error);

    /// Creates the temporary file beside finalPath, first removing temporaries of the same
    /// output that no live encoder holds. Returns false with a message when the output folder
    /// is missing or not writable.
    bool Create(const std::string& finalPath, std::string& error);

    /// The temporary file's path, to be written by the muxer.
    const std::string& TempPath() const { return m_tempPath; }

    /// Moves the finished temporary file to the output path, unless something other than a
    /// regular file stands there now. False with a message on failure, in which case the
    /// temporary file is removed.
    bool Commit(std::string& error);

    /// Removes the temporary file, if it still exists.
    void Discard();

    /// Removes the temporaries of finalPath ("name.XXXXXX.part" beside it) that nobody holds.
    static void RemoveStaleTemporaries(const std::string& finalPath);

private:
    void Close();

    std::string m_finalPath;
    std::string m_tempPath;
    int m_lockFd = -1; // the temporary, open and flocked while it exists
};
