// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

/// One file to convert and the subfolder (relative to the output folder) its output goes to.
struct SourceItem {
    std::string path;
    std::string subfolder; // empty for a file named on the command line
};

/// What a walk tells besides the files it hands out. Either may be empty.
struct WalkReports {
    /// A folder that could not be read, or a walk that broke off (text without program name).
    std::function<void(const std::string& text)> problem;
    /// A file or folder the walk met and did not take, and why.
    std::function<void(const std::string& path, const std::string& reason)> skipped;
};

/// Hands out the files of the command line in order, walking a folder argument only as its files
/// are asked for, so that a folder of any size costs no memory up front (one open folder a level,
/// and the identity of each file handed out). A folder's file is taken when its extension is one
/// of the media extensions and the in-process probe finds sound in it; a file named on the command
/// line is taken whatever it is. Each file and folder is taken once, however often it is named or
/// reached, and the output folder is never walked (unless it is the folder named). Any thread.
class SourceQueue {
public:
    /// `outputFolder` must exist when the queue is made, to be known when the walk meets it.
    explicit SourceQueue(std::vector<std::string> arguments, const std::string& outputFolder = ".",
                         WalkReports reports = {});
    /// Adds names read from a list (before the first Next): taken like the arguments, except that
    /// a relative name keeps its folders below the output folder ("a/b/x.wav" gives "a/b").
    void AddListed(std::vector<std::string> names);
    /// Optional, before the first Next: a walked file for which `upToDate` is true is handed out
    /// without the probe, unread: its output needs no conversion, and a rerun over an unchanged
    /// library reads no file of it. Called outside the queue's lock, from any thread.
    void SetUpToDate(std::function<bool(const SourceItem& item)> upToDate);
    /// The next file, or nothing when all are handed out.
    std::optional<SourceItem> Next();
    /// How many files Next has handed out.
    size_t HandedOut() const { return m_handedOut; }
    /// True for a name whose extension is one of the window's Add filter or another common audio
    /// or video format (case-insensitive): the quick first look of a walk.
    static bool IsMediaName(const std::string& name);

private:
    using FileId = std::pair<dev_t, ino_t>;
    struct Level {
        std::filesystem::directory_iterator entries;
        std::filesystem::path folder;
        std::filesystem::path relative; // below the folder named on the command line
    };
    struct Candidate {
        SourceItem item;
        bool walked = false;
    };

    std::optional<Candidate> NextCandidate();
    void EnterFolder(const std::filesystem::path& folder, const std::filesystem::path& relative,
                     bool named);
    bool FirstTime(const std::string& path);

    std::mutex m_mutex;
    std::vector<std::string> m_arguments;
    size_t m_next = 0;
    size_t m_firstListed = SIZE_MAX; // the arguments from here on came from a list
    WalkReports m_reports;
    std::function<bool(const SourceItem& item)> m_upToDate;
    std::optional<FileId> m_outputFolder;
    std::set<FileId> m_seenFiles;
    std::set<FileId> m_seenFolders;
    std::vector<Level> m_levels;
    std::atomic<size_t> m_handedOut{0};
};
