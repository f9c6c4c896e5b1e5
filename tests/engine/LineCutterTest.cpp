// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "OutputLineCutter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The complete lines a cutter handed out, and the bytes it still held when the input stopped.
struct Cut {
    std::vector<std::string> lines;
    std::string pending;
};

// Each chunk is fed as a separate read through one cutter, so a line that spans reads is joined.
// Lines arrive through the callback; whatever follows the last line feed is taken at the end.
Cut CutChunks(const std::vector<std::string>& chunks) {
    OutputLineCutter cutter;
    Cut cut;
    for (const std::string& chunk : chunks) {
        cutter.Feed(chunk.data(), chunk.size(),
                    [&](std::string&& line) { cut.lines.push_back(std::move(line)); });
    }
    cut.pending = cutter.TakePending();
    return cut;
}

// A CR is dropped only when the LF follows it in the same read. "abc\r" then "\ndef" keeps the CR
// because it ended a read, and "x\r\r\n" loses just the last CR. The zero-byte case builds its
// strings with explicit lengths, since a C string would stop at the zero.
TEST(OutputLineCutter, CutsLinesByTheRunnersRules) {
    using S = std::string;
    const struct {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        std::string pending;
    } cases[] = {
        {"CR LF and LF", {"a\r\nb\n"}, {"a", "b"}, ""},
        {"no line feed", {"abc"}, {}, "abc"},
        {"line over two reads", {"ab", "c\nd"}, {"abc"}, "d"},
        {"CR ending a read stays", {"abc\r", "\ndef"}, {"abc\r"}, "def"},
        {"bare CRs join", {"time=1\rtime=2\rtime=3\n"}, {"time=1\rtime=2\rtime=3"}, ""},
        {"empty lines", {"\n\r\n\n"}, {"", "", ""}, ""},
        {"CR only before the LF is dropped", {"x\r\r\n"}, {"x\r"}, ""},
        {"zero bytes are kept", {S("a\0b\n", 4)}, {S("a\0b", 3)}, ""},
    };
    for (const auto& c : cases) {
        Cut cut = CutChunks(c.chunks);
        std::vector<std::string> expectedLines = c.lines;
        EXPECT_EQ(expectedLines, cut.lines) << c.name;
        EXPECT_EQ(c.pending, cut.pending) << c.name;
    }
}

// A line without a line feed, 2 × kMaxPendingBytes + 5000 bytes long, is sent in 1024-byte reads.
// It comes out as exactly two pieces, and the first may exceed the limit; only what is held back
// is bounded.
TEST(OutputLineCutter, EndlessLineIsDeliveredInPiecesInsteadOfGrowingWithoutBound) {
    OutputLineCutter cutter;
    std::vector<size_t> sizes;
    std::string chunk(1024, 'x');
    size_t total = OutputLineCutter::kMaxPendingBytes * 2 + 5000;
    for (size_t sent = 0; sent < total; sent += chunk.size()) {
        cutter.Feed(chunk.data(), chunk.size(),
                    [&](std::string&& line) { sizes.push_back(line.size()); });
        // Checked after every read, not only at the end, so the held bytes never pass the limit at
        // any point.
        ASSERT_LE(cutter.Pending().size(), OutputLineCutter::kMaxPendingBytes);
    }
    ASSERT_EQ(2u, sizes.size());
    EXPECT_GT(sizes[0], OutputLineCutter::kMaxPendingBytes);
}

} // namespace
