// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The main window as a user meets it: the display's own pointer and keys, routed by the
// toolkit to the control under the pointer or with the focus.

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
#include "UserWindowTest.h"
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

// DragVolumeTo takes a fraction of the slider's travel, so 1.0 reaches the maximum, 768.
TEST_F(UserWindowTest, TheOptionControlsTakeThePointerOnEveryTab) {
    // On the first tab the knob follows the pointer.
    DragVolumeTo(1.0);
    ASSERT_EQ(768, Volume().GetValue()) << "the pointer reaches the slider";
    for (int tab : {1, 3, 0}) {
        ClickTab(tab);
        ASSERT_EQ(tab, Tabs().GetSelection()) << "the click reached the tab strip";
        const int before = Volume().GetValue();
        // The drag goes to the far end from wherever the knob sits. Above 384, half of 768, it
        // goes to 0; otherwise it goes to 1.0. So a slider that takes the pointer must always
        // change.
        DragVolumeTo(before > 384 ? 0.0 : 1.0);
        EXPECT_NE(before, Volume().GetValue()) << "the slider follows the pointer on tab " << tab;
    }
    // The lists take the pointer too: a click opens the bit-rate list, Escape closes it.
    ClickTab(2);
    // Down moves one entry past the default 128, to 160, and Return confirms it. This only happens
    // if the click opened the list.
    RealInput::Click(&BitRates());
    RealInput::Key(WXK_DOWN);
    RealInput::Key(WXK_RETURN);
    EXPECT_EQ("160", BitRates().GetStringSelection()) << "the click opened the list";
}

TEST_F(UserWindowTest, StopEndsTheBatchWithoutAnyEndOfBatchAction) {
    // Shutdown is ticked with a 1-second countdown, so if Stop were taken as a finish, the
    // power-off would be reached quickly.
    Control<wxCheckBox>(Dlg(), IDC_SHUTDOWN).SetValue(true);
    Dlg().SetShutdownCountdown(1);
    // The 240-second file keeps row 0 encoding long enough for the Stop click to land.
    Add({ToneFile("long.wav", 240), ToneFile("one.wav", 1)});
    RealInput::Click(&Button(IDC_ENCODE));
    ASSERT_TRUE(WaitFor([this] { return List().GetItemText(0, 5) == "Encoding..."; }));
    RealInput::Click(&Button(IDC_STOP));
    EXPECT_TRUE(Enabled(IDC_ENCODE)) << "the click reached Stop";
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_TRUE(Dlg().boxes.empty()) << Dlg().boxes.front().text << ": a stop is no finish";
    EXPECT_EQ(0, m_actions.Shutdowns()) << "never a power-off after Stop";
    EXPECT_TRUE(m_actions.OpenedFolders().empty());
    // The stopped row goes back to Ready and not done, and the second row never starts, so one.mp3
    // is never written.
    EXPECT_EQ("Ready", List().GetItemText(0, 5)) << "the stopped row is ready again";
    EXPECT_EQ("Ready", List().GetItemText(1, 5));
    EXPECT_EQ(0, Dlg().Slot(0).bDone);
    EXPECT_FALSE(fs::exists(m_out + "one.mp3"));
    SavePicture("main-window-after-stop.png");
}

TEST_F(UserWindowTest, AFailedRowShowsItAndIsConvertedAgainOnceTheCauseIsGone) {
    // The output path is a regular file, so writing into it fails. The box text starts with
    // "Convert fail!", and find returns 0.
    WriteFile(m_dir.File("plain"), "a file, not a folder\n");
    Dlg().folderToChoose = m_dir.File("plain");
    RealInput::Click(&Button(IDC_BROWSE));
    Add({ToneFile("one.wav", 1), ToneFile("two.wav", 2)});
    RealInput::Click(&Button(IDC_ENCODE));
    ASSERT_TRUE(WaitForBatchEnd());
    ASSERT_EQ(1u, Dlg().boxes.size());
    EXPECT_EQ(0u, Dlg().BoxTexts()[0].find("Convert fail!"));
    EXPECT_EQ("Failed", List().GetItemText(0, 5));
    SavePicture("main-window-after-failure.png");

    // The user chooses a folder that can be written and encodes again: the failed row is
    // converted, then the next one.
    Dlg().folderToChoose = m_out;
    RealInput::Click(&Button(IDC_BROWSE));
    RealInput::Click(&Button(IDC_ENCODE));
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_EQ("Complete", List().GetItemText(0, 5));
    EXPECT_EQ("Complete", List().GetItemText(1, 5));
    EXPECT_TRUE(fs::exists(m_out + "one.mp3"));
    EXPECT_TRUE(fs::exists(m_out + "two.mp3"));
    EXPECT_EQ("Encoding Finish!", Dlg().BoxTexts().back());
}

TEST_F(UserWindowTest, EscapeStopsAndLeavesWhateverHasTheFocus) {
    // After a click on Encode the focus is on a button that the batch disables.
    Control<wxCheckBox>(Dlg(), IDC_SHUTDOWN).SetValue(true);
    Add({ToneFile("long.wav", 240), ToneFile("one.wav", 1)});
    // The wait of up to 20000 ms covers ending the 240-second encode. NoChildrenLeft checks that
    // no encoder process outlives the window.
    RealInput::Click(&Button(IDC_ENCODE));
    ASSERT_TRUE(WaitFor([this] { return List().GetItemText(0, 5) == "Encoding..."; }));
    RealInput::Key(WXK_ESCAPE);
    ASSERT_TRUE(WaitFor([this] { return !m_dlg; }, 20000)) << "Escape reached the window";
    EXPECT_TRUE(NoChildrenLeft()) << "the encoder ended with the window";
    EXPECT_EQ(0, m_actions.Shutdowns());
    EXPECT_EQ(m_settingsText, ReadFile(m_paths.settingsFile));
}

TEST_F(UserWindowTest, EscapeAfterAClickOnStop) {
    Add({ToneFile("long.wav", 240)});
    RealInput::Click(&Button(IDC_ENCODE));
    ASSERT_TRUE(WaitFor([this] { return List().GetItemText(0, 5) == "Encoding..."; }));
    // Escape sent after Stop and the batch end must still end the window.
    RealInput::Click(&Button(IDC_STOP));
    ASSERT_TRUE(WaitForBatchEnd());
    RealInput::Key(WXK_ESCAPE);
    EXPECT_TRUE(WaitFor([this] { return !m_dlg; }, 20000)) << "Escape reached the window";
}

TEST_F(UserWindowTest, UntickedRowsAreLeftOut) {
    Add({ToneFile("one.wav", 1), ToneFile("two.wav", 2), ToneFile("three.wav", 3)});
    // The user unticks the middle row with a click on its box.
    wxRect box;
    // The click goes to the centre of row 1's tick-box cell.
    ASSERT_TRUE(List().GetCellRect(1, 0, box));
    RealInput::Click(&List(), wxPoint(box.x + box.width / 2, box.y + box.height / 2));
    ASSERT_EQ(0, List().GetCheckbox(1, 0)) << "the click reached the box";
    RealInput::Click(&Button(IDC_ENCODE));
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_TRUE(fs::exists(m_out + "one.mp3"));
    EXPECT_FALSE(fs::exists(m_out + "two.mp3")) << "an unticked row is not converted";
    EXPECT_TRUE(fs::exists(m_out + "three.mp3"));
    EXPECT_EQ("Ready", List().GetItemText(1, 5));
    EXPECT_EQ(0, Dlg().Slot(1).bDone);
    // Exactly one box appears, the finish message.
    EXPECT_EQ(std::vector<std::string>{"Encoding Finish!"}, Dlg().BoxTexts());

    // Ticked again, it is converted by the next Encode, alone.
    RealInput::Click(&List(), wxPoint(box.x + box.width / 2, box.y + box.height / 2));
    ASSERT_EQ(1, List().GetCheckbox(1, 0));
    RealInput::Click(&Button(IDC_ENCODE));
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_TRUE(fs::exists(m_out + "two.mp3"));
}

TEST_F(UserWindowTest, AFirstStartNeverPowersOffWithoutACountdownToCancel) {
    // A first start: no settings file.
    m_dlg->Destroy();
    ASSERT_TRUE(WaitFor([this] { return !m_dlg; }));
    fs::remove(m_paths.settingsFile);
    m_paths.defaultOutputDir = m_out;
    m_dlg = new TestConverterDlg(m_paths, m_actions);
    m_dlg->Show();
    Dlg().Raise();
    ASSERT_TRUE(WaitFor([this] { return Dlg().IsShownOnScreen(); }));
    Settle(200);
    auto& shutdown = Control<wxCheckBox>(Dlg(), IDC_SHUTDOWN);
    EXPECT_FALSE(shutdown.GetValue()) << "a first batch must not power the computer off";
    EXPECT_TRUE(Control<wxCheckBox>(Dlg(), IDC_OPEN_FOLDER).GetValue());
    EXPECT_EQ(m_out, Dlg().OutputDir());

    // The user ticks the box; the countdown comes, and the user cancels it.
    RealInput::Click(&shutdown, wxPoint(8, shutdown.GetClientSize().y / 2));
    ASSERT_TRUE(shutdown.GetValue()) << "the click reached the box";
    Add({ToneFile("one.wav", 1)});
    wxString shown;
    bool cancelClicked = false;
    // The watcher runs when a modal dialog appears. It must be the countdown, whose message is
    // read before Cancel is clicked after 300 ms.
    ModalWatcher watcher([&](wxDialog& dialog) {
        auto* countdown = dynamic_cast<CShutdownCountdownDlg*>(&dialog);
        ASSERT_NE(nullptr, countdown);
        shown = countdown->Message()->GetLabel();
        Settle(300);
        RealInput::Click(countdown->CancelButton());
        cancelClicked = true;
    });
    RealInput::Click(&Button(IDC_ENCODE));
    // The batch ends only after the countdown is dismissed, so this wait covers the Cancel click.
    ASSERT_TRUE(WaitForBatchEnd()) << "the countdown was cancelled";
    EXPECT_TRUE(cancelClicked);
    EXPECT_EQ("The computer will shut down in 60 seconds", shown);
    EXPECT_EQ(0, m_actions.Shutdowns()) << "Cancel keeps the computer on";
    EXPECT_EQ("Complete", List().GetItemText(0, 5));
}

} // namespace
