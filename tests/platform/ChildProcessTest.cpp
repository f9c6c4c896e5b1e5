// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ChildProcess.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// Lists the descriptor numbers under /proc/<pid>/fd, skipping the dot entries. An unreadable
// folder gives an empty set. The handle used to read the folder belongs to this process, so it
// never shows in another pid's list.
std::set<int> OpenDescriptorsOf(pid_t pid) {
    std::set<int> fds;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return fds;
    }
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') {
            fds.insert(std::atoi(entry->d_name));
        }
    }
    closedir(dir);
    return fds;
}

// Reads until end of file or a read error, so it returns only once every writer has closed its
// end.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

// What a launching shell or a library leaves open without close-on-exec stays with the parent.
TEST(ChildProcess, ChildGetsOnlyItsStandardDescriptors) {
    const int inherited = open("/dev/null", O_RDONLY); // no close-on-exec
    ASSERT_GE(inherited, 3);
    // A second copy at 251 or higher checks that descriptors far past the standard three are not
    // passed on either.
    const int high = fcntl(inherited, F_DUPFD, 251); // as the shell's fd 251 was
    ASSERT_GE(high, 251);
    ChildProcess child;
    // sleep keeps the child alive long enough for its list to be read before it is terminated. A
    // -1 input still leaves the child with a descriptor 0, as the expected set shows.
    ASSERT_EQ(0, child.Start({"/bin/sleep", "30"}, -1, STDOUT_FILENO, STDERR_FILENO));
    const std::set<int> fds = OpenDescriptorsOf(child.Pid());
    child.Terminate(1000);
    close(inherited);
    close(high);
    EXPECT_EQ((std::set<int>{0, 1, 2}), fds);
}

TEST(ChildProcess, ExtraEnvironmentIsAddedAndReplacesTheSameName) {
    setenv("QEL_TEST_KEPT", "kept", 1);
    setenv("QEL_TEST_REPLACED", "old", 1);
    int fds[2];
    ASSERT_EQ(0, MakePipe(fds));
    ChildProcess child;
    // The replaced name must appear only once in the child's environment. grep -c printing 1 shows
    // the new value was not added beside the old one.
    child.SetExtraEnvironment({"QEL_TEST_REPLACED=new", "QEL_TEST_ADDED=added"});
    ASSERT_EQ(0, child.Start({"/bin/sh", "-c",
                              "echo \"$QEL_TEST_KEPT $QEL_TEST_REPLACED $QEL_TEST_ADDED\"; env | "
                              "grep -c '^QEL_TEST_REPLACED='"},
                             -1, fds[1], fds[1]));
    // Closing this write end here leaves the child holding the only write ends; otherwise ReadAll
    // would never see end of file.
    CloseDescriptor(fds[1]);
    const std::string output = ReadAll(fds[0]);
    CloseDescriptor(fds[0]);
    EXPECT_TRUE(child.Wait(10000));
    EXPECT_EQ("kept new added\n1\n", output);
    unsetenv("QEL_TEST_KEPT");
    unsetenv("QEL_TEST_REPLACED");
}

} // namespace
