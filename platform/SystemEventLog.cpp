// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "SystemEventLog.h"

#include <mutex>
#include <syslog.h>

int WriteSystemEvent(int type, int id, const char* text) {
    // The log connection is process-wide: opened once and kept, so that engines writing from
    // several threads never close it under one another.
    static std::once_flag once;
    std::call_once(once, [] { openlog("test", LOG_PID | LOG_NDELAY, LOG_USER); });
    int priority = (type == 1) ? LOG_ERR : LOG_INFO;
    syslog(priority, "[%d] %s", id, text ? text : "");
    return 1;
}
