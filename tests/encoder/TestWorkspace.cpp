#include "TestWorkspace.h"

#include "PipedChild.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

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
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }
}

std::string CTestWorkspace::EncoderPath() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "acm.exe").string();
}

bool CTestWorkspace::Ffmpeg(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-nostdin", "-hide_banner", "-v",
                                     "error",           "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    return CPipedChild::Run(argv, output) == 0;
}

bool CTestWorkspace::MakeTone(const std::string& name, double seconds, int rate, int channels,
                              const std::vector<std::string>& extra) const {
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
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::vector<std::string> CTestWorkspace::List() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

bool CTestWorkspace::Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

long long CTestWorkspace::FileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}
