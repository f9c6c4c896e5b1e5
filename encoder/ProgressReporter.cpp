#include "ProgressReporter.h"

std::string CProgressReporter::FormatLine(int64_t bytes, double seconds) {
    const double kiloBytes = static_cast<double>(bytes) / 1024.0;
    const double kiloBits =
        seconds > 0.0 ? static_cast<double>(bytes) * 8.0 / seconds / 1000.0 : 0.0;
    char line[128];
    // The size is always a word of its own after "size=": readers skip two words before "time=",
    // also once the size has eight digits or more.
    std::snprintf(line, sizeof(line), "size= %7.0fkB time=%.2f bitrate=%6.1fkbits/s\n", kiloBytes,
                  seconds, kiloBits);
    return line;
}

void CProgressReporter::Update(int64_t bytes, double seconds) {
    m_bytes.store(bytes, std::memory_order_relaxed);
    m_seconds.store(seconds, std::memory_order_relaxed);
}

void CProgressReporter::Begin() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_active = true;
    WriteLocked(FormatLine(m_bytes.load(), m_seconds.load()));
}

void CProgressReporter::Tick() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_active) {
        WriteLocked(FormatLine(m_bytes.load(), m_seconds.load()));
    }
}

void CProgressReporter::End(int64_t bytes, double seconds) {
    Update(bytes, seconds);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_active = false;
    WriteLocked(FormatLine(bytes, seconds));
}

void CProgressReporter::PrintLine(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    WriteLocked(text + "\n");
}

void CProgressReporter::WriteLocked(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), m_out);
    std::fflush(m_out);
}
