/*
 * Forwards trace text to the global TraceWrite, which opens the shared trace file when needed.
 */
#include "TraceFileOutlet.h"

#include "TraceLog.h"

int TraceFileOutlet::TraceWrite(const char* text) {
    // Returns 0 for null text or a trace that cannot be opened, else the flush's result.
    return ::TraceWrite(text);
}
