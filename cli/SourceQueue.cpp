// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "SourceQueue.h"

#include "FileFilter.h"
#include "MediaProbe.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The extensions of the Add filter's patterns ("*.mov" gives ".mov"), and the common audio and
// video formats the filter does not list. The probe decides; this list only
// spares it the folder's pictures, texts and playlists.
std::set<std::string> MediaExtensions() {
    std::set<std::string> extensions = {
        ".wav", ".wave", ".flac", ".opus", ".oga", ".ogg", ".spx", ".aif",  ".aiff", ".aifc",
        ".mka", ".mkv",  ".webm", ".m4b",  ".mp2", ".mpa", ".ac3", ".eac3", ".dts",  ".amr",
        ".awb", ".ape",  ".wv",   ".mpc",  ".tta", ".au",  ".snd", ".caf",  ".w64",  ".m4v",
        ".ts",  ".mts",  ".m2ts", ".vob",  ".flv", ".3g2", ".ogv", ".dv",   ".wma",  ".mp3",
        ".aac", ".m4a",  ".mp4",  ".mov",  ".avi", ".wmv", ".asf", ".3gp",  ".mpg",  ".mpeg"};
    const std::set<std::string> filtered = FilterExtensions(kAddFileFilter);
    extensions.insert(filtered.begin(), filtered.end());
    return extensions;
}

// Why a walked file is no source, or empty when the probe finds sound in it.
std::string WhyNoSound(const std::string& path) {
    double length = 0;
    int32_t video = 0;
    int32_t audio = 0;
    int32_t width = 0;
    int32_t height = 0;
    if (ProbeMediaStreams(path.c_str(), &length, &video, &audio, &width, &height) < 0) {
        return "not recognised as audio or video";
    }
    if (audio == 0) {
        return video != 0 ? "a video without sound" : "no sound in it";
    }
    return std::string();
}

// The folders a listed name keeps below the output folder: those of a relative name that stays
// inside it. An absolute name, or one climbing out with "..", keeps none.
fs::path KeptFolders(const std::string& name) {
    const fs::path path = fs::path(name).lexically_normal();
    if (path.is_absolute() || path.empty() || *path.begin() == "..") {
        return fs::path();
    }
    return path.parent_path();
}

} // namespace

void SourceQueue::AddListed(std::vector<std::string> names) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_firstListed == SIZE_MAX) {
        m_firstListed = m_arguments.size();
    }
    m_arguments.insert(m_arguments.end(), std::make_move_iterator(names.begin()),
                       std::make_move_iterator(names.end()));
}

void SourceQueue::SetUpToDate(std::function<bool(const SourceItem& item)> upToDate) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_upToDate = std::move(upToDate);
}

SourceQueue::SourceQueue(std::vector<std::string> arguments, const std::string& outputFolder,
                         WalkReports reports)
    : m_arguments(std::move(arguments)), m_reports(std::move(reports)) {
    struct stat info {};
    if (stat(outputFolder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        m_outputFolder = FileId{info.st_dev, info.st_ino};
    }
}

bool SourceQueue::IsMediaName(const std::string& name) {
    static const std::set<std::string> extensions = MediaExtensions();
    return extensions.count(Lower(fs::path(name).extension().string())) != 0;
}

bool SourceQueue::FirstTime(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return true; // it fails on its own, with the reason
    }
    return m_seenFiles.insert(FileId{info.st_dev, info.st_ino}).second;
}

void SourceQueue::EnterFolder(const fs::path& folder, const fs::path& relative, bool named) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        if (m_reports.problem) {
            m_reports.problem("cannot read the folder " + folder.string() + ": " +
                              std::strerror(errno));
        }
        return;
    }
    const FileId id{info.st_dev, info.st_ino};
    if (!named && m_outputFolder && id == *m_outputFolder) {
        // What this or an earlier run wrote: walking it would convert the outputs again.
        if (m_reports.skipped) {
            m_reports.skipped(folder.string(), "the output folder");
        }
        return;
    }
    if (!m_seenFolders.insert(id).second) {
        return; // named twice, or inside a folder named before
    }
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        if (m_reports.problem) {
            m_reports.problem("cannot read the folder " + folder.string() + ": " + error.message());
        }
        return;
    }
    m_levels.push_back(Level{std::move(entries), folder, relative});
}

std::optional<SourceQueue::Candidate> SourceQueue::NextCandidate() {
    for (;;) {
        while (!m_levels.empty()) {
            Level& level = m_levels.back();
            if (level.entries == fs::directory_iterator()) {
                m_levels.pop_back();
                continue;
            }
            const fs::directory_entry entry = *level.entries;
            const fs::path relative = level.relative;
            std::error_code error;
            level.entries.increment(error);
            if (error) {
                if (m_reports.problem) {
                    m_reports.problem("the walk of the folder " + level.folder.string() +
                                      " broke off: " + error.message());
                }
                level.entries = fs::directory_iterator();
            }
            const fs::file_status status = entry.symlink_status(error);
            const std::string name = entry.path().filename().string();
            if (fs::is_directory(status)) {
                EnterFolder(entry.path(), relative / name, false);
                continue;
            }
            if (!IsMediaName(name) || !FirstTime(entry.path().string())) {
                continue;
            }
            return Candidate{SourceItem{entry.path().string(),
                                        relative.empty() ? std::string() : relative.string()},
                             true};
        }
        if (m_next >= m_arguments.size()) {
            return std::nullopt;
        }
        const bool listed = m_next >= m_firstListed;
        const std::string argument = m_arguments[m_next++];
        std::error_code error;
        if (fs::is_directory(argument, error)) {
            // A listed folder "a/b" keeps its own name too: its files go below "a/b".
            EnterFolder(fs::path(argument), listed ? KeptFolders(argument + "/x") : fs::path(),
                        true);
            continue;
        }
        // A named file is converted whatever its extension; a missing one fails on its own.
        if (FirstTime(argument)) {
            return Candidate{
                SourceItem{argument, listed ? KeptFolders(argument).string() : std::string()},
                false};
        }
    }
}

std::optional<SourceItem> SourceQueue::Next() {
    for (;;) {
        std::optional<Candidate> candidate;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            candidate = NextCandidate();
        }
        if (!candidate) {
            return std::nullopt;
        }
        const std::string& path = candidate->item.path;
        // The probe runs outside the lock, so that the jobs probe side by side. A file that
        // cannot be read goes on, to fail with the reason.
        if (candidate->walked && !(m_upToDate && m_upToDate(candidate->item)) &&
            access(path.c_str(), R_OK) == 0) {
            const std::string why = WhyNoSound(path);
            if (!why.empty()) {
                if (m_reports.skipped) {
                    m_reports.skipped(path, why);
                }
                continue;
            }
        }
        ++m_handedOut;
        return candidate->item;
    }
}
