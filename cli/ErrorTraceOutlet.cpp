#include "ErrorTraceOutlet.h"

#include <algorithm>
#include <cctype>

int ErrorTraceOutlet::TraceWrite(const char* text) {
    if (text) {
        std::string line = text;
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find("error") != std::string::npos ||
            lower.find("conversion failed") != std::string::npos) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                line.pop_back();
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastError = line;
        }
    }
    return m_next.TraceWrite(text);
}

void ErrorTraceOutlet::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastError.clear();
}

std::string ErrorTraceOutlet::LastError() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}
