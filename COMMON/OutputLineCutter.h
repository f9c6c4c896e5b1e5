// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <cstddef>
#include <functional>
#include <string>

/// Cuts the encoder's console output, read in chunks, into lines. A line feed ends a line; a
/// carriage return directly before it (within the same chunk) is dropped, any other carriage
/// return stays in the line. Text after the last line feed is kept pending for the next chunk.
class OutputLineCutter {
public:
    using LineHandler = std::function<void(std::string&& line)>;

    /// A pending line that grows past this many bytes without a line feed is delivered as a line
    /// of its own, so that a child that never ends a line cannot exhaust memory.
    static constexpr size_t kMaxPendingBytes = 1 << 20;

    /// Scans one chunk and hands every completed line to `onLine`.
    void Feed(const char* data, size_t size, const LineHandler& onLine);

    /// Returns the unterminated rest and starts an empty pending line.
    std::string TakePending();

    const std::string& Pending() const { return m_pending; }

private:
    std::string m_pending;
};
