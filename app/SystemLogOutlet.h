#pragma once

#include "EventLogOutlet.h"

/// The program's event-log outlet: the system log (or the sink that replaces it).
class SystemLogOutlet : public EventLogOutlet {
public:
    int ReportEventLog(int type, int id, const char* text) override;
};
