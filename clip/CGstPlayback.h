// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/window.h>
// After the window header: on its own it misses the standard type traits it uses.
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

struct _GstElement;

/// One GStreamer playbin behind the preview player: the picture drawn into a host window's
/// native X11 window, scaled into its client area; the sound on the default output, or
/// discarded in real time where no sound device answers. Every wait is bounded and every
/// failure only makes later calls fail. GetPosition may be called from any thread; the rest
/// from the UI thread.
class CGstPlayback {
public:
    CGstPlayback() = default;
    /// Stops and releases the pipeline; a host that showed a picture is repainted.
    ~CGstPlayback();
    CGstPlayback(const CGstPlayback&) = delete;
    CGstPlayback& operator=(const CGstPlayback&) = delete;

    /// Builds the pipeline for `path` (null host: no picture) and waits, bounded, for it to
    /// pause on the first picture. false when the file cannot be played.
    bool Open(const std::string& path, wxWindow* host);
    /// Flushing seek to the key frame at or before `seconds`, without waiting for the picture
    /// at the new place. While an earlier seek is still under way only the latest target is
    /// kept; ContinueSeek starts it once that seek has ended.
    bool Seek(double seconds);
    /// Starts the kept target when the seek under way has ended (or has taken too long); true
    /// while a seek is still under way or waiting.
    bool ContinueSeek();
    /// True while a seek is under way or waiting. Any thread.
    bool Seeking() const { return m_seeking.load(); }
    bool Run();
    /// The playback time in seconds, written only on success.
    bool GetPosition(double* seconds) const;

private:
    struct BusWatch; // the bus's synchronous handler, on the pipeline's threads
    void OnHostDestroy(wxWindowDestroyEvent& event);
    void OnHostPaint(wxPaintEvent& event);
    bool Usable() const { return m_pipeline != nullptr && !m_failed.load(); }
    void Release();
    bool StartSeek(long long position);

    _GstElement* m_pipeline = nullptr;
    wxWeakRef<wxWindow> m_host;                // set while a picture may be drawn into it
    std::shared_ptr<_GstElement> m_windowSink; // the sink drawing into the host
    std::atomic<bool> m_failed{false};
    // While a seek is under way or waiting, the pipeline's position is the old place or none;
    // a read then answers with the latest place asked for (nanoseconds).
    std::atomic<bool> m_seeking{false};
    std::atomic<long long> m_seekTarget{0};
    // Guarded by m_busMutex: the seek under way (ended by the pipeline's ASYNC_DONE) and the
    // target kept for after it.
    bool m_seekUnderWay = false;
    std::chrono::steady_clock::time_point m_seekStarted;
    bool m_seekWaiting = false;
    long long m_waitingTarget = 0;
    // Bus messages arrive on the pipeline's own threads; Open waits on them.
    std::mutex m_busMutex;
    std::condition_variable m_busChanged;
    bool m_prerolled = false;
};
