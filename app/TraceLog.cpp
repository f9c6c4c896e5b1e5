#include "TraceLog.h"

#include "AppFolder.h"
#include "ExecutablePath.h"

#include <cstdio>
#include <mutex>

namespace {

// The one process-wide trace stream. Engines running side by side write to it; the mutex keeps
// each write whole and makes opening and closing safe against a write from a worker.
std::mutex s_traceMutex;
FILE* s_trace = nullptr;
std::string s_tracePath;

void OpenLocked(const std::string& path) {
    // Close-on-exec: the encoder children must not hold the trace open.
    s_trace = std::fopen(path.c_str(), "we");
    s_tracePath = s_trace ? path : std::string();
}

std::string DefaultTracePath() {
    // The folder already ends with a separator; the doubled one is accepted by the file system.
    return GetAppFolder() + kPathSeparator + kTraceFileName;
}

} // namespace

void OpenTrace() {
    std::lock_guard<std::mutex> lock(s_traceMutex);
    if (!s_trace) {
        OpenLocked(DefaultTracePath());
    }
}

void OpenTraceAt(const std::string& path) {
    std::lock_guard<std::mutex> lock(s_traceMutex);
    if (s_trace) {
        std::fclose(s_trace);
        s_trace = nullptr;
    }
    OpenLocked(path);
}

int TraceWrite(const char* text) {
    if (!text) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(s_traceMutex);
    if (!s_trace) {
        OpenLocked(DefaultTracePath());
        if (!s_trace) {
            return 0;
        }
    }
    std::fputs(text, s_trace);
    return std::fflush(s_trace);
}

void CloseTrace() {
    std::lock_guard<std::mutex> lock(s_traceMutex);
    if (s_trace) {
        std::fclose(s_trace);
        s_trace = nullptr;
        s_tracePath.clear();
    }
}

std::string TracePath() {
    std::lock_guard<std::mutex> lock(s_traceMutex);
    return s_tracePath;
}
