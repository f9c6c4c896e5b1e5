// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "CliOptions.h"

#include <set>
#include <string>

/// Tells, for each source of a dry run, its output name and what a real run would do with it
/// (convert, skip or rename), reading the file system only: nothing is written or started.
class DryRun {
public:
    explicit DryRun(const CliOptions& options);

    /// The line for `source`, whose output goes to `subfolder` of the output folder.
    std::string Describe(const std::string& source, const std::string& subfolder);

private:
    const CliOptions& m_options;
    std::string m_extension;
    std::set<std::string> m_named; // the outputs named so far: a later source gets another
};
