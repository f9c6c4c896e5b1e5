// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "DryRun.h"

#include "FileConverter.h"

#include <sys/stat.h>

namespace {

// True when `a` was modified after `b`.
bool ModifiedAfter(const struct stat& a, const struct stat& b) {
    // Seconds decide first, nanoseconds only when seconds tie; equal times give false.
    return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                                : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

} // namespace

DryRun::DryRun(const CliOptions& options) : m_options(options), m_extension("." + options.target) {}

std::string DryRun::Describe(const std::string& source, const std::string& subfolder) {
    const std::string folder =
        subfolder.empty() ? m_options.outputDir : m_options.outputDir + "/" + subfolder;
    const std::string stem = folder + "/" + FileConverter::BaseName(source);
    struct stat sourceInfo {};
    const bool sourceThere = stat(source.c_str(), &sourceInfo) == 0;
    std::string candidate = stem + m_extension;
    // The first try is stem plus extension with number still 2; each later try builds "stem (2)",
    // "stem (3)" and so on, so number equals 2 only on the first candidate.
    for (int number = 2;; candidate = stem + " (" + std::to_string(number++) + ")" + m_extension) {
        // m_named holds the names earlier sources of this run took, so two sources with one base
        // name get distinct outputs.
        if (m_named.count(candidate) != 0) {
            continue; // an earlier source of this run takes that name
        }
        struct stat outputInfo {};
        // lstat counts a symbolic link as an existing output.
        if (lstat(candidate.c_str(), &outputInfo) != 0) {
            m_named.insert(candidate);
            return (number == 2 ? "would convert " : "would rename ") + source + " -> " + candidate;
        }
        const std::string& policy = m_options.existing;
        if (policy == "rename") {
            continue;
        }
        // A source that cannot be stat'ed counts as not newer, so under update it is skipped.
        const bool newer = sourceThere && ModifiedAfter(sourceInfo, outputInfo);
        if (policy == "overwrite" || (policy == "update" && newer)) {
            m_named.insert(candidate);
            return "would convert " + source + " -> " + candidate + " (replacing it)";
        }
        return "would skip " + source + " -> " + candidate + ": " +
               (newer ? "it already exists" : "it is up to date");
    }
}
