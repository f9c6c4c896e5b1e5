// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/timer.h>

#include <memory>
#include <mutex>
#include <string>

class CGstPlayback;
class wxWindow;

/// Plays one media file for the clip dialog: the picture scaled into a host window's client
/// area, the sound on the default output (or nowhere, in real time, where there is no sound
/// device). Open leaves it paused on the first picture. Failures are quiet: a file that cannot
/// be played plays nothing and fails its position reads. GetPosition may be called from any
/// thread; everything else from the UI thread.
class CPreviewPlayer {
public:
    CPreviewPlayer();
    ~CPreviewPlayer();
    CPreviewPlayer(const CPreviewPlayer&) = delete;
    CPreviewPlayer& operator=(const CPreviewPlayer&) = delete;

    /// Closes what is open, then opens `path` showing into `host` (null: no picture), paused on
    /// the first picture. Always 1.
    int Open(const std::string& path, wxWindow* host);
    /// Seeks to an absolute time in seconds (to a key frame: playback may resume before it),
    /// without waiting for the picture there: while an earlier seek is under way only the
    /// latest target is kept, and sought once that one has ended (the UI thread's events carry
    /// it on). Position reads answer with the latest target until then. 1 when taken, 0
    /// otherwise (also without an open file).
    int Seek(double seconds);
    /// True while a seek is under way or waiting.
    bool Seeking() const;
    /// True while a file is open (also one that cannot be played).
    bool IsOpen() const;
    /// Runs from the current position. Always 1.
    int Play();
    /// The playback time in seconds; written only on success. 1 on success, 0 otherwise.
    int GetPosition(double* seconds) const;
    /// Stops and releases everything; the host keeps its own picture. Always 1.
    int Close();

    /// The file last given to Open.
    const std::string& Path() const { return m_path; }

private:
    std::unique_ptr<CGstPlayback> m_graph; // the open file's playback; null when closed
    // Guards m_graph against Open and Close while another thread reads the position.
    mutable std::mutex m_graphMutex;
    std::string m_path;
    /// Carries waiting seeks on while one is under way.
    wxTimer m_seekTimer;
};
