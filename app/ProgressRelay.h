// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

/// Carries the batch's progress from its worker to the window without making the worker wait
/// for each paint. A value is stored and one call is posted to the UI thread, which shows what is
/// stored when it runs; values that arrive meanwhile replace the stored value of their row, so a
/// flood of values costs one posted call and one paint, the last value wins, and a row's last
/// value (its final status) is shown even when the next row's values follow at once.
class ProgressRelay {
public:
    struct Value {
        int row = -1;
        int percent = 0;
        std::string caption;
        std::string status;
    };
    /// Queues a call to the UI thread (any thread).
    using Post = std::function<void(std::function<void()> call)>;
    /// Shows one value (UI thread).
    using Show = std::function<void(const Value& value)>;

    ProgressRelay(Post post, Show show);
    ProgressRelay(const ProgressRelay&) = delete;
    ProgressRelay& operator=(const ProgressRelay&) = delete;

    /// Worker: stores the value and posts a delivery unless one is on its way. Never waits for
    /// the UI thread.
    void Send(Value value);
    /// UI thread: shows what is stored, rows in the order they came. Whatever the window shows
    /// for the worker afterwards (a row's "Failed", a box) comes after every value sent before
    /// it, so a delivery that arrives later finds nothing stale to show.
    void Deliver();
    /// How many deliveries were posted so far.
    size_t Posted() const;

private:
    Post m_post;
    Show m_show;
    mutable std::mutex m_mutex;
    std::vector<Value> m_pending; // one a row, the last value of each
    bool m_onItsWay = false;
    size_t m_posted = 0;
};
