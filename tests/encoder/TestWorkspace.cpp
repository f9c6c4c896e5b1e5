// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "TestWorkspace.h"

#include "PipedChild.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

// Uses TMPDIR, or /tmp when TMPDIR is unset or empty. mkdtemp replaces the six X characters and
// creates the folder with owner-only access. When it fails, m_folder stays empty and the
// destructor removes nothing.
CTestWorkspace::CTestWorkspace() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/acm-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) {
        m_folder = pattern;
    }
}

CTestWorkspace::~CTestWorkspace() {
    if (!m_folder.empty()) {
        std::error_code ignored;
        // Owner permissions are added back on the top folder before removal, so a test that took
        // them away does not block remove_all. The error_code overloads keep the destructor from
        // throwing.
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }
}

std::string CTestWorkspace::EncoderPath() {
    std::error_code error;
    // /proc/self/exe links to the running test binary. If reading it fails, self is empty and the
    // result is just "acm.exe".
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "acm.exe").string();
}

bool CTestWorkspace::Ffmpeg(const std::vector<std::string>& args) {
    // -nostdin keeps ffmpeg from reading the test's input, -v error quiets it, and -y overwrites
    // an existing output. The output text is dropped; only exit code 0 counts as success.
    std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-nostdin", "-hide_banner", "-v",
                                     "error",           "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    return CPipedChild::Run(argv, output) == 0;
}

bool CTestWorkspace::MakeTone(const std::string& name, double seconds, int rate, int channels,
                              const std::vector<std::string>& extra) const {
    // std::to_string prints six decimals, so 1.5 seconds becomes duration=1.500000. The extra
    // arguments come before the path because ffmpeg applies output options to the file named after
    // them.
    std::vector<std::string> args = {"-f",
                                     "lavfi",
                                     "-i",
                                     "sine=frequency=440:sample_rate=" + std::to_string(rate) +
                                         ":duration=" + std::to_string(seconds),
                                     "-ac",
                                     std::to_string(channels)};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(Path(name));
    return Ffmpeg(args);
}

std::string CTestWorkspace::WriteFile(const std::string& name, const std::string& text) const {
    const std::string path = Path(name);
    // Write errors are not reported; the path is returned either way.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string CTestWorkspace::WriteFloatWav(const std::string& name, int rate, int channels,
                                          const std::vector<float>& samples) const {
    std::string bytes;
    // Writes the low size bytes of value, least significant first, as RIFF expects.
    auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * sizeof(float));
    // One frame holds one float per channel. For stereo that is 8 bytes, so the byte rate at 44100
    // Hz is 352800.
    const uint32_t blockAlign = static_cast<uint32_t>(channels) * sizeof(float);
    bytes += "RIFF";
    put(4 + (8 + 18) + (8 + 4 + 4) + (8 + dataSize), 4);
    bytes += "WAVEfmt ";
    put(18, 4);
    put(3, 2); // WAVE_FORMAT_IEEE_FLOAT
    put(static_cast<uint32_t>(channels), 2);
    put(static_cast<uint32_t>(rate), 4);
    put(static_cast<uint32_t>(rate) * blockAlign, 4);
    put(blockAlign, 2);
    put(32, 2);
    put(0, 2); // no extension
    bytes += "fact";
    put(4, 4);
    // The fact chunk holds the frame count: 10 interleaved stereo samples give 5.
    put(static_cast<uint32_t>(samples.size() / static_cast<size_t>(channels)), 4);
    bytes += "data";
    put(dataSize, 4);
    for (float sample : samples) {
        uint32_t bits = 0;
        // Copying the float's bits keeps NaN payloads and infinities exactly as given.
        std::memcpy(&bits, &sample, sizeof(bits));
        put(bits, 4);
    }
    return WriteFile(name, bytes);
}

std::vector<std::string> CTestWorkspace::List() const {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be read yields an empty list. Names come in the filesystem's order,
    // without "." and "..".
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

bool CTestWorkspace::Exists(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link counts only when its target exists.
    return stat(path.c_str(), &info) == 0;
}

long long CTestWorkspace::FileSize(const std::string& path) {
    struct stat info {};
    // Gives -1 when stat fails.
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}
