// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "SystemLogOutlet.h"

#include "EventLog.h"

int SystemLogOutlet::ReportEventLog(int type, int id, const char* text) {
    return ::ReportEventLog(type, id, text);
}
