// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "EncoderInfoProbe.h"

#include "ChildProcess.h"
#include "EncoderCommandLine.h"
#include "EncoderExecutable.h"
#include "TextScan.h"
#include "WindowsCommandLine.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

// How long an encoder that has printed its line may take to exit before it is ended.
constexpr int kExitGraceMs = 2000;

} // namespace

// Walks the labels in order, each matched right where the previous number ended: "Duration:12
// Width:640" fills length and width and returns 2. A missing label stops the walk and leaves the
// later targets as they were.
int ScanInfoLine(const char* text, int32_t* length, int32_t* width, int32_t* height, int32_t* video,
                 int32_t* audio) {
    const char* const labels[] = {"Duration:", " Width:", " Height:", " Video:", " Audio:"};
    int32_t* const targets[] = {length, width, height, video, audio};
    const char* p = text;
    int count = 0;
    for (int i = 0; i < 5; ++i) {
        p = MatchLiteral(p, labels[i]);
        int value = 0;
        if (!p || !(p = ScanInt(p, &value))) {
            break;
        }
        *targets[i] = value;
        ++count;
    }
    return count;
}

int ProbeWithEncoder(const std::string& appDir, const char* path, int32_t* length, int32_t* width,
                     int32_t* height, int32_t* video, int32_t* audio, int timeoutMs) {
    if (!path || !length || !width || !height || !video || !audio) {
        return 0;
    }
    // One deadline bounds both the wait for output and the decision below to end the child.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);

    int fds[2];
    ChildProcess child;
    if (MakePipe(fds) == 0) {
        std::vector<std::string> argv = SplitCommandLine(BuildInfoCommandLine(appDir, path));
        child.SetExtraEnvironment(
            {std::string(kEncoderParentPidVariable) + "=" + std::to_string(getpid())});
        // A child that cannot be started leaves the pipe without a writer: the read below ends.
        child.Start(argv, -1, fds[1], fds[1]);
        // Closing the parent's copy of the write end lets read return 0 once the child exits,
        // instead of waiting for the deadline.
        CloseDescriptor(fds[1]);

        // One byte more than a read takes, so the terminator always fits.
        char buffer[101];
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                break;
            }
            pollfd watch = {fds[0], POLLIN, 0};
            int ready = poll(&watch, 1, static_cast<int>(left.count()));
            // An interrupted poll restarts, with the time left recomputed from the deadline.
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                break;
            }
            ssize_t n = read(fds[0], buffer, 100);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            buffer[n] = '\0';
            // Each chunk is parsed from its own start, so a line split across reads or following
            // other output in the same read is missed. Values from an earlier partial match stay
            // in the targets.
            ScanInfoLine(buffer, length, width, height, video, audio);
            // Leaves as soon as a positive length is seen, possibly while the child still runs.
            if (*length > 0) {
                break;
            }
        }
        CloseDescriptor(fds[0]);
    }
    if (child.Started()) {
        // A child past the deadline is ended at once; one that answered in time first gets
        // kExitGraceMs to exit.
        bool timedOut = std::chrono::steady_clock::now() >= deadline;
        if (timedOut || !child.Wait(kExitGraceMs)) {
            child.Terminate(1000);
        }
    }

    // The outputs are not cleared here, so the caller must zero them for this test to hold. Length
    // 0, video 1 and 640x480 give 300 and 1.
    if (*length == 0 && *video == 1 && *width > 0 && *height > 0) {
        // A picture whose length nobody knows counts as five minutes.
        *length = 300;
        return 1;
    }
    return *length > 0 ? 1 : 0;
}
