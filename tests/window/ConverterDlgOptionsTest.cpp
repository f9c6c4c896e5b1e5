// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The main window's options, output folder and ways of closing, through its real handlers.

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

// ---- options and folder ----

TEST_F(ConverterWindowTest, ChangingTheTabFillsTheListsWithItsDefaults) {
    // Selecting a page refills the bit-rate and sample-rate lists with that target's defaults: 6
    // bit rates for page 0, 9 for page 1 and 12 for page 2, with 128 and 44100 chosen where a page
    // has them.
    Tabs().SetSelection(1); // "To WMA"
    EXPECT_EQ(9u, BitRates().GetCount());
    EXPECT_EQ("128", BitRates().GetStringSelection());
    EXPECT_EQ("22", BitRates().GetString(0));
    EXPECT_EQ(9u, SampleRates().GetCount());
    EXPECT_EQ("44100", SampleRates().GetStringSelection());

    // These choices are made only to show that they are not remembered per page: coming back to
    // page 0 restores 128, 44100 and Stereo.
    BitRates().SetStringSelection("64");
    SampleRates().SetStringSelection("8000");
    Channels().SetSelection(0);
    Tabs().SetSelection(2); // "To AAC"
    EXPECT_EQ(12u, BitRates().GetCount());
    Tabs().SetSelection(0); // back to "To MP3": its defaults, not the earlier choice
    EXPECT_EQ(6u, BitRates().GetCount());
    EXPECT_EQ("128", BitRates().GetStringSelection());
    EXPECT_EQ("44100", SampleRates().GetStringSelection());
    EXPECT_EQ("Stereo", Channels().GetStringSelection());

    // FillOptions returns 1 for "To OGG" and 0 for an empty name. "To OGG" empties both rate lists
    // but leaves Channels enabled at index 1.
    EXPECT_EQ(1, Dlg().FillOptions("To OGG"));
    EXPECT_EQ(0u, BitRates().GetCount());
    EXPECT_EQ(0u, SampleRates().GetCount());
    EXPECT_EQ(1, Channels().GetSelection());
    EXPECT_TRUE(Channels().IsEnabled());
    EXPECT_EQ(0, Dlg().FillOptions(""));
}

TEST_F(ConverterWindowTest, TheVolumeCaptionFollowsTheSliderWhenTheMouseLetsGo) {
    const auto release = [this] {
        // The event carries the slider's own position, as the toolkit's thumb release would. The
        // caption is recomputed only in the handler, so a plain SetValue leaves it stale.
        wxScrollEvent event(wxEVT_SCROLL_THUMBRELEASE, IDC_VOLUME, Volume().GetValue());
        event.SetEventObject(&Volume());
        Volume().GetEventHandler()->ProcessEvent(event);
    };
    // 256 reads as 100% at start-up, so 768 gives 768*100/256 = 300%, and 128 gives 50%.
    Volume().SetValue(768);
    release();
    EXPECT_EQ("Vol:300%", VolumeCaption());
    Volume().SetValue(128); // as a key moves it: the caption stays
    EXPECT_EQ("Vol:300%", VolumeCaption());
    release();
    EXPECT_EQ("Vol:50%", VolumeCaption());
    // 255*100/256 is 99.6, and the caption shows 99%, so the fraction is dropped rather than
    // rounded.
    Volume().SetValue(255);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(&Volume());
    Volume().GetEventHandler()->ProcessEvent(up);
    // A left-button release also updates the caption, but not within ProcessEvent, so the test
    // polls for it.
    ASSERT_TRUE(WaitFor([this] { return VolumeCaption() == "Vol:99%"; }));
}

TEST_F(ConverterWindowTest, BrowseStoresTheFolderWithATrailingSeparator) {
    // folderToChoose is what the folder dialog returns to the Browse handler. An empty value means
    // the dialog was cancelled.
    Dlg().folderToChoose = "/tmp/qel chosen";
    ClickButton(Dlg(), IDC_BROWSE);
    EXPECT_EQ(m_out, Dlg().folderBrowserStart) << "the browser starts at the current folder";
    EXPECT_EQ("/tmp/qel chosen/", Dlg().OutputDir());
    EXPECT_EQ("/tmp/qel chosen/", Control<wxTextCtrl>(Dlg(), IDC_OUTPUT_DIR).GetValue());

    // A path that already ends in '/' is stored as given.
    Dlg().folderToChoose = "/tmp/";
    ClickButton(Dlg(), IDC_BROWSE);
    EXPECT_EQ("/tmp/", Dlg().OutputDir()) << "no second separator";

    Dlg().folderToChoose.clear(); // cancelled
    ClickButton(Dlg(), IDC_BROWSE);
    EXPECT_EQ("/tmp/", Dlg().OutputDir());
    EXPECT_EQ("/tmp/", Control<wxTextCtrl>(Dlg(), IDC_OUTPUT_DIR).GetValue());
}

// ---- closing ----

TEST_F(ConverterWindowTest, TheCloseButtonOnlyMinimises) {
    // Close(false) is a close that may be vetoed. The handler vetoes it and minimises, which the
    // iconized count records once.
    EXPECT_FALSE(Dlg().Close(false)) << "the close is refused";
    EXPECT_EQ(1, Dlg().iconized);
    EXPECT_FALSE(Dlg().IsBeingDeleted());
    // A 300 ms wait shows that no deferred destruction follows the refusal.
    EXPECT_FALSE(WaitFor([this] { return !m_dlg; }, 300)) << "the window stays";
    EXPECT_EQ(m_settingsText, ReadFile(m_paths.settingsFile));
}

TEST_F(ConverterWindowTest, ExitSavesTheSettingsAndEndsTheWindow) {
    // Exit writes the two boxes and the folder. The folder chosen without a separator is saved
    // with the separator that Browse added.
    Control<wxCheckBox>(Dlg(), IDC_OPEN_FOLDER).SetValue(false);
    Control<wxCheckBox>(Dlg(), IDC_SHUTDOWN).SetValue(false);
    Dlg().folderToChoose = m_dir.Path() + "elsewhere";
    ClickButton(Dlg(), IDC_BROWSE);
    ClickButton(Dlg(), IDC_EXIT);
    EXPECT_TRUE(WaitFor([this] { return !m_dlg; })) << "the window ended";
    const std::string saved = ReadFile(m_paths.settingsFile);
    EXPECT_NE(std::string::npos, saved.find("AutoOpen=0")) << saved;
    EXPECT_NE(std::string::npos, saved.find("AutoShutDown=0")) << saved;
    EXPECT_NE(std::string::npos, saved.find("DIR=" + m_dir.Path() + "elsewhere/")) << saved;
}

TEST_F(ConverterWindowTest, EscapeEndsTheWindowWithoutSaving) {
    // Escape ends the window without writing, so the file still holds the fixture's text even
    // after Browse changed the folder.
    Control<wxCheckBox>(Dlg(), IDC_OPEN_FOLDER).SetValue(false);
    Dlg().folderToChoose = "/tmp";
    ClickButton(Dlg(), IDC_BROWSE);
    TypeEscape();
    EXPECT_TRUE(WaitFor([this] { return !m_dlg; })) << "the window ended";
    EXPECT_EQ(m_settingsText, ReadFile(m_paths.settingsFile));
}

TEST_F(ConverterWindowTest, AStoredFolderThatIsNoTextFallsBackToTheDefault) {
    // The fixture's window is destroyed and a new one is built, so that the constructor reads the
    // settings written below.
    m_dlg->Destroy();
    ASSERT_TRUE(WaitFor([this] { return !m_dlg; }));
    // The DIR value holds a byte that the loader rejects as text, so the window takes
    // defaultOutputDir instead.
    const std::string bad = "[Options]\nDIR=/tmp/M\xfcsik/\nAutoOpen=1\nAutoShutDown=0\n";
    WriteFile(m_paths.settingsFile, bad);
    m_paths.defaultOutputDir = m_out;
    m_dlg = new TestConverterDlg(m_paths, m_actions);
    m_dlg->Show();
    EXPECT_EQ(m_out, Dlg().OutputDir());
    EXPECT_EQ(m_out, Control<wxTextCtrl>(Dlg(), IDC_OUTPUT_DIR).GetValue());
    Add({ToneFile("one.wav", 1)});
    ClickButton(Dlg(), IDC_ENCODE);
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_TRUE(fs::exists(m_out + "one.mp3")) << "converted into the default folder";
    // An empty folder joined with the output name would put the file at the root. This check shows
    // that did not happen.
    EXPECT_FALSE(fs::exists("/one.mp3"));
    ClickButton(Dlg(), IDC_EXIT);
    ASSERT_TRUE(WaitFor([this] { return !m_dlg; }));
    // The line must end right after m_out, so the saved DIR is the default folder itself.
    EXPECT_NE(std::string::npos, ReadFile(m_paths.settingsFile).find("DIR=" + m_out + "\n"))
        << "Exit saves the folder used, never an empty one";
}

} // namespace
