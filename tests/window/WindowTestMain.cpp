// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// Starts the toolkit once for every main window test, then runs them on the UI thread.

#include "ChildProcess.h"
#include "TraceLog.h"

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/image.h>
#include <wx/init.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// A failed toolkit assertion fails the running test instead of opening a dialog.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion in " << func << ": " << cond << " " << msg;
}

} // namespace

int main(int argc, char** argv) {
    // The tests record the completion actions; should a real one ever be reached, it must not
    // power anything off.
    setenv("QEL_NO_POWEROFF", "1", 1);
    // As the program does: the engine writes the quit key to encoders that may have just exited.
    IgnoreBrokenPipes();
    ::testing::InitGoogleTest(&argc, argv);
    wxSetAssertHandler(FailOnAssert);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        return 2;
    }
    wxInitAllImageHandlers();
    // The engines' trace goes to a file of this run, not beside the program.
    char traceFolder[] = "/tmp/qel-window-trace-XXXXXX";
    const bool haveFolder = mkdtemp(traceFolder) != nullptr;
    const std::string trace = std::string(traceFolder) + "/qel.dbg";
    if (haveFolder) {
        OpenTraceAt(trace);
    }
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    CloseTrace();
    if (haveFolder) {
        unlink(trace.c_str());
        rmdir(traceFolder);
    }
    return result;
}
