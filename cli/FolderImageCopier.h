// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>

/// What the copier tells about each folder picture. Any may be empty; called from the job that
/// met the folder.
struct ImageReports {
    /// A picture copied (or, in a dry run, that would be).
    std::function<void(const std::string& from, const std::string& to)> copied;
    /// A picture left out because a file of its name is in the output folder already.
    std::function<void(const std::string& from, const std::string& to)> kept;
    /// A picture that could not be copied (text without program name).
    std::function<void(const std::string& text)> problem;
};

/// Copies the folder pictures beside a source (cover.jpg, folder.png and the like) into the
/// output folder of that source, the first time a source of the run lands in that output
/// folder; later sources of the same output folder copy nothing. A file already at the picture's
/// name is never replaced: the copy is written under a temporary name and moved to its own only
/// where no file is. Any thread.
class FolderImageCopier {
public:
    /// With `dryRun`, the reports tell what would be copied and nothing is written.
    explicit FolderImageCopier(ImageReports reports, bool dryRun = false);

    /// `source`'s output is in `outputFolder` (converted, or there already): copies the pictures
    /// beside `source` into it, unless an earlier source's were copied there in this run.
    void SourceDone(const std::string& source, const std::string& outputFolder);

    /// True for a folder picture's name: cover, folder, front, album, albumart or albumartsmall,
    /// with .jpg, .jpeg or .png, in any case.
    static bool IsFolderImageName(const std::string& name);

private:
    void CopyOne(const std::string& from, const std::string& to);

    ImageReports m_reports;
    bool m_dryRun;
    std::mutex m_mutex;
    std::set<std::string> m_done; // output folders, canonical
};
