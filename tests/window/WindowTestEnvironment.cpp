// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// What the main window tests need around them: no real power-off, broken pipes ignored as the
// program ignores them, and the engines' trace in a file of this run rather than beside the
// program.

#include "ChildProcess.h"
#include "TraceLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

class WindowTestEnvironment : public ::testing::Environment {
public:
    WindowTestEnvironment() {
        // The tests record the completion actions; should a real one ever be reached, it must
        // not power anything off.
        setenv("QEL_NO_POWEROFF", "1", 1);
        // As the program does: the engine writes the quit key to encoders that may have just
        // exited.
        IgnoreBrokenPipes();
    }
    void SetUp() override {
        m_haveFolder = mkdtemp(m_folder) != nullptr;
        m_trace = std::string(m_folder) + "/qel.dbg";
        if (m_haveFolder) {
            OpenTraceAt(m_trace);
        }
    }
    void TearDown() override {
        CloseTrace();
        if (m_haveFolder) {
            unlink(m_trace.c_str());
            rmdir(m_folder);
        }
    }

private:
    char m_folder[32] = "/tmp/qel-window-trace-XXXXXX";
    bool m_haveFolder = false;
    std::string m_trace;
};

// Registered before main runs; GoogleTest owns it from here.
::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new WindowTestEnvironment);

} // namespace
