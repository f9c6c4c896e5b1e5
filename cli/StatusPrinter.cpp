// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "StatusPrinter.h"

#include "TerminalText.h"

#include <filesystem>

StatusPrinter::StatusPrinter(std::FILE* out, bool terminal, std::FILE* errors)
    : m_out(out), m_errors(errors), m_terminal(terminal),
      m_start(std::chrono::steady_clock::now()) {}

void StatusPrinter::Line(const std::string& raw) {
    // Every line names files; a name's bytes never reach the terminal as they are.
    const std::string text = TerminalText(raw);
    if (m_terminal) {
        std::fprintf(m_out, "\r\033[K%s\n", text.c_str());
        Redraw();
    } else {
        std::fprintf(m_out, "%s\n", text.c_str());
        std::fflush(m_out);
    }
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
    std::fprintf(m_out, "\r\033[K%s", status.c_str());
    std::fflush(m_out);
}

void StatusPrinter::Started(int job, const std::string& source) {
    std::lock_guard<std::mutex> lock(m_mutex);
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
    if (m_terminal) {
        // Standard error may be the same terminal: the status line goes first, then comes back.
        std::fprintf(m_out, "\r\033[K");
        std::fflush(m_out);
    }
    std::fprintf(m_errors, "qelconv: %s\n", TerminalText(text).c_str());
    std::fflush(m_errors);
    Redraw();
}

void StatusPrinter::Progress(int job, int percent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_running.find(job);
    if (it != m_running.end() && it->second.second != percent) {
        it->second.second = percent;
        Redraw();
    }
}

void StatusPrinter::Converted(int job, const std::string& source, const std::string& output) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running.erase(job);
    ++m_converted;
    Line("converted " + source + " -> " + output);
}

void StatusPrinter::Failed(int job, const std::string& source, const std::string& reason,
                           const std::string& tracePath) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running.erase(job);
    ++m_failed;
    Line("FAILED " + source + ": " + reason +
         (tracePath.empty() ? std::string(" (no trace: it could not be written)")
                            : " (trace: " + tracePath + ")"));
}

void StatusPrinter::Skipped(int job, const std::string& source, const std::string& reason) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running.erase(job);
    ++m_skipped;
    Line("skipped " + source + ": " + reason);
}

void StatusPrinter::Finish(bool interrupted) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running.clear();
    if (!m_terminal) {
        return;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    std::fprintf(m_out, "\r\033[K%s%d converted, %d failed, %d skipped, %.1f s\n",
                 interrupted ? "Interrupted: " : "", m_converted, m_failed, m_skipped, seconds);
    std::fflush(m_out);
}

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
