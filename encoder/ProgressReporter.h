#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

/// Prints the progress lines the engine follows ("size=    1024kB time=12.87
/// bitrate= 128.0kbits/s"), and every other message line, on one output stream, each line
/// flushed at once because the stream is a pipe.
class CProgressReporter {
public:
    explicit CProgressReporter(FILE* out) : m_out(out) {}

    /// One progress line, with its line feed, for bytes written and seconds of output.
    static std::string FormatLine(int64_t bytes, double seconds);

    /// Records the state the next line shows; cheap, called by the converting thread.
    void Update(int64_t bytes, double seconds);

    /// Prints the first line; from then on Tick prints lines.
    void Begin();

    /// Prints a line with the latest state, unless not begun or already ended.
    void Tick();

    /// Prints the final line with the given state; later ticks print nothing.
    void End(int64_t bytes, double seconds);

    /// Prints a message line (a line feed is added).
    void PrintLine(const std::string& text);

private:
    void WriteLocked(const std::string& text);

    FILE* m_out;
    std::mutex m_mutex;
    bool m_active = false;
    std::atomic<int64_t> m_bytes{0};
    std::atomic<double> m_seconds{0.0};
};
