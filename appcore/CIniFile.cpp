// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CIniFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A text value is read into a buffer of this size, its last byte kept for the terminator.
constexpr size_t kValueBuffer = 128;
// The classic integer reader looks at no more than this many characters of the value.
constexpr size_t kIntBuffer = 30;

const char* const kUtf8Mark = "\xEF\xBB\xBF";

// The blanks the classic functions take off both ends of a line, a name and a value; the
// end-of-file mark (Ctrl-Z) of old editors counts among them.
bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f' ||
           ch == '\x1a';
}

std::string Trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first])) {
        ++first;
    }
    while (last > first && IsBlank(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

char AsciiLower(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// One line of the file with its line end ("\r\n", "\n" or nothing for a last line without one).
struct Line {
    std::string text;
    std::string end;
};

enum class LineKind { Blank, Section, Key, Other };

struct Parsed {
    LineKind kind = LineKind::Other;
    std::string name;  // the section's or the key's name, blanks trimmed
    std::string value; // the key's value, blanks trimmed
};

Parsed ParseLine(const std::string& text) {
    Parsed parsed;
    const std::string line = Trimmed(text);
    if (line.empty()) {
        parsed.kind = LineKind::Blank;
        return parsed;
    }
    if (line[0] == '[') {
        const size_t close = line.rfind(']');
        if (close != std::string::npos) {
            parsed.kind = LineKind::Section;
            parsed.name = Trimmed(line.substr(1, close - 1));
            return parsed;
        }
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
        // A comment, or a name without a value: never found by a key.
        return parsed;
    }
    parsed.kind = LineKind::Key;
    parsed.name = Trimmed(line.substr(0, equals));
    parsed.value = Trimmed(line.substr(equals + 1));
    return parsed;
}

std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t newline = text.find('\n', start);
        if (newline == std::string::npos) {
            lines.push_back({text.substr(start), std::string()});
            break;
        }
        size_t end = newline;
        if (end > start && text[end - 1] == '\r') {
            --end;
        }
        lines.push_back({text.substr(start, end - start), text.substr(end, newline + 1 - end)});
        start = newline + 1;
    }
    return lines;
}

enum class ReadResult { Read, Missing, Failed };

// The whole file. A file that does not exist reads as Missing; one that exists but cannot be
// read (a folder, no permission) as Failed, so that a write never replaces what it could not see.
ReadResult ReadWhole(const std::string& path, std::string& text) {
    text.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return ReadResult::Failed;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            close(fd);
            return ReadResult::Failed;
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return ReadResult::Read;
}

// The value of a key, whole; false when the file, the section or the key is missing.
bool FindValue(const std::string& path, const std::string& section, const std::string& key,
               std::string& value) {
    std::string text;
    if (ReadWhole(path, text) != ReadResult::Read) {
        return false;
    }
    if (text.compare(0, 3, kUtf8Mark) == 0) {
        text.erase(0, 3);
    }
    // Only the first section of the name is looked at, and in it the first key of the name.
    bool inSection = false;
    bool sectionSeen = false;
    for (const Line& line : SplitLines(text)) {
        const Parsed parsed = ParseLine(line.text);
        if (parsed.kind == LineKind::Section) {
            if (inSection) {
                return false;
            }
            inSection = !sectionSeen && SameName(parsed.name, section);
            sectionSeen = sectionSeen || inSection;
        } else if (inSection && parsed.kind == LineKind::Key && SameName(parsed.name, key)) {
            value = parsed.value;
            return true;
        }
    }
    return false;
}

// Cuts a text to at most `limit` bytes; a UTF-8 character the cut would split is left out whole,
// so that the text stays valid where it was valid.
std::string CutText(const std::string& text, size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    size_t cut = limit;
    // Back over continuation bytes to the lead byte of the character at the cut.
    size_t lead = cut;
    while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80 && cut - lead < 3) {
        --lead;
    }
    if (lead != cut && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0xC0) {
        cut = lead;
    }
    return text.substr(0, cut);
}

// Names and values must stay on their line and keep their meaning there.
bool FitsOnALine(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Replaces the file at `path` by `text`: written to a new file beside it, flushed to the disk
// and renamed over it, so that the old file stays whole until the new one is complete.
bool ReplaceFile(const std::string& path, const std::string& text, const struct stat* old) {
    // A settings file that is a link to another file is written where the link points.
    std::string target = path;
    if (old != nullptr) {
        struct stat link {};
        if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            char* resolved = realpath(path.c_str(), nullptr);
            if (resolved == nullptr) {
                return false;
            }
            target = resolved;
            std::free(resolved);
        }
    }

    const std::string folder = FolderOf(target);
    const size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp;
    int fd = -1;
    static std::atomic<unsigned> s_counter{0};
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.%d.tmp", static_cast<long>(getpid()),
                      ++s_counter, attempt);
        temp = folder + "/." + name + suffix;
        // Mode 0666 less the umask, as for any new file; an existing file's mode is kept below.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, text);
    if (ok && old != nullptr) {
        ok = fchmod(fd, old->st_mode & 07777) == 0;
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

} // namespace

CIniFile::CIniFile(std::string path) : m_path(std::move(path)) {}

std::string CIniFile::GetString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    return CutText(GetLongString(section, key, fallback), kValueBuffer - 1);
}

std::string CIniFile::GetLongString(const std::string& section, const std::string& key,
                                    const std::string& fallback) const {
    std::string value;
    return FindValue(m_path, section, key, value) ? value : fallback;
}

int CIniFile::GetInt(const std::string& section, const std::string& key, int fallback) const {
    std::string value;
    if (!FindValue(m_path, section, key, value) || value.empty()) {
        return fallback;
    }
    value = value.substr(0, kIntBuffer - 1);
    // Blanks, one sign, then decimal digits up to the first other character; no digits read 0.
    // The number wraps around as the classic 32-bit reader's does.
    size_t i = 0;
    while (i < value.size() && IsBlank(value[i])) {
        ++i;
    }
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    std::uint32_t number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        number = number * 10u + static_cast<std::uint32_t>(value[i] - '0');
    }
    if (negative) {
        number = 0u - number;
    }
    return number <= static_cast<std::uint32_t>(INT_MAX)
               ? static_cast<int>(number)
               : -static_cast<int>(~number) - 1; // two's complement without overflow
}

bool CIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    // A line end in any of the three would add lines of its own to the file; a key or section
    // name the reader would not find again is refused as well.
    if (!FitsOnALine(section) || !FitsOnALine(key) || !FitsOnALine(value)) {
        return false;
    }
    const std::string sectionName = Trimmed(section);
    const std::string keyName = Trimmed(key);
    if (keyName.empty() || keyName.find('=') != std::string::npos || keyName[0] == '[' ||
        sectionName.find(']') != std::string::npos) {
        return false;
    }

    std::string text;
    const ReadResult read = ReadWhole(m_path, text);
    if (read == ReadResult::Failed) {
        return false;
    }
    struct stat old {};
    const bool existed = read == ReadResult::Read && stat(m_path.c_str(), &old) == 0;

    std::string mark;
    if (text.compare(0, 3, kUtf8Mark) == 0) {
        mark = kUtf8Mark;
        text.erase(0, 3);
    }
    std::vector<Line> lines = SplitLines(text);
    // New lines end the way the file's lines already do.
    std::string newline = "\n";
    for (const Line& line : lines) {
        if (!line.end.empty()) {
            newline = line.end;
            break;
        }
    }

    // The first section of the name, and in it the first key of the name and the last line
    // that is not blank.
    size_t sectionLine = lines.size();
    size_t keyLine = lines.size();
    size_t lastFilled = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const Parsed parsed = ParseLine(lines[i].text);
        if (parsed.kind == LineKind::Section) {
            if (sectionLine != lines.size()) {
                break;
            }
            if (SameName(parsed.name, sectionName)) {
                sectionLine = i;
                lastFilled = i;
            }
        } else if (sectionLine != lines.size()) {
            if (parsed.kind == LineKind::Key && SameName(parsed.name, keyName)) {
                keyLine = i;
                break;
            }
            if (parsed.kind != LineKind::Blank) {
                lastFilled = i;
            }
        }
    }

    if (keyLine != lines.size()) {
        // The key's line keeps everything before its value (indent, name, spacing).
        std::string& line = lines[keyLine].text;
        size_t valueStart = line.find('=') + 1;
        while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t')) {
            ++valueStart;
        }
        line = line.substr(0, valueStart) + value;
    } else if (sectionLine != lines.size()) {
        if (lines[lastFilled].end.empty()) {
            lines[lastFilled].end = newline;
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastFilled) + 1,
                     Line{keyName + "=" + value, newline});
    } else {
        if (!lines.empty()) {
            if (lines.back().end.empty()) {
                lines.back().end = newline;
            }
            if (ParseLine(lines.back().text).kind != LineKind::Blank) {
                lines.push_back({std::string(), newline});
            }
        }
        lines.push_back({"[" + sectionName + "]", newline});
        lines.push_back({keyName + "=" + value, newline});
    }

    std::string result = mark;
    for (const Line& line : lines) {
        result += line.text;
        result += line.end;
    }
    return ReplaceFile(m_path, result, existed ? &old : nullptr);
}
