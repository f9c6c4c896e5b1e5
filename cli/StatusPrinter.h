#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

/// What the program prints, from any job: on a terminal a status line redrawn in place with the
/// running files' progress, finished files above it and a summary at the end; elsewhere one plain
/// line per finished file.
class StatusPrinter {
public:
    StatusPrinter(std::FILE* out, bool terminal);

    void Started(int job, const std::string& source);
    void Progress(int job, int percent);
    void Converted(int job, const std::string& source, const std::string& output);
    void Failed(int job, const std::string& source, const std::string& reason,
                const std::string& tracePath);
    void Skipped(int job, const std::string& source, const std::string& reason);
    /// Ends the status line; on a terminal prints the summary.
    void Finish(bool interrupted);

    int ConvertedCount() const;
    int FailedCount() const;

private:
    void Line(const std::string& text);
    void Redraw();

    std::FILE* m_out;
    bool m_terminal;
    mutable std::mutex m_mutex;
    std::map<int, std::pair<std::string, int>> m_running; // job -> file name, percent
    int m_converted = 0;
    int m_failed = 0;
    int m_skipped = 0;
    std::chrono::steady_clock::time_point m_start;
};
