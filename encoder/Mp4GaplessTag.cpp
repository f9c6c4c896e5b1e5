// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "Mp4GaplessTag.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads four bytes as a big-endian number, the byte order of MP4 boxes. The caller must ensure at
// + 4 does not pass the end.
uint32_t Get32(const Bytes& data, size_t at) {
    return static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
           static_cast<uint32_t>(data[at + 2]) << 8 | static_cast<uint32_t>(data[at + 3]);
}

uint64_t Get64(const Bytes& data, size_t at) {
    return static_cast<uint64_t>(Get32(data, at)) << 32 | Get32(data, at + 4);
}

// Writes big-endian; for example, 0x840 becomes the bytes 00 00 08 40.
void Put32(Bytes& data, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        data[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

void Put64(Bytes& data, size_t at, uint64_t value) {
    Put32(data, at, static_cast<uint32_t>(value >> 32));
    Put32(data, at + 4, static_cast<uint32_t>(value));
}

void Append32(Bytes& data, uint32_t value) {
    data.resize(data.size() + 4);
    Put32(data, data.size() - 4, value);
}

// The size field counts the 8-byte header as well, so a 12-byte payload gives a 20-byte box. The
// type must point at 4 readable characters.
void AppendBox(Bytes& data, const char* type, const Bytes& payload) {
    Append32(data, static_cast<uint32_t>(8 + payload.size()));
    data.insert(data.end(), type, type + 4);
    data.insert(data.end(), payload.begin(), payload.end());
}

// Compares the 4 type bytes that follow the size field, so at + 8 must lie within data.
bool IsType(const Bytes& data, size_t at, const char* type) {
    return std::memcmp(&data[at + 4], type, 4) == 0;
}

// The boxes directly inside data[from, to): their offsets, or false when one does not fit.
bool Children(const Bytes& data, size_t from, size_t to, std::vector<size_t>& boxes) {
    // On failure the offsets gathered so far remain in boxes, but every caller gives up once this
    // returns false.
    boxes.clear();
    for (size_t at = from; at < to;) {
        if (to - at < 8) {
            return false;
        }
        const uint32_t size = Get32(data, at);
        if (size < 8 || size > to - at) {
            return false; // 64-bit and open-ended sizes are not written inside an index
        }
        boxes.push_back(at);
        at += size;
    }
    return true;
}

// Returns the first box of that type, or SIZE_MAX when none matches.
size_t Find(const Bytes& data, const std::vector<size_t>& boxes, const char* type) {
    for (size_t at : boxes) {
        if (IsType(data, at, type)) {
            return at;
        }
    }
    return SIZE_MAX;
}

// Moves every chunk offset of every track by delta; false when one would no longer fit.
bool ShiftChunkOffsets(Bytes& moov, int64_t delta) {
    std::vector<size_t> tracks;
    if (!Children(moov, 8, moov.size(), tracks)) {
        return false;
    }
    for (size_t trak : tracks) {
        if (!IsType(moov, trak, "trak")) {
            continue;
        }
        // trak > mdia > minf > stbl > stco|co64
        size_t box = trak;
        // Each level is searched only among the children of the box found one level up.
        for (const char* type : {"mdia", "minf", "stbl"}) {
            std::vector<size_t> inner;
            if (!Children(moov, box + 8, box + Get32(moov, box), inner)) {
                return false;
            }
            box = Find(moov, inner, type);
            if (box == SIZE_MAX) {
                return false;
            }
        }
        std::vector<size_t> tables;
        if (!Children(moov, box + 8, box + Get32(moov, box), tables)) {
            return false;
        }
        for (size_t table : tables) {
            const bool wide = IsType(moov, table, "co64");
            if (!wide && !IsType(moov, table, "stco")) {
                continue;
            }
            const size_t end = table + Get32(moov, table);
            const size_t width = wide ? 8 : 4;
            // The table needs at least the 8-byte header, 4 bytes of version and flags, and the
            // 4-byte entry count read at table + 12.
            if (end - table < 16) {
                return false;
            }
            const uint64_t count = Get32(moov, table + 12);
            // Rejects a count that claims more entries than the box can hold. For example, a
            // 32-byte stco has room for (32 - 16) / 4 = 4 entries.
            if (count > (end - table - 16) / width) {
                return false;
            }
            for (uint64_t i = 0; i < count; ++i) {
                const size_t at = table + 16 + i * width;
                const uint64_t offset = wide ? Get64(moov, at) : Get32(moov, at);
                const uint64_t moved = offset + static_cast<uint64_t>(delta);
                // A 32-bit table cannot hold a moved offset above 4 GiB, so the whole change is
                // refused rather than truncated.
                if (!wide && moved > UINT32_MAX) {
                    return false;
                }
                wide ? Put64(moov, at, moved) : Put32(moov, at, static_cast<uint32_t>(moved));
            }
        }
    }
    return true;
}

// pread returns 0 at end of file, which counts as failure because the caller needs all size bytes.
// An interrupted call is retried.
bool ReadAt(int fd, uint8_t* data, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t done = pread(fd, data, size, at);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        data += done;
        size -= static_cast<size_t>(done);
        at += done;
    }
    return true;
}

bool WriteAt(int fd, const uint8_t* data, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t done = pwrite(fd, data, size, at);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        data += done;
        size -= static_cast<size_t>(done);
        at += done;
    }
    return true;
}

// Moves the bytes [from, end) of the file by delta bytes towards its end, last block first so
// that nothing is overwritten before it was read.
bool MoveTail(int fd, off_t from, off_t end, off_t delta) {
    // Works in 1 MiB blocks. For example, a 2.5 MiB tail is copied as its last 1 MiB first, then
    // the 1 MiB before that, then the first 0.5 MiB. Since delta is positive, each write lands
    // only on bytes already read.
    std::vector<uint8_t> block(1 << 20);
    for (off_t stop = end; stop > from;) {
        const off_t start = stop - from > static_cast<off_t>(block.size())
                                ? stop - static_cast<off_t>(block.size())
                                : from;
        const size_t size = static_cast<size_t>(stop - start);
        if (!ReadAt(fd, block.data(), size, start) ||
            !WriteAt(fd, block.data(), size, start + delta)) {
            return false;
        }
        stop = start;
    }
    return true;
}

// Closes the descriptor when it leaves scope, so every early return in Add releases it.
class CFd {
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

// The fields are upper-case hexadecimal of fixed width, and each value is cut to the field's type.
// For example, a priming of 2112 becomes 00000840. The text is 116 characters long.
std::string CMp4GaplessTag::Text(int64_t priming, int64_t padding, int64_t samples) {
    char text[160];
    std::snprintf(text, sizeof text,
                  " 00000000 %08" PRIX32 " %08" PRIX32 " %016" PRIX64
                  " 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000",
                  static_cast<uint32_t>(priming), static_cast<uint32_t>(padding),
                  static_cast<uint64_t>(samples));
    return text;
}

bool CMp4GaplessTag::Add(const std::string& path, int64_t priming, int64_t padding, int64_t samples,
                         std::string& error) {
    // Opening for reading and writing lets the index and the tail be rewritten in place.
    CFd fd(open(path.c_str(), O_RDWR | O_CLOEXEC));
    struct stat info {};
    if (fd.Get() < 0 || fstat(fd.Get(), &info) != 0) {
        error = "cannot reopen the output to add its gapless tag: " + std::string(strerror(errno));
        return false;
    }
    const off_t fileSize = info.st_size;

    // Find the index among the top-level boxes; the audio (mdat) must come after it.
    off_t moovAt = -1;
    uint32_t moovSize = 0;
    for (off_t at = 0; at + 8 <= fileSize;) {
        Bytes head(8);
        if (!ReadAt(fd.Get(), head.data(), 8, at)) {
            break;
        }
        // A size of 1 means a 64-bit size follows the header; a size of 0 means the box runs to
        // the end of the file.
        uint64_t size = Get32(head, 0);
        if (size == 1) {
            Bytes wide(8);
            if (!ReadAt(fd.Get(), wide.data(), 8, at + 8)) {
                break;
            }
            size = Get64(wide, 0);
        } else if (size == 0) {
            size = static_cast<uint64_t>(fileSize - at);
        }
        if (size < 8) {
            break;
        }
        // Chunk offsets are shifted by the tag size, which holds only for audio that lies after
        // the index. An mdat met first therefore ends the search, and the output is refused.
        if (IsType(head, 0, "mdat") && moovAt < 0) {
            break;
        }
        if (IsType(head, 0, "moov")) {
            moovAt = at;
            // Only the 32-bit size is kept, so an index with a 64-bit size gives 1 here and is
            // rejected below.
            moovSize = Get32(head, 0);
            break;
        }
        at += static_cast<off_t>(size);
    }
    if (moovAt < 0 || moovSize < 8) {
        error = "the output has no index in front of its audio";
        return false;
    }
    Bytes moov(moovSize);
    if (!ReadAt(fd.Get(), moov.data(), moov.size(), moovAt)) {
        error = "cannot read the output's index";
        return false;
    }

    // moov > udta > meta (a full box: 4 bytes of version and flags) > ilst
    std::vector<size_t> chain = {0};
    const char* const path4[] = {"udta", "meta", "ilst"};
    for (const char* type : path4) {
        const size_t box = chain.back();
        const size_t skip = IsType(moov, box, "meta") ? 12 : 8;
        std::vector<size_t> inner;
        // Every box on the chain from moov to ilst is remembered, because each one grows by the
        // tag's size.
        if (!Children(moov, box + skip, box + Get32(moov, box), inner)) {
            error = "the output's index is damaged";
            return false;
        }
        const size_t found = Find(moov, inner, type);
        if (found == SIZE_MAX) {
            error = "the output has no tag list for its gapless tag";
            return false;
        }
        chain.push_back(found);
    }

    const std::string text = Text(priming, padding, samples);
    Bytes mean = {0, 0, 0, 0};
    const char apple[] = "com.apple.iTunes";
    mean.insert(mean.end(), apple, apple + sizeof apple - 1);
    Bytes name = {0, 0, 0, 0};
    const char key[] = "iTunSMPB";
    name.insert(name.end(), key, key + sizeof key - 1);
    Bytes data = {0, 0, 0, 1, 0, 0, 0, 0}; // UTF-8 text, no locale
    data.insert(data.end(), text.begin(), text.end());
    Bytes inner;
    AppendBox(inner, "mean", mean);
    AppendBox(inner, "name", name);
    AppendBox(inner, "data", data);
    Bytes tag;
    // The tag is a freeform box holding mean, name and data boxes. With the 116-character text the
    // data box is 132 bytes, mean is 28 and name is 20, so the whole tag is 188 bytes.
    AppendBox(tag, "----", inner);

    const size_t ilst = chain.back();
    // Appending at the end of ilst keeps the existing tags where they are.
    const size_t insertAt = ilst + Get32(moov, ilst);
    moov.insert(moov.begin() + static_cast<std::ptrdiff_t>(insertAt), tag.begin(), tag.end());
    for (size_t box : chain) {
        Put32(moov, box, Get32(moov, box) + static_cast<uint32_t>(tag.size()));
    }
    // The audio after the index moves by the tag size, so every chunk offset must grow by the same
    // amount, for example by 188 bytes.
    if (!ShiftChunkOffsets(moov, static_cast<int64_t>(tag.size()))) {
        error = "the output's index cannot take its gapless tag";
        return false;
    }
    const off_t after = moovAt + static_cast<off_t>(moovSize);
    // The tail must be moved before the larger index is written. The index now reaches tag.size()
    // bytes past its old end, and writing it first would overwrite tail bytes not yet copied.
    if (!MoveTail(fd.Get(), after, fileSize, static_cast<off_t>(tag.size())) ||
        !WriteAt(fd.Get(), moov.data(), moov.size(), moovAt)) {
        error = "cannot write the output's gapless tag: " + std::string(strerror(errno));
        return false;
    }
    return true;
}
