// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "TraceLog.h"
#include "AppFolder.h"
#include "EngineTestSupport.h"

#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Text is written as given rather than used as a format, so %d and %s stay literal. A null text
// writes nothing and still returns 0. Opening the same path again empties it first, and closing
// clears the path.
TEST(TraceLog, WritesTextLiterallyAndEveryOpenStartsEmpty) {
    TempDir dir;
    std::string path = dir.File("qel.dbg");
    OpenTraceAt(path);
    EXPECT_EQ(0, TraceWrite("first run %d %s\r\n"));
    EXPECT_EQ(0, TraceWrite(nullptr));
    EXPECT_EQ("first run %d %s\r\n", ReadFile(path));
    OpenTraceAt(path);
    EXPECT_EQ(0, TraceWrite("second"));
    EXPECT_EQ("second", ReadFile(path));
    CloseTrace();
    EXPECT_EQ("", TracePath());
}

TEST(TraceLog, RemovedFileKeepsBeingWritten) {
    TempDir dir;
    OpenTraceAt(dir.File("qel.dbg"));
    EXPECT_EQ(0, TraceWrite("before "));
    // A second name for the same file shows what the open stream writes after the first name
    // is gone.
    ASSERT_EQ(0, link(dir.File("qel.dbg").c_str(), dir.File("kept").c_str()));
    // The trace keeps its open descriptor, so removing the name does not stop writes; they land in
    // the file that is still reachable as kept.
    ASSERT_EQ(0, std::remove(dir.File("qel.dbg").c_str()));
    EXPECT_EQ(0, TraceWrite("after"));
    EXPECT_EQ("before after", ReadFile(dir.File("kept")));
    CloseTrace();
}

TEST(TraceLog, ChildProcessesDoNotInheritTheTrace) {
    TempDir dir;
    OpenTraceAt(dir.File("qel.dbg"));
    int found = 0;
    // Scans descriptors 3 to 1023 through /proc/self/fd. Exactly one should name the trace, and it
    // must carry FD_CLOEXEC so an exec'd child never holds it.
    for (int fd = 3; fd < 1024; ++fd) {
        char target[4096] = {};
        std::string link = "/proc/self/fd/" + std::to_string(fd);
        // readlink adds no terminator; n gives the length, and the spare byte keeps the read
        // inside the buffer.
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == dir.File("qel.dbg")) {
            ++found;
            EXPECT_NE(0, fcntl(fd, F_GETFD) & FD_CLOEXEC);
        }
    }
    EXPECT_EQ(1, found);
    CloseTrace();
}

TEST(TraceLog, DefaultFileLivesInTheApplicationFolder) {
    // Closed first so OpenTrace starts with no trace open, whatever an earlier test left behind.
    CloseTrace();
    OpenTrace();
    EXPECT_EQ(GetAppFolder() + "/qel.dbg", TracePath());
    CloseTrace();
    EXPECT_EQ('/', GetAppFolder().back());
}

TEST(TraceLog, APlantedLinkOrOtherFileIsNeverOpened) {
    TempDir dir;
    WriteFile(dir.File("precious"), "precious");
    ASSERT_EQ(0, symlink(dir.File("precious").c_str(), dir.File("link.dbg").c_str()));
    ASSERT_EQ(0, symlink(dir.File("nothing").c_str(), dir.File("dangling.dbg").c_str()));
    // A blocking open for writing waits for a reader, so a FIFO nobody reads would hang any opener
    // that did not refuse it.
    ASSERT_EQ(0, mkfifo(dir.File("fifo.dbg").c_str(), 0600)); // nobody reads it
    for (const char* name : {"link.dbg", "dangling.dbg", "fifo.dbg"}) {
        // Each of the three names must be refused and leave no trace open. The linked file must
        // stay unchanged and the dangling link's target must not be created.
        OpenTraceAt(dir.File(name));
        EXPECT_EQ("", TracePath()) << name;
    }
    EXPECT_EQ("precious", ReadFile(dir.File("precious")));
    EXPECT_FALSE(FileExists(dir.File("nothing")));
    // A regular file is still emptied and written.
    OpenTraceAt(dir.File("qel.dbg"));
    EXPECT_EQ(dir.File("qel.dbg"), TracePath());
    EXPECT_EQ(0, TraceWrite("line\n"));
    CloseTrace();
    EXPECT_EQ("line\n", ReadFile(dir.File("qel.dbg")));
}

} // namespace
