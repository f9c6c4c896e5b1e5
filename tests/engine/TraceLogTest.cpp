#include "TraceLog.h"
#include "AppFolder.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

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

TEST(TraceLog, RemovedFileDoesNotStopWriting) {
    TempDir dir;
    OpenTraceAt(dir.File("qel.dbg"));
    std::remove(dir.File("qel.dbg").c_str());
    EXPECT_EQ(0, TraceWrite("still fine"));
    CloseTrace();
}

TEST(TraceLog, DefaultFileLivesInTheApplicationFolder) {
    CloseTrace();
    OpenTrace();
    EXPECT_EQ(GetAppFolder() + "/qel.dbg", TracePath());
    CloseTrace();
    EXPECT_EQ('/', GetAppFolder().back());
}

} // namespace
