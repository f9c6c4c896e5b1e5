/*
 * Forwards event-log reports unchanged to the global ReportEventLog.
 */
#include "SystemLogOutlet.h"

#include "EventLog.h"

int SystemLogOutlet::ReportEventLog(int type, int id, const char* text) {
    // The :: prefix calls the global function, not this same-named member.
    return ::ReportEventLog(type, id, text);
}
