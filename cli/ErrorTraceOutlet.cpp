// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ErrorTraceOutlet.h"

#include <algorithm>
#include <cctype>

int ErrorTraceOutlet::TraceWrite(const char* text) {
    if (text) {
        std::string line = text;
        std::string lower = line;
        // A lowercased copy finds "error" in any case, such as "ERROR" or "Error"; the stored line
        // keeps its own spelling.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const bool error = lower.find("error") != std::string::npos;
        const bool failure = lower.find("conversion failed") != std::string::npos;
        if (error || failure) {
            // Line ends are cut so that the reason prints inside one message.
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            (error ? m_lastError : m_lastFailure) = line;
        }
    }
    // Every line reaches the next outlet, matching or not, and that outlet's result is returned.
    return m_next.TraceWrite(text);
}

void ErrorTraceOutlet::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastError.clear();
    m_lastFailure.clear();
}

std::string ErrorTraceOutlet::LastError() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A line naming an error outranks a "Conversion failed" line, whichever came later.
    return m_lastError.empty() ? m_lastFailure : m_lastError;
}
