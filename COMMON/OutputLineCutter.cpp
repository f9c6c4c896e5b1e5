// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "OutputLineCutter.h"

#include <cstring>

void OutputLineCutter::Feed(const char* data, size_t size, const LineHandler& onLine) {
    size_t pos = 0;
    while (pos < size) {
        const void* found = std::memchr(data + pos, '\n', size - pos);
        if (!found) {
            m_pending.append(data + pos, size - pos);
            if (m_pending.size() > kMaxPendingBytes) {
                onLine(TakePending());
            }
            return;
        }
        size_t lf = static_cast<size_t>(static_cast<const char*>(found) - data);
        size_t end = lf;
        // Only a carriage return read together with its line feed is part of the line ending.
        if (end > pos && data[end - 1] == '\r') {
            --end;
        }
        m_pending.append(data + pos, end - pos);
        onLine(TakePending());
        pos = lf + 1;
    }
}

std::string OutputLineCutter::TakePending() {
    std::string line;
    line.swap(m_pending);
    return line;
}
