#include "OutputRegistry.h"

#include <filesystem>

namespace {

std::string Canonical(const std::string& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::path(path).lexically_normal().string() : resolved.string();
}

} // namespace

void OutputRegistry::AddInput(const std::string& path) {
    const std::string canonical = Canonical(path);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_taken.insert(canonical);
}

bool OutputRegistry::Reserve(const std::string& outputFile) {
    const std::string canonical = Canonical(outputFile);
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_taken.insert(canonical).second;
}
