#include "SystemEventLog.h"

#include <syslog.h>

int WriteSystemEvent(int type, int id, const char* text) {
    openlog("test", LOG_PID | LOG_NDELAY, LOG_USER);
    int priority = (type == 1) ? LOG_ERR : LOG_INFO;
    syslog(priority, "[%d] %s", id, text ? text : "");
    closelog();
    return 1;
}
