// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <mutex>
#include <set>
#include <string>

/// The output names claimed by the jobs of one run, shared by all of them: a name is given to one
/// job only, and never when it is one of the input files, including the media files of an input
/// folder that the walk has not reached yet.
class OutputRegistry {
public:
    /// Records an input file (any spelling); an output may never take its path.
    void AddInput(const std::string& path);
    /// Records an input folder: no existing media file below it may be taken as an output.
    void AddInputFolder(const std::string& path);
    /// Records the output folder: a walk never enters it (unless it was named as an input
    /// folder itself), so what it holds is no source.
    void SetOutputFolder(const std::string& path);
    /// True when the file was claimed as an output of this run (so is no source of it).
    bool IsOutput(const std::string& path);
    /// Claims an output file (canonical path); false when taken or an input. Any thread.
    bool Reserve(const std::string& outputFile);

private:
    std::mutex m_mutex;
    std::set<std::string> m_taken;
    std::set<std::string> m_outputs;
    std::set<std::string> m_folders; // canonical, ending in '/'
    std::string m_outputFolder;      // canonical, ending in '/'; empty: not told
};
