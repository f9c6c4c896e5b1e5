// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

constexpr int EVENTLOG_ERROR_TYPE = 1;
constexpr int EVENTLOG_INFORMATION_TYPE = 4;

/// Where one engine reports its short diagnostic messages (errors with id 1, the information
/// about a started conversion with id 3). It may be called from any thread.
class EventLogOutlet {
public:
    virtual ~EventLogOutlet() = default;
    /// Reports one event; `text` may be null. Returns 1 when it was reported.
    virtual int ReportEventLog(int type, int id, const char* text) = 0;
};
