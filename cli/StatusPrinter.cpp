// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "StatusPrinter.h"

#include "TerminalText.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The first `columns` characters of UTF-8 `text` (each character taken as one column).
std::string CutToColumns(const std::string& text, size_t columns) {
    // Counts lead bytes only (continuation bytes are 10xxxxxx), and the cut falls before the lead
    // byte of character number columns+1, so no sequence is split. For "héllo" with 2 columns, the
    // 'l' at byte 3 is the third lead byte, and the result is "hé".
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == columns) {
            return text.substr(0, at);
        }
    }
    return text;
}

} // namespace

StatusPrinter::StatusPrinter(std::FILE* out, bool live, std::FILE* errors, bool quiet)
    : m_out(out), m_errors(errors), m_terminal(live), m_quiet(quiet),
      m_start(std::chrono::steady_clock::now()) {}

bool StatusPrinter::WantsLiveStatus(std::FILE* stream) {
    const char* term = std::getenv("TERM");
    const char* noColor = std::getenv("NO_COLOR");
    // An empty NO_COLOR counts as unset; only a non-empty value turns the status line off.
    return isatty(fileno(stream)) == 1 && !(term && std::strcmp(term, "dumb") == 0) &&
           !(noColor && *noColor);
}

// "\r" goes to the line's start and "\033[K" erases to its end, leaving the cursor where the next
// line is printed.
void StatusPrinter::ClearStatus() {
    if (m_terminal) {
        // The results' stream may be the same terminal: the status line goes first.
        std::fprintf(m_errors, "\r\033[K");
        std::fflush(m_errors);
    }
}

// Callers hold m_mutex. The status line is cleared, the text is printed as a whole line, and the
// status line is drawn again below it.
void StatusPrinter::Line(std::FILE* stream, const std::string& raw) {
    // Every line names files; a name's bytes never reach the terminal as they are.
    const std::string text = TerminalText(raw);
    ClearStatus();
    std::fprintf(stream, "%s\n", text.c_str());
    std::fflush(stream);
    Redraw();
}

void StatusPrinter::Redraw() {
    if (!m_terminal) {
        return;
    }
    std::string status =
        "[" + std::to_string(m_converted) + " converted, " + std::to_string(m_failed) + " failed]";
    for (const auto& [job, file] : m_running) {
        status += "  " + TerminalText(file.first) + " " + std::to_string(file.second) + "%";
    }
    // Asked at each redraw, so that a resized terminal gets lines of its new width; a line
    // longer than the terminal would wrap, and "\r" would then redraw only its last row.
    winsize size{};
    // ws_col - 1 keeps the cursor off the last column: on an 80-column terminal at most 79
    // characters are drawn. A failing ioctl, or a width of 0 or 1, leaves the line uncut.
    if (ioctl(fileno(m_errors), TIOCGWINSZ, &size) == 0 && size.ws_col > 1) {
        status = CutToColumns(status, size.ws_col - 1u);
    }
    std::fprintf(m_errors, "\r\033[K%s", status.c_str());
    std::fflush(m_errors);
}

void StatusPrinter::Started(int job, const std::string& source) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the file name is shown; a job that starts again replaces its entry, at 0%.
    m_running[job] = {std::filesystem::path(source).filename().string(), 0};
    ++m_started;
    Redraw();
}

void StatusPrinter::Stopped(int job) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running.erase(job);
    Redraw();
}

void StatusPrinter::Problem(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_failed;
    Line(m_errors, "qelconv: " + text);
}

void StatusPrinter::Note(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(at, end - at);
        // Drops the "\r" of a CRLF ending and skips empty lines: "a\r\n\nb" prints "a" and "b".
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            Line(m_errors, line);
        }
        at = end + 1;
    }
}

void StatusPrinter::Progress(int job, int percent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_running.find(job);
    // An unknown job is ignored, and an unchanged percent draws nothing, so repeated reports of
    // the same value cost no output.
    if (it != m_running.end() && it->second.second != percent) {
        it->second.second = percent;
        Redraw();
    }
}

void StatusPrinter::Converted(int job, const std::string& source, const std::string& output) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running.erase(job);
    ++m_converted;
    if (!m_quiet) {
        Line(m_out, "converted " + source + " -> " + output);
    } else {
        // Quiet prints no line, but the count and the running files changed, so the status line is
        // redrawn.
        Redraw();
    }
}

void StatusPrinter::Failed(int job, const std::string& source, const std::string& reason,
                           const std::string& tracePath) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running.erase(job);
    // Failures are printed even when quiet.
    ++m_failed;
    Line(m_errors, "FAILED " + source + ": " + reason +
                       (tracePath.empty() ? std::string(" (no trace: it could not be written)")
                                          : " (trace: " + tracePath + ")"));
}

void StatusPrinter::Skipped(int job, const std::string& source, const std::string& reason) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running.erase(job);
    ++m_skipped;
    if (!m_quiet) {
        Line(m_out, "skipped " + source + ": " + reason);
    } else {
        Redraw();
    }
}

void StatusPrinter::Result(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_quiet) {
        Line(m_out, text);
    }
}

void StatusPrinter::Finish(bool interrupted) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running.clear();
    // Off a terminal no status line was drawn, so there is nothing to end and no summary.
    if (!m_terminal) {
        return;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    if (m_quiet) {
        ClearStatus();
        return;
    }
    // Overwrites the status line with the summary and ends it with a newline, e.g. "Interrupted: 3
    // converted, 1 failed, 0 skipped, 12.4 s".
    std::fprintf(m_errors, "\r\033[K%s%d converted, %d failed, %d skipped, %.1f s\n",
                 interrupted ? "Interrupted: " : "", m_converted, m_failed, m_skipped, seconds);
    std::fflush(m_errors);
}

// The counters change from the jobs' threads, hence the lock.
int StatusPrinter::ConvertedCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_converted;
}

int StatusPrinter::StartedCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_started;
}

int StatusPrinter::FailedCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}
