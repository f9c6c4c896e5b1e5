// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "FailureReasonOutlet.h"

#include <algorithm>
#include <cctype>

namespace {

// Sorts each traced text into one of three reasons for the running conversion and passes every
// text on unchanged to the next outlet. TraceWrite cuts a text down to its last non-blank line,
// then matches it against the two engine prefixes or scans it for error words. BeginConversion
// clears the reasons and arms a one-time skip of the next line. Reason prefers the refusal, then
// the encoder's error line, then the engine's failure line. One mutex guards all of this state, so
// Reason can be read while tracing goes on.
const char kRefusal[] = "Not converted: ";
const char kFailure[] = "Conversion failed: ";

bool StartsWith(const std::string& text, const char* head) {
    return text.compare(0, std::char_traits<char>::length(head), head) == 0;
}

// The text without its line ends and surrounding blanks; a text of several lines gives its last
// one that holds anything.
std::string OneLine(const std::string& text) {
    // Example: "x\n  Error 5 \r\n" gives end at '5' and start just after the newline, then past
    // the blanks, so the result is "Error 5".
    size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) {
        return std::string();
    }
    size_t start = text.find_last_of("\r\n", end);
    start = start == std::string::npos ? 0 : start + 1;
    // Never npos here: the character at end is non-blank and does not lie before start.
    start = text.find_first_not_of(" \t", start);
    return text.substr(start, end - start + 1);
}

bool TellsOfAnError(const std::string& line) {
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A case-blind substring search, so "Cannot open" and "ERROR" both count; a later matching
    // line replaces an earlier one.
    return lower.find("error") != std::string::npos || lower.find("cannot") != std::string::npos ||
           lower.find("failed") != std::string::npos;
}

} // namespace

int FailureReasonOutlet::TraceWrite(const char* text) {
    if (text != nullptr) {
        const std::string line = OneLine(text);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (StartsWith(line, kRefusal)) {
            // A refused request runs no encoder: no command line follows.
            m_refusal = line.substr(sizeof kRefusal - 1);
            m_skipCommandLine = false;
        } else if (StartsWith(line, kFailure)) {
            m_failure = line.substr(sizeof kFailure - 1);
        } else if (m_skipCommandLine) {
            m_skipCommandLine = false;
        } else if (!line.empty() && TellsOfAnError(line)) {
            m_error = line;
        }
    }
    return m_next.TraceWrite(text);
}

void FailureReasonOutlet::BeginConversion() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_skipCommandLine = true;
    m_refusal.clear();
    m_error.clear();
    m_failure.clear();
}

std::string FailureReasonOutlet::Reason() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_refusal.empty()) {
        return m_refusal;
    }
    return m_error.empty() ? m_failure : m_error;
}
