// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

/// Prints the progress lines the engine follows ("size=    1024kB time=12.87
/// bitrate= 128.0kbits/s"), and every other message line, each line written at once because
/// the output is a pipe. A reader that stops reading must not keep the encoder from stopping:
/// the periodic lines are left out while the output is full, and no write waits for room once
/// a stop was requested.
class CProgressReporter {
public:
    /// Lines go to out, error messages to err (file descriptors).
    CProgressReporter(int out, int err) : m_out(out), m_err(err) {}

    /// One progress line, with its line feed, for bytes written and seconds of output.
    static std::string FormatLine(int64_t bytes, double seconds);

    /// The line that ends a finished conversion, without its line feed: the seconds converted
    /// and the input stream's length in seconds as known when the conversion began (negative:
    /// unknown), e.g. "Converted 29.98 s; the input lasts 30.00 s".
    static std::string FormatConvertedLine(double converted, double inputLength);

    /// Sets the test for a requested stop, after which writes only take the room there is.
    void SetStopCheck(std::function<bool()> stopRequested);

    /// Records the state the next line shows; cheap, called by the converting thread.
    void Update(int64_t bytes, double seconds);

    /// Prints the first line; from then on Tick prints lines.
    void Begin();

    /// Prints a line with the latest state, unless not begun or already ended. Never waits: the
    /// line is left out while another line is being written or the output is full.
    void Tick();

    /// Prints the final line with the given state; later ticks print nothing.
    void End(int64_t bytes, double seconds);

    /// Prints a message line (a line feed is added).
    void PrintLine(const std::string& text);

    /// Prints an error message line on the error output (a line feed is added).
    void PrintError(const std::string& text);

    /// Writes text to fd, waiting for room in a full pipe while stopped() is false; once it is
    /// true, only as much as fits at once is written. A line is written whole when it fits at
    /// once. Returns false when not all of it was written.
    static bool Write(int fd, const std::string& text, const std::function<bool()>& stopped);

private:
    bool StopRequested() const { return m_stopRequested && m_stopRequested(); }

    int m_out;
    int m_err;
    std::function<bool()> m_stopRequested;
    std::mutex m_mutex;
    bool m_active = false;
    std::atomic<int64_t> m_bytes{0};
    std::atomic<double> m_seconds{0.0};
};
