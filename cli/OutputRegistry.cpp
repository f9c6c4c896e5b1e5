// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "OutputRegistry.h"

#include "SourceQueue.h"

#include <filesystem>

namespace {

// Resolves links and "..", so two spellings of one file compare equal; when resolving fails, the
// path is only normalized lexically, so "a/./b" becomes "a/b".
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

void OutputRegistry::AddInputFolder(const std::string& path) {
    std::string canonical = Canonical(path);
    // The trailing '/' makes the prefix tests in Reserve match whole names: "/music/" does not
    // cover "/musicals/x.flac".
    if (canonical.empty() || canonical.back() != '/') {
        canonical += '/';
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_folders.insert(canonical);
}

void OutputRegistry::SetOutputFolder(const std::string& path) {
    std::string canonical = Canonical(path);
    if (canonical.empty() || canonical.back() != '/') {
        canonical += '/';
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outputFolder = canonical;
}

bool OutputRegistry::IsOutput(const std::string& path) {
    const std::string canonical = Canonical(path);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only names that Reserve granted count here; an input recorded through AddInput is in m_taken
    // but not in m_outputs.
    return m_outputs.count(canonical) != 0;
}

bool OutputRegistry::Reserve(const std::string& outputFile) {
    const std::string canonical = Canonical(outputFile);
    std::error_code error;
    // The file system is asked before the lock is taken, so other jobs are not held up by it; only
    // an existing media file can be a source that the walk still meets.
    const bool existingMedia =
        std::filesystem::is_regular_file(canonical, error) && SourceQueue::IsMediaName(canonical);
    std::lock_guard<std::mutex> lock(m_mutex);
    // A name already granted as an output is no source, so the folder test is passed over; m_taken
    // then refuses it below anyway.
    if (existingMedia && m_outputs.count(canonical) == 0) {
        const bool belowOutput = !m_outputFolder.empty() &&
                                 canonical.compare(0, m_outputFolder.size(), m_outputFolder) == 0;
        for (const std::string& folder : m_folders) {
            if (canonical.compare(0, folder.size(), folder) != 0) {
                continue;
            }
            // The walk of a folder passes over the output folder inside it: what lies there is
            // an earlier run's output, no source.
            if (belowOutput && m_outputFolder.size() > folder.size() &&
                m_outputFolder.compare(0, folder.size(), folder) == 0) {
                // For example, with input folder "/m/", output folder "/m/out/" and file
                // "/m/out/a.flac", the output folder lies inside the input folder, so this folder
                // does not block the claim.
                continue;
            }
            return false; // a source the walk will reach, or has passed
        }
    }
    // Inputs and outputs share one set, so a second claim of a name, or a claim of an input file,
    // fails here.
    if (!m_taken.insert(canonical).second) {
        return false;
    }
    m_outputs.insert(canonical);
    return true;
}
