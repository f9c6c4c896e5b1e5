#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

/// One file to convert and the subfolder (relative to the output folder) its output goes to.
struct SourceItem {
    std::string path;
    std::string subfolder; // empty for a file named on the command line
};

/// Hands out the files of the command line in order, walking a folder argument only as its files
/// are asked for, so that a folder of any size costs no memory up front. Any thread.
class SourceQueue {
public:
    explicit SourceQueue(std::vector<std::string> arguments);
    /// The next file, or nothing when all are handed out.
    std::optional<SourceItem> Next();
    /// True for a name whose extension the window's Add filter lists (case-insensitive).
    static bool IsMediaName(const std::string& name);

private:
    std::mutex m_mutex;
    std::vector<std::string> m_arguments;
    size_t m_next = 0;
    bool m_walking = false;
    std::filesystem::path m_root;
    std::filesystem::recursive_directory_iterator m_walk;
};
