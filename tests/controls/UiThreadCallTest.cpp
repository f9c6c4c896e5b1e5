// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// Worker threads reach the controls only through calls run on the UI thread, and a waiting
// worker is released when its target window goes away.

#include "CCaptionProgressCtrl.h"
#include "CCheckListCtrl.h"
#include "CUiThreadCall.h"
#include "GuiTestSupport.h"

#include <wx/thread.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

/// Window that tells when something has been queued to it.
class QueueWatchingWindow : public wxWindow {
public:
    // Only a reference to the caller's flag is held, so the flag must outlive this window.
    QueueWatchingWindow(wxWindow* parent, std::atomic<bool>& queued)
        : wxWindow(parent, wxID_ANY), m_queued(queued) {}
    // The flag is set after the event is queued, so once it reads true the call is already waiting
    // in the queue.
    void QueueEvent(wxEvent* event) override {
        wxWindow::QueueEvent(event);
        m_queued = true;
    }

private:
    std::atomic<bool>& m_queued;
};

using UiThreadCallTest = GuiTest;

TEST_F(UiThreadCallTest, WorkerUpdatesListAndBarThroughTheUiThread) {
    auto* list = new CCheckListCtrl(m_parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 200));
    list->InsertColumn(0, "", wxLIST_FORMAT_CENTRE, 30);
    list->InsertColumn(1, "Status", wxLIST_FORMAT_CENTRE, 100);
    list->InsertItem(0, "");
    list->SetItemText(0, 1, "Ready");
    auto* bar = new CCaptionProgressCtrl(m_parent, wxID_ANY, wxPoint(0, 220), wxSize(200, 20));

    std::atomic<bool> done{false};
    std::atomic<bool> workerWasUiThread{true};
    std::atomic<bool> callRanOnUiThread{false};
    int textResult = -1;
    int refused = -1;
    int previousPos = -1;
    // The worker makes every update while the UI thread pumps events in WaitFor. Only that pumping
    // carries out the calls the worker waits on.
    std::thread worker([&] {
        workerWasUiThread = wxIsMainThread();
        CUiThreadCall::Run(*list, [&] { callRanOnUiThread = wxIsMainThread(); });
        bar->SetRangeFromAnyThread(0, 100);
        previousPos = bar->SetPosFromAnyThread(40);
        bar->SetLabelFromAnyThread("Encoding 40 percent complete..");
        textResult = list->SetItemTextFromAnyThread(0, 1, "Encoding...");
        // The list has only columns 0 and 1, so column 2 is refused with 0.
        refused = list->SetItemTextFromAnyThread(0, 2, "no such column");
        done = true;
    });
    // The join comes after the wait. Joining first would block the UI thread before it could run
    // the worker's queued calls.
    const bool finished = WaitFor([&] { return done.load(); }, 10000);
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(workerWasUiThread);
    EXPECT_TRUE(callRanOnUiThread);
    EXPECT_EQ(textResult, 1);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(list->GetItemText(0, 1), "Encoding...");
    // SetPosFromAnyThread hands back the position before the call, 0.
    EXPECT_EQ(previousPos, 0);
    EXPECT_EQ(bar->GetPos(), 40);
    EXPECT_EQ(bar->GetLabel(), "Encoding 40 percent complete..");
}

TEST_F(UiThreadCallTest, OnTheUiThreadTheCallRunsAtOnce) {
    bool ran = false;
    // Called on the UI thread, Run carries out the call directly and returns true, with no event
    // round needed.
    EXPECT_TRUE(CUiThreadCall::Run(*m_frame, [&] { ran = true; }));
    EXPECT_TRUE(ran);
    auto* bar = new CCaptionProgressCtrl(m_parent, wxID_ANY, wxPoint(0, 0), wxSize(200, 20));
    // On the UI thread the update is immediate too, and it returns the old position, 0.
    EXPECT_EQ(bar->SetPosFromAnyThread(30), 0);
    EXPECT_EQ(bar->GetPos(), 30);
}

TEST_F(UiThreadCallTest, ExceptionReachesTheWorker) {
    std::atomic<bool> done{false};
    bool caught = false;
    std::thread worker([&] {
        try {
            // The exception is thrown on the UI thread. The test expects Run to raise it again in
            // the worker.
            CUiThreadCall::Run(*m_frame, [] { throw std::runtime_error("refused"); });
        } catch (const std::runtime_error&) {
            caught = true;
        }
        done = true;
    });
    const bool finished = WaitFor([&] { return done.load(); }, 10000);
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(caught);
}

TEST_F(UiThreadCallTest, DestroyedTargetReleasesTheWaitingWorker) {
    std::atomic<bool> queued{false};
    auto* target = new QueueWatchingWindow(m_parent, queued);
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    // 1 or 0 mirrors what Run returned. The starting -1 would show that the worker never finished.
    std::thread worker([&] { result = CUiThreadCall::Run(*target, [&] { ran = true; }) ? 1 : 0; });
    // Do not pump events: the call must still be queued when the window goes.
    wxStopWatch watch;
    // The loop only yields and does not pump, so the queued call cannot run. The 10 s bound
    // catches a worker that never queues.
    while (!queued && watch.Time() < 10000) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(queued.load());
    // Deleting the target must wake the worker, or the join would hang. Run is expected to return
    // false, and the call must never run.
    delete target;
    worker.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(ran.load());
}

} // namespace
