#include "SourceQueue.h"

#include "FileFilter.h"

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The extensions of the Add filter's patterns ("*.mov" gives ".mov"), "*.*" left out.
std::set<std::string> FilterExtensions() {
    std::set<std::string> extensions;
    const std::string filter = kAddFileFilter;
    size_t at = 0;
    while ((at = filter.find("*.", at)) != std::string::npos) {
        size_t end = filter.find_first_of(";| ", at);
        std::string extension =
            filter.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        if (extension != ".*") {
            extensions.insert(Lower(extension));
        }
        at += 2;
    }
    return extensions;
}

} // namespace

SourceQueue::SourceQueue(std::vector<std::string> arguments) : m_arguments(std::move(arguments)) {}

bool SourceQueue::IsMediaName(const std::string& name) {
    static const std::set<std::string> extensions = FilterExtensions();
    return extensions.count(Lower(fs::path(name).extension().string())) != 0;
}

std::optional<SourceItem> SourceQueue::Next() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_walking) {
            std::error_code error;
            while (m_walk != fs::recursive_directory_iterator()) {
                const fs::directory_entry entry = *m_walk;
                m_walk.increment(error);
                if (error) {
                    m_walk = fs::recursive_directory_iterator();
                }
                if (entry.is_regular_file(error) && IsMediaName(entry.path().filename())) {
                    const fs::path relative = entry.path().parent_path().lexically_relative(m_root);
                    return SourceItem{entry.path().string(),
                                      relative == "." ? std::string() : relative.string()};
                }
            }
            m_walking = false;
        }
        if (m_next >= m_arguments.size()) {
            return std::nullopt;
        }
        const std::string argument = m_arguments[m_next++];
        std::error_code error;
        if (fs::is_directory(argument, error)) {
            m_root = fs::path(argument);
            m_walk = fs::recursive_directory_iterator(
                m_root, fs::directory_options::skip_permission_denied, error);
            m_walking = !error;
            continue;
        }
        // A named file is converted whatever its extension; a missing one fails on its own.
        return SourceItem{argument, std::string()};
    }
}
