// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

/// What the program prints, from any job: one line per finished file, results on `out` and
/// failures on `errors`; with `live`, a status line on `errors` redrawn in place with the running
/// files' progress (cut to the terminal's width) and a summary at the end.
class StatusPrinter {
public:
    /// `errors` takes failures, problems and the status line (standard error); `quiet` leaves
    /// out everything but failures.
    StatusPrinter(std::FILE* out, bool live, std::FILE* errors = stderr, bool quiet = false);

    /// True when a status line drawn on `stream` would be seen: a terminal that takes escape
    /// sequences (TERM is not "dumb") and a user who did not ask for none (NO_COLOR unset).
    static bool WantsLiveStatus(std::FILE* stream);

    void Started(int job, const std::string& source);
    /// The job's file was stopped (by a signal) before it ended: no line, no count.
    void Stopped(int job);
    /// A problem of the run itself, e.g. a folder the walk could not read: printed on the error
    /// stream and counted as a failure.
    void Problem(const std::string& text);
    /// A line of the encoder's, shown as it comes on the error stream (one or more lines).
    void Note(const std::string& text);
    void Progress(int job, int percent);
    void Converted(int job, const std::string& source, const std::string& output);
    void Failed(int job, const std::string& source, const std::string& reason,
                const std::string& tracePath);
    void Skipped(int job, const std::string& source, const std::string& reason);
    /// A result line that is no file's outcome (a folder picture copied or kept): on the
    /// results' stream unless quiet, counted nowhere.
    void Result(const std::string& text);
    /// Ends the status line; on a terminal prints the summary.
    void Finish(bool interrupted);

    int ConvertedCount() const;
    /// How many files were started (converted, failed or stopped since).
    int StartedCount() const;
    int FailedCount() const;

private:
    void Line(std::FILE* stream, const std::string& text);
    void ClearStatus();
    void Redraw();

    std::FILE* m_out;
    std::FILE* m_errors;
    bool m_terminal;
    bool m_quiet;
    mutable std::mutex m_mutex;
    std::map<int, std::pair<std::string, int>> m_running; // job -> file name, percent
    int m_started = 0;
    int m_converted = 0;
    int m_failed = 0;
    int m_skipped = 0;
    std::chrono::steady_clock::time_point m_start;
};
