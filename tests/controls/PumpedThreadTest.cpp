// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// A window's worker thread and the UI thread's wait for it: the worker's calls to the window
// are carried out during the wait, a pausing worker ends at once when asked, and the busy wait
// takes no user input.

#include "CPumpedThread.h"
#include "CUiThreadCall.h"
#include "GuiTestSupport.h"

#include <atomic>
#include <chrono>

namespace {

using PumpedThreadTest = GuiTest;
using namespace std::chrono_literals;

TEST_F(PumpedThreadTest, EachWaitStyleCarriesOutTheWorkersCallsUntilItEnds) {
    for (const auto style :
         {CPumpedThread::WaitStyle::QueuedCalls, CPumpedThread::WaitStyle::Busy}) {
        CPumpedThread worker;
        int calls = 0;
        std::atomic<bool> parentEnabledDuringCalls{true};
        worker.Start([&] {
            for (int i = 0; i < 20; ++i) {
                ASSERT_TRUE(CUiThreadCall::Run(*m_parent, [&] {
                    ++calls;
                    if (!m_parent->IsEnabled()) {
                        parentEnabledDuringCalls = false;
                    }
                }));
            }
        });
        EXPECT_TRUE(worker.Running());
        int turns = 0;
        worker.Wait(style, [&] { ++turns; });
        EXPECT_FALSE(worker.Running());
        EXPECT_EQ(calls, 20);
        EXPECT_GT(turns, 0);
        // Only the busy wait shuts the user out while it lasts; either way input comes back.
        EXPECT_EQ(parentEnabledDuringCalls.load(), style == CPumpedThread::WaitStyle::QueuedCalls);
        EXPECT_TRUE(m_parent->IsEnabled());
    }
}

TEST_F(PumpedThreadTest, APausingWorkerEndsWhenAskedAndTheNextRunStartsUnasked) {
    CPumpedThread worker;
    std::atomic<int> pauses{0};
    const auto pauseUntilAsked = [&] {
        while (!worker.Pause(10s)) {
            ++pauses;
        }
    };
    worker.Start(pauseUntilAsked);
    worker.AskToQuit();
    const auto before = std::chrono::steady_clock::now();
    worker.Wait(CPumpedThread::WaitStyle::QueuedCalls);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s) << "the pause did not end when asked";
    EXPECT_EQ(pauses, 0);

    // A new run is not taken for one that was asked to end.
    std::atomic<bool> askedAtStart{true};
    worker.Start([&] { askedAtStart = worker.QuitAsked(); });
    worker.Wait(CPumpedThread::WaitStyle::QueuedCalls);
    EXPECT_FALSE(askedAtStart);
}

TEST_F(PumpedThreadTest, WaitingWithoutAThreadReturnsAtOnce) {
    CPumpedThread worker;
    EXPECT_FALSE(worker.Running());
    bool turned = false;
    worker.Wait(CPumpedThread::WaitStyle::Busy, [&] { turned = true; });
    EXPECT_FALSE(turned);
}

} // namespace
