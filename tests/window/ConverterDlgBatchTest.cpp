// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The main window's batch: converting with the real engine and encoder, stopping, the end of
// batch actions and the boxes a batch shows.

#include "CAboutDlg.h"
#include "CCaptionProgressCtrl.h"
#include "CCheckListCtrl.h"
#include "CConverterApp.h"
#include "CFileDropTarget.h"
#include "CLinkLabel.h"
#include "CRangeSlider.h"
#include "CShutdownCountdownDlg.h"
#include "ConverterWindowTest.h"
#include "EngineTestSupport.h"
#include "FileFilter.h"
#include "MediaProbe.h"
#include "QelVersion.h"
#include "ResourceIds.h"
#include "TargetCodes.h"
#include "TraceLog.h"
#include "WindowTestSupport.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

using namespace ResourceIds;

namespace {

namespace fs = std::filesystem;

// ---- the batch ----

TEST_F(ConverterWindowTest, EncodeNeedsATickedRow) {
    // The first click comes with an empty list. The second comes with one row whose tick is
    // cleared. Both must be refused with the same warning, which is why exactly two boxes are
    // expected and neither click starts a worker.
    ClickButton(Dlg(), IDC_ENCODE);
    Add({ToneFile("one.wav", 1)});
    // Clears the tick of the only row, so the list is not empty but has no row to convert.
    List().SetCheckbox(0, 0, 0);
    ClickButton(Dlg(), IDC_ENCODE);
    EXPECT_FALSE(Dlg().IsWorkerRunning());
    ASSERT_EQ(2u, Dlg().boxes.size());
    for (const RecordedBox& box : Dlg().boxes) {
        EXPECT_EQ("There is no selected file in list! ", box.text);
        EXPECT_EQ("Warning", box.caption);
        EXPECT_EQ(wxOK | wxICON_EXCLAMATION, box.style);
    }
    // Only a batch that really starts makes m_out, so its absence shows neither click got that
    // far.
    EXPECT_FALSE(fs::exists(m_out)) << "no batch, no output folder";
}

// The parameter is a notebook tab index (0 to 3, see the instantiation below). Each instance
// converts the same two files to that tab's target.
class EndToEndTest : public ConverterWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndToEndTest, EncodeConvertsEveryRowToTheChosenTarget) {
    const int tab = GetParam();
    // The target is found from the tab's caption, not from the index, so the expected extension
    // comes from the same table the window uses.
    const std::string caption = Tabs().GetPageText(static_cast<size_t>(tab)).utf8_string();
    const TargetInfo* target = FindTarget(TargetCodeFromCaption(caption.c_str()));
    ASSERT_NE(nullptr, target);
    // The two sources differ in length (2 s and 3 s) and format, so each output's probed length
    // shows which source it came from.
    const std::vector<std::string> sources = {ToneFile("song.wav", 2), ToneFile("voice.mp3", 3)};
    Add(sources);
    Tabs().SetSelection(static_cast<size_t>(tab));

    // While the worker runs, every button that changes the list or leaves the window is disabled
    // and Stop is enabled; Browse stays enabled.
    ClickButton(Dlg(), IDC_ENCODE);
    EXPECT_FALSE(Enabled(IDC_ENCODE));
    EXPECT_FALSE(Enabled(IDC_ADD));
    EXPECT_FALSE(Enabled(IDC_REMOVE));
    EXPECT_FALSE(Enabled(IDC_CLEAR));
    EXPECT_FALSE(Enabled(IDC_EXIT));
    EXPECT_TRUE(Enabled(IDC_STOP));
    EXPECT_TRUE(Enabled(IDC_BROWSE)) << "the rest stays usable";
    // An assert, so the checks below never run against a batch that is still going.
    ASSERT_TRUE(WaitForBatchEnd());

    // A batch that ends without failure shows one information box with an empty caption and opens
    // the output folder once. With the shutdown box unticked, nothing is powered off.
    EXPECT_EQ(std::vector<std::string>{"Encoding Finish!"}, Dlg().BoxTexts());
    ASSERT_EQ(1u, Dlg().boxes.size());
    EXPECT_EQ("", Dlg().boxes[0].caption);
    EXPECT_EQ(wxOK | wxICON_INFORMATION, Dlg().boxes[0].style);
    EXPECT_EQ(std::vector<std::string>{m_out}, m_actions.OpenedFolders());
    EXPECT_EQ(0, m_actions.Shutdowns());
    EXPECT_EQ("Encoding 100 percent complete..",
              Control<CCaptionProgressCtrl>(Dlg(), IDC_PROGRESS).GetLabel());
    EXPECT_EQ(100, Control<CCaptionProgressCtrl>(Dlg(), IDC_PROGRESS).GetPos());
    EXPECT_TRUE(Enabled(IDC_ENCODE));
    EXPECT_TRUE(Enabled(IDC_EXIT));
    EXPECT_FALSE(Enabled(IDC_STOP));
    EXPECT_FALSE(Dlg().IsEncoding());

    // Indexed by row: row 0 is "song" at 2 s and row 1 is "voice" at 3 s.
    const char* names[] = {"song", "voice"};
    const double lengths[] = {2.0, 3.0};
    // The expected codec for each tab: tab 0 gives mp3, tab 1 gives wmav2, and tabs 2 and 3 both
    // give aac.
    const char* codec = tab == 1 ? "wmav2" : (tab == 0 ? "mp3" : "aac");
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ("Complete", List().GetItemText(row, 5));
        // bDone is set to 1 in the row's slot once it is converted; column 5 holds the status
        // text.
        EXPECT_EQ(1, Dlg().Slot(row).bDone);
        // The output path is the folder, the source's stem and the target's extension. For tab 0,
        // row 0 this is m_out + "song" + ".mp3".
        const std::string output = m_out + names[row] + target->szExtension;
        ASSERT_TRUE(fs::exists(output)) << output;
        EXPECT_EQ(codec, AudioCodecOf(output)) << output;
        double length = 0;
        // 0 means the probe succeeded. Only the length is asked for; the other outputs are passed
        // as nullptr.
        ASSERT_EQ(0,
                  ProbeMediaStreams(output.c_str(), &length, nullptr, nullptr, nullptr, nullptr));
        // The length may differ from the source's by up to 0.2 s.
        EXPECT_NEAR(lengths[row], length, 0.2) << output;
    }

    // A second Encode converts nothing and goes straight to the completion actions.
    ClickButton(Dlg(), IDC_ENCODE);
    // Both rows already have bDone 1, so nothing is converted. The finish box and the folder
    // opening still happen, bringing both counts to 2.
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_EQ(2u, Dlg().boxes.size());
    EXPECT_EQ(2u, m_actions.OpenedFolders().size());
}

// Turns the tab index into the instance's name; the index must stay within the four values
// instantiated below.
std::string TargetName(const ::testing::TestParamInfo<int>& info) {
    static const char* const names[] = {"Mp3", "Wma", "Aac", "M4a"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, EndToEndTest, ::testing::Values(0, 1, 2, 3), TargetName);

TEST_F(ConverterWindowTest, TheShutdownBoxRunsOnlyTheShutdownAfterTheCountdown) {
    Control<wxCheckBox>(Dlg(), IDC_SHUTDOWN).SetValue(true);
    // A one-second countdown keeps the test short.
    Dlg().SetShutdownCountdown(1);
    Add({ToneFile("one.wav", 1)});
    int countdowns = 0;
    // Runs inside each modal dialog's loop. The only modal dialog allowed is the countdown, and no
    // shutdown may have been requested while it is open.
    ModalWatcher watcher([&](wxDialog& dialog) {
        auto* countdown = dynamic_cast<CShutdownCountdownDlg*>(&dialog);
        ASSERT_NE(nullptr, countdown);
        ++countdowns;
        EXPECT_EQ(0, m_actions.Shutdowns()) << "nothing before the countdown has run out";
    });
    ClickButton(Dlg(), IDC_ENCODE);
    ASSERT_TRUE(WaitForBatchEnd());
    // One countdown leads to one shutdown. Choosing shutdown replaces the finish box and the
    // folder opening.
    EXPECT_EQ(1, countdowns);
    EXPECT_EQ(1, m_actions.Shutdowns());
    // The streamed text is evaluated only when the check fails, and boxes is not empty then.
    EXPECT_TRUE(Dlg().boxes.empty()) << Dlg().boxes.front().text;
    EXPECT_TRUE(m_actions.OpenedFolders().empty());
    EXPECT_EQ("Complete", List().GetItemText(0, 5));
}

TEST_F(ConverterWindowTest, TheContextMenuIsRefusedWhileABatchRunsAndStopEndsIt) {
    // A 240 s tone keeps the batch running long enough to act on it. The right-click lands near
    // the list's bottom edge, below the only row.
    Add({ToneFile("long.wav", 240)});
    EncodeUntilRunning();
    RightClick(List(), wxPoint(4, List().GetClientSize().y - 4));
    // menusShown records each context menu the window shows; none may open during a batch.
    EXPECT_TRUE(Dlg().menusShown.empty());
    // The list's commands are refused too, however they arrive.
    ClickButton(Dlg(), IDC_CLEAR);
    // Clear is sent straight to the window, yet the row stays.
    EXPECT_EQ(1, List().GetItemCount());

    // Stop enables the buttons at once, before the worker has ended.
    ClickButton(Dlg(), IDC_STOP);
    EXPECT_TRUE(Enabled(IDC_ENCODE)) << "Stop enables the buttons at once";
    EXPECT_TRUE(Enabled(IDC_ADD));
    EXPECT_FALSE(Enabled(IDC_STOP));
    ASSERT_TRUE(WaitForBatchEnd());
    // A stopped row keeps bDone 0 and its status goes back to "Ready".
    EXPECT_EQ(0, Dlg().Slot(0).bDone) << "a stopped row is converted again next time";
    EXPECT_EQ("Ready", List().GetItemText(0, 5));
    // With the batch over, the same right-click shows one menu.
    RightClick(List(), wxPoint(4, List().GetClientSize().y - 4));
    EXPECT_EQ(1u, Dlg().menusShown.size());
}

TEST_F(ConverterWindowTest, EncodeRightAfterStopWaitsForTheStoppedBatch) {
    Add({ToneFile("long.wav", 240)});
    EncodeUntilRunning();
    ClickButton(Dlg(), IDC_STOP);
    // The stopped batch still has to end its conversion and show its end (it needs the UI
    // thread for that, which is here): its worker is still there.
    ASSERT_TRUE(Dlg().IsWorkerRunning());
    ASSERT_TRUE(Enabled(IDC_ENCODE));
    ASSERT_EQ("Encoding...", List().GetItemText(0, 5));
    // The stopped batch's end runs on the UI thread, so Encode must let it finish before starting
    // again. The "Ready" it writes is what shows that the wait happened.
    ClickButton(Dlg(), IDC_ENCODE);
    // The first batch's end wrote "Ready" back into the stopped row; the new batch has not
    // reached the UI thread yet.
    EXPECT_EQ("Ready", List().GetItemText(0, 5)) << "Encode waited for the stopped batch to end";
    EXPECT_TRUE(Dlg().IsWorkerRunning()) << "then the new batch started";
    EXPECT_FALSE(Enabled(IDC_ENCODE));
    // Stop counts once the batch has begun.
    ASSERT_TRUE(WaitFor([this] { return Dlg().IsEncoding(); }));
    ASSERT_TRUE(WaitFor([this] { return List().GetItemText(0, 5) == "Encoding..."; }));
    ClickButton(Dlg(), IDC_STOP);
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_EQ(0, Dlg().Slot(0).bDone);
    // Ending by Stop shows no box and opens no folder.
    EXPECT_TRUE(Dlg().boxes.empty()) << "a stopped batch shows no end";
    EXPECT_TRUE(m_actions.OpenedFolders().empty());
}

TEST_F(ConverterWindowTest, EscapeDuringABatchStopsItAndEndsWithoutActions) {
    // Shutdown is ticked to show that leaving by Escape never runs it.
    Control<wxCheckBox>(Dlg(), IDC_SHUTDOWN).SetValue(true);
    // The long row runs first, so the short row after it must never be converted.
    Add({ToneFile("long.wav", 240), ToneFile("one.wav", 1)});
    EncodeUntilRunning();
    TypeEscape();
    EXPECT_TRUE(NoChildrenLeft()) << "the encoder ended before the window did";
    EXPECT_TRUE(WaitFor([this] { return !m_dlg; })) << "the window ended";
    EXPECT_EQ(0, m_actions.Shutdowns()) << "leaving never powers the computer off";
    EXPECT_TRUE(m_actions.OpenedFolders().empty());
    // The settings file is byte for byte as the fixture wrote it, because Escape leaves without
    // saving.
    EXPECT_EQ(m_settingsText, ReadFile(m_paths.settingsFile));
    EXPECT_FALSE(fs::exists(m_out + "one.mp3")) << "the rows after the stopped one did not run";
}

TEST_F(ConverterWindowTest, AFailedConversionNamesTheTraceFile) {
    // An output folder that cannot be made: the conversion fails and the message names the
    // trace file where it really is.
    WriteFile(m_dir.File("plain"), "a file, not a folder\n");
    // A regular file named "plain" is chosen as the output folder, so making the folder fails.
    Dlg().folderToChoose = m_dir.File("plain");
    ClickButton(Dlg(), IDC_BROWSE);
    // Two rows show that the batch stops at the first failed row and leaves the second one Ready.
    Add({ToneFile("one.wav", 1), ToneFile("two.wav", 2)});
    ClickButton(Dlg(), IDC_ENCODE);
    ASSERT_TRUE(WaitForBatchEnd());
    ASSERT_EQ(1u, Dlg().boxes.size());
    // The text is a fixed part naming the trace path, then "Reason: " and a reason on one line,
    // and that reason must also appear in the trace file.
    const std::string text = Dlg().BoxTexts()[0];
    const std::string fixed = "Convert fail! Please send the trace file \"" + TracePath() +
                              "\" to support@qel-audio.example.org as the help page "
                              "\"Reporting a problem\" explains.\nReason: ";
    ASSERT_EQ(fixed, text.substr(0, fixed.size()));
    const std::string reason = text.substr(fixed.size());
    EXPECT_FALSE(reason.empty()) << "the reason follows the fixed text";
    EXPECT_EQ(std::string::npos, reason.find('\n')) << "in one line: " << reason;
    EXPECT_NE(std::string::npos, ReadFile(TracePath()).find(reason))
        << "the reason is a line of the trace: " << reason;
    EXPECT_EQ("Error", Dlg().boxes[0].caption);
    EXPECT_EQ(wxOK | wxICON_ERROR, Dlg().boxes[0].style);
    EXPECT_EQ(0, Dlg().Slot(0).bDone) << "a failed row is converted again next time";
    EXPECT_EQ("Failed", List().GetItemText(0, 5));
    EXPECT_EQ(0, Dlg().Slot(1).bDone) << "the batch ended at the failed row";
    EXPECT_EQ("Ready", List().GetItemText(1, 5));
    EXPECT_TRUE(m_actions.OpenedFolders().empty());

    // The help book has the page the message names.
    const std::string page = ReadFile(BinFolder() + "help/report.html");
    EXPECT_NE(std::string::npos, page.find("<title>Reporting a problem</title>"));
    EXPECT_NE(std::string::npos, page.find(CConverterDlg::kSupportEmail));
}

// "second" is singular only for 1; both 0 and 2 take "seconds".
TEST(ShutdownCountdownTest, CountsDownInWholeSeconds) {
    EXPECT_EQ("The computer will shut down in 60 seconds",
              CShutdownCountdownDlg::CountdownText(60));
    EXPECT_EQ("The computer will shut down in 2 seconds", CShutdownCountdownDlg::CountdownText(2));
    EXPECT_EQ("The computer will shut down in 1 second", CShutdownCountdownDlg::CountdownText(1));
    // A 2 s countdown with no parent. Left alone, ShowModal runs until it reaches 0 and returns
    // wxID_OK, while its Cancel button carries wxID_CANCEL.
    CShutdownCountdownDlg countdown(nullptr, 2);
    EXPECT_EQ(2, countdown.SecondsLeft());
    EXPECT_EQ(wxID_CANCEL, countdown.CancelButton()->GetId());
    const int result = countdown.ShowModal();
    EXPECT_EQ(wxID_OK, result) << "ran out";
    EXPECT_EQ(0, countdown.SecondsLeft());
    EXPECT_EQ("The computer will shut down in 0 seconds", countdown.Message()->GetLabel());
}

class CloseWithABoxOpenTest : public ConverterWindowTest,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(CloseWithABoxOpenTest, TheWindowEndsTheBoxAndDoesNotHang) {
    const std::string how = GetParam();
    // Real modal boxes, so closing the window must end a live modal loop.
    Dlg().realBoxes = true;
    // The "countdown" cases tick shutdown so the batch ends in the countdown dialog. The other
    // cases make the output folder a plain file so the batch ends in the failure box.
    if (how.find("countdown") != std::string::npos) {
        Control<wxCheckBox>(Dlg(), IDC_SHUTDOWN).SetValue(true);
    } else {
        // The failure box: an output folder that cannot be made.
        WriteFile(m_dir.File("plain"), "a file, not a folder\n");
        Dlg().folderToChoose = m_dir.File("plain");
        ClickButton(Dlg(), IDC_BROWSE);
    }
    Add({ToneFile("one.wav", 1), ToneFile("two.wav", 2)});
    // The guard carries this description and the limit 90, so a test that does not return is
    // reported by case.
    HangGuard guard("closing the window with a box of the batch open (" + how + ")", 90);
    wxString seen;
    // Runs inside the box's modal loop. The "destroy" cases call Destroy on the main window and
    // the others call Close(true), while the box is still open.
    ModalWatcher watcher([&](wxDialog& dialog) {
        seen = dialog.GetTitle();
        if (how.find("destroy") != std::string::npos) {
            Dlg().Destroy();
        } else {
            // The session ends: a close the window cannot refuse.
            Dlg().Close(true);
        }
    });
    ClickButton(Dlg(), IDC_ENCODE);
    // Waits up to 60000 ms for the window to go.
    ASSERT_TRUE(WaitFor([this] { return !m_dlg; }, 60000)) << "the window ended";
    EXPECT_FALSE(seen.empty()) << "the box was open";
    EXPECT_TRUE(NoChildrenLeft());
    EXPECT_EQ(0, m_actions.Shutdowns());
    EXPECT_TRUE(m_actions.OpenedFolders().empty());
    // After the window has gone, no top-level window may still be shown, the box included.
    for (wxWindow* window : wxTopLevelWindows) {
        EXPECT_FALSE(window->IsShown()) << "left open: " << window->GetLabel();
    }
}

// Test names keep only the letters and digits of each parameter, so "failure box, close" becomes
// "failureboxclose".
INSTANTIATE_TEST_SUITE_P(Closes, CloseWithABoxOpenTest,
                         ::testing::Values("failure box, close", "failure box, destroy",
                                           "countdown, close", "countdown, destroy"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c) {
                                 // The cast to unsigned char keeps isalnum defined for bytes above
                                 // 127.
                                 if (std::isalnum(static_cast<unsigned char>(*c))) {
                                     name += *c;
                                 }
                             }
                             return name;
                         });

} // namespace
