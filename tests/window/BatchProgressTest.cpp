// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// Progress reaches the main window from the batch's worker without the worker waiting for each
// paint: values are posted and coalesced, the last one of each row wins.

#include "CCaptionProgressCtrl.h"
#include "CCheckListCtrl.h"
#include "CWindowBatchHost.h"
#include "EngineTestSupport.h"
#include "ProgressRelay.h"
#include "ResourceIds.h"
#include "TraceLog.h"
#include "WindowTestSupport.h"

#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace ResourceIds;

namespace {

// Finds the child with this id as a T; a failure message names the id.
template <typename T> T& Control(wxWindow& dialog, int id) {
    T* control = dynamic_cast<T*>(dialog.FindWindow(id));
    EXPECT_NE(nullptr, control) << id;
    return *control;
}

// For example, Caption(40) is "Encoding 40 percent complete..", the label the bar must end on.
std::string Caption(int percent) {
    return "Encoding " + std::to_string(percent) + " percent complete..";
}

// Plays each case's steps into a relay whose post only stores the call and whose show records the
// value, so the test decides when posted calls run.
TEST(ProgressRelay, AFloodIsOnePostAndEachRowKeepsItsLastValue) {
    using Value = ProgressRelay::Value;
    // A step sends a value; a row of -2 stands for the UI thread running what was posted.
    const Value kDeliver{-2, 0, "", ""};
    // Builds values for percent from..to inclusive. All but the last carry "Encoding..." and the
    // last carries `last`, so flood(0, 0, 100, "Complete") is 101 values with Complete only at
    // 100.
    const auto flood = [](int row, int from, int to, const char* last) {
        std::vector<Value> values;
        for (int percent = from; percent <= to; ++percent) {
            values.push_back({row, percent, Caption(percent), percent < to ? "Encoding..." : last});
        }
        return values;
    };
    const auto join = [](std::vector<std::vector<Value>> parts) {
        std::vector<Value> all;
        for (auto& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    // posts is how many calls the relay should post; shown lists the values the show callback
    // should get, in order. A flood before one delivery is one post showing only each row's last
    // value, and a flood after a delivery needs a second post.
    const struct {
        const char* name;
        std::vector<Value> steps;
        size_t posts;
        std::vector<Value> shown;
    } cases[] = {
        {"one row flooded",
         join({flood(0, 0, 99, "Encoding..."), {kDeliver}}),
         1,
         {{0, 99, Caption(99), "Encoding..."}}},
        {"a row's last value is kept when the next row follows",
         join({flood(0, 0, 100, "Complete"), flood(1, 0, 7, "Encoding..."), {kDeliver}}),
         1,
         {{0, 100, Caption(100), "Complete"}, {1, 7, Caption(7), "Encoding..."}}},
        {"shown between",
         join({flood(0, 0, 10, "Encoding..."), {kDeliver}, flood(0, 11, 20, "x"), {kDeliver}}),
         2,
         {{0, 10, Caption(10), "Encoding..."}, {0, 20, Caption(20), "x"}}},
        {"nothing sent", {kDeliver}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::function<void()>> posted;
        std::vector<Value> shown;
        ProgressRelay relay([&posted](std::function<void()> call) { posted.push_back(call); },
                            [&shown](const Value& value) { shown.push_back(value); });
        for (const Value& step : c.steps) {
            if (step.row != kDeliver.row) {
                relay.Send(step);
                continue;
            }
            // The calls are swapped out before running, so anything posted while they run waits
            // for the next delivery instead of growing the vector being looped over.
            std::vector<std::function<void()>> calls;
            calls.swap(posted);
            for (const auto& call : calls) {
                call();
            }
        }
        // Posted() counts the relay's posts; "nothing sent" must post nothing and show nothing.
        EXPECT_EQ(c.posts, relay.Posted());
        ASSERT_EQ(c.shown.size(), shown.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(c.shown[i].row, shown[i].row) << i;
            EXPECT_EQ(c.shown[i].percent, shown[i].percent) << i;
            EXPECT_EQ(c.shown[i].caption, shown[i].caption) << i;
            EXPECT_EQ(c.shown[i].status, shown[i].status) << i;
        }
    }
}

// Each test gets a shown main window with two tone files listed, settings in a temporary folder,
// and automatic opening and shutdown turned off.
class WindowProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(m_dir.File("option.ini"),
                  "[Options]\nDIR=" + m_dir.Path() + "out/\nAutoOpen=0\nAutoShutDown=0\n");
        m_paths.appFolder = BinFolder();
        m_paths.settingsFile = m_dir.File("option.ini");
        m_paths.traceFile = TracePath();
        m_paths.scriptFile = m_dir.File("qel.avs");
        m_dlg = new TestConverterDlg(m_paths, m_actions);
        m_dlg->Show();
        Dlg().filesToChoose.Add(wxString::FromUTF8(ToneFile("one.wav", 1)));
        Dlg().filesToChoose.Add(wxString::FromUTF8(ToneFile("two.wav", 2)));
        ClickButton(Dlg(), IDC_ADD);
        ASSERT_EQ(2, List().GetItemCount());
    }
    // The weak reference is null once the window is gone, and IsBeingDeleted avoids destroying it
    // twice; the wait keeps the next test from starting with a window left over.
    void TearDown() override {
        if (m_dlg && !m_dlg->IsBeingDeleted()) {
            m_dlg->Destroy();
        }
        EXPECT_TRUE(WaitFor([] { return wxTopLevelWindows.empty(); }));
    }

    TestConverterDlg& Dlg() { return *m_dlg; }
    CCheckListCtrl& List() { return Control<CCheckListCtrl>(Dlg(), IDC_FILE_LIST); }
    CCaptionProgressCtrl& Bar() { return Control<CCaptionProgressCtrl>(Dlg(), IDC_PROGRESS); }

    /// Runs `body` on a worker thread and waits for it without running the UI thread's events
    /// (bounded, to catch a worker that waits for them). True when it ended alone; the events
    /// are then run until it has ended in any case.
    bool EndsWithoutTheUiThread(const std::function<void()>& body) {
        // A packaged_task gives a future that can be waited on with a time limit, which a bare
        // join cannot do.
        std::packaged_task<void()> task(body);
        std::future<void> ended = task.get_future();
        std::thread worker(std::move(task));
        // No events run during this wait, so a worker blocked on the UI thread fails the 30 s
        // limit.
        const bool alone = ended.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        // Events then run for up to 120 s, so such a worker can finish and the join below does not
        // hang.
        WaitFor(
            [&ended] {
                return ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            },
            120000);
        worker.join();
        return alone;
    }

    TempDir m_dir;
    AppPaths m_paths;
    RecordingActions m_actions;
    wxWeakRef<TestConverterDlg> m_dlg;
};

// The worker sends 101 percents 50 times each on row 0, then 41 values on row 1.
TEST_F(WindowProgressTest, AFloodOfProgressNeverWaitsForTheWindowAndEndsOnTheLastValue) {
    CWindowBatchHost host(Dlg());
    const bool alone = EndsWithoutTheUiThread([&host] {
        for (int percent = 0; percent <= 100; ++percent) {
            for (int repeat = 0; repeat < 50; ++repeat) {
                host.ShowProgress(0, percent, Caption(percent),
                                  percent < 100 ? "Encoding..." : "Complete");
            }
        }
        for (int percent = 0; percent <= 40; ++percent) {
            host.ShowProgress(1, percent, Caption(percent), "Encoding...");
        }
    });
    EXPECT_TRUE(alone) << "the worker waited for the UI thread to show its progress";
    // All 5091 values must share one posted call.
    EXPECT_EQ(1u, host.ProgressPosts()) << "the values were coalesced into one posted call";
    // The bar ends on the last value sent of all, row 1 at 40; column 5 holds each row's status.
    ASSERT_TRUE(WaitFor([this] { return Bar().GetPos() == 40; }));
    EXPECT_EQ(Caption(40), Bar().GetLabel());
    EXPECT_EQ("Complete", List().GetItemText(0, 5)) << "row 0's last value is not lost";
    EXPECT_EQ("Encoding...", List().GetItemText(1, 5));
}

// Row 1 gets progress and then a final Failed; progress for row 1 that is still posted must not
// land after Failed and replace it.
TEST_F(WindowProgressTest, ARowsFinalStatusIsNotOverwrittenByProgressSentBeforeIt) {
    CWindowBatchHost host(Dlg());
    std::atomic<bool> ended{false};
    std::thread worker([&host, &ended] {
        for (int percent = 0; percent <= 60; ++percent) {
            host.ShowProgress(1, percent, Caption(percent), "Encoding...");
        }
        host.ShowRowStatus(1, "Failed");
        host.ShowProgress(0, 0, Caption(0), "Encoding...");
        host.ShowRowStatus(0, "Ready");
        ended = true;
    });
    // The status calls wait for the UI thread, which runs its events meanwhile.
    const bool workerEnded = WaitFor([&ended] { return ended.load(); });
    // The join comes only after the wait, because joining first would leave nothing running the
    // events the status calls wait for.
    worker.join();
    ASSERT_TRUE(workerEnded);
    // Whatever was posted and is still on its way arrives now.
    Settle();
    // Failed and Ready survive the settled posts, and the bar shows row 0's 0, the last progress
    // sent.
    EXPECT_EQ("Failed", List().GetItemText(1, 5));
    EXPECT_EQ("Ready", List().GetItemText(0, 5));
    EXPECT_EQ(0, Bar().GetPos());
}

} // namespace
