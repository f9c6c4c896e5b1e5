#pragma once

#include <mutex>
#include <set>
#include <string>

/// The output names claimed by the jobs of one run, shared by all of them: a name is given to one
/// job only, and never when it is one of the input files.
class OutputRegistry {
public:
    /// Records an input file (any spelling); an output may never take its path.
    void AddInput(const std::string& path);
    /// Claims an output file (canonical path); false when taken or an input. Any thread.
    bool Reserve(const std::string& outputFile);

private:
    std::mutex m_mutex;
    std::set<std::string> m_taken;
};
