// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "TraceOutlet.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>

/// The trace of one qelconv run: a file of its own, "qelconv-YYYYMMDD-HHMMSS-PID.dbg" in the
/// state folder, so that runs side by side never empty or overwrite each other's trace (the
/// window keeps "qel.dbg"). Making it removes the oldest such traces beyond the newest `keep`,
/// except those of runs still going. A trace that cannot be made or written is said once on the
/// error stream; the run goes on without it.
class RunTrace : public TraceOutlet {
public:
    static constexpr int kKept = 20;

    /// `folder` ends in the separator.
    explicit RunTrace(const std::string& folder, int keep = kKept, std::FILE* errors = stderr);
    ~RunTrace() override;
    RunTrace(const RunTrace&) = delete;
    RunTrace& operator=(const RunTrace&) = delete;

    int TraceWrite(const char* text) override;
    /// Also hands every text written to `echo` as it comes (set before any job starts).
    void SetEcho(std::function<void(const std::string& text)> echo) { m_echo = std::move(echo); }
    /// The trace file, empty when it could not be made.
    const std::string& Path() const { return m_path; }

    /// The name of a run's trace: "qelconv-20261213-034455-4242.dbg".
    static std::string FileName(long when, long pid);

private:
    void Complain(const std::string& path, int error);
    static void Prune(const std::string& folder, int keep, const std::string& current);

    std::string m_path;
    std::FILE* m_errors;
    std::function<void(const std::string& text)> m_echo;
    std::atomic<bool> m_complained{false};
};
