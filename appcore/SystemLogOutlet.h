// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "EventLogOutlet.h"

/// The program's event-log outlet: the system log (or the sink that replaces it).
class SystemLogOutlet : public EventLogOutlet {
public:
    int ReportEventLog(int type, int id, const char* text) override;
};
