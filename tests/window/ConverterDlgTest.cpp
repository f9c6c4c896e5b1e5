// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The main window driven through its real handlers on a virtual display, with the real engine
// and encoder; only the toolkit's file and folder dialogs, the message boxes and the completion
// actions are replaced.

#include "CAboutDlg.h"
#include "CCaptionProgressCtrl.h"
#include "CCheckListCtrl.h"
#include "CConverterApp.h"
#include "CFileDropTarget.h"
#include "CLinkLabel.h"
#include "CRangeSlider.h"
#include "CShutdownCountdownDlg.h"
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

template <typename T> T& Control(wxWindow& dialog, int id) {
    T* control = dynamic_cast<T*>(dialog.FindWindow(id));
    EXPECT_NE(nullptr, control) << id;
    return *control;
}

class ConverterWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_out = m_dir.Path() + "out/";
        m_settingsText = "[Options]\nDIR=" + m_out + "\nAutoOpen=1\nAutoShutDown=0\n";
        WriteFile(m_dir.File("option.ini"), m_settingsText);
        m_paths.appFolder = BinFolder();
        m_paths.helpFolder = BinFolder() + "help/";
        m_paths.settingsFile = m_dir.File("option.ini");
        m_paths.traceFile = TracePath();
        m_paths.scriptFile = m_dir.File("qel.avs");
        m_dlg = new TestConverterDlg(m_paths, m_actions);
        m_dlg->Show();
    }
    void TearDown() override {
        if (m_dlg && !m_dlg->IsBeingDeleted()) {
            m_dlg->Destroy();
        }
        EXPECT_TRUE(WaitFor([] { return wxTopLevelWindows.empty(); }));
        EXPECT_TRUE(NoChildrenLeft()) << "no encoder is left behind";
    }

    TestConverterDlg& Dlg() { return *m_dlg; }
    CCheckListCtrl& List() { return Control<CCheckListCtrl>(Dlg(), IDC_FILE_LIST); }
    wxChoice& BitRates() { return Control<wxChoice>(Dlg(), IDC_BITRATE); }
    wxChoice& SampleRates() { return Control<wxChoice>(Dlg(), IDC_SAMPLE_RATE); }
    wxChoice& Channels() { return Control<wxChoice>(Dlg(), IDC_CHANNEL); }
    wxNotebook& Tabs() { return Control<wxNotebook>(Dlg(), IDC_TARGET_TABS); }
    wxSlider& Volume() { return Control<wxSlider>(Dlg(), IDC_VOLUME); }
    wxString VolumeCaption() { return Control<wxStaticText>(Dlg(), IDC_VOLUME_CAPTION).GetLabel(); }
    bool Enabled(int id) { return Dlg().FindWindow(id)->IsEnabled(); }

    /// Adds files through Add, the file dialog returning them.
    void Add(const std::vector<std::string>& files) {
        Dlg().filesToChoose.clear();
        for (const std::string& file : files) {
            Dlg().filesToChoose.Add(wxString::FromUTF8(file));
        }
        ClickButton(Dlg(), IDC_ADD);
    }
    /// Starts a batch and waits until the first row converts.
    void EncodeUntilRunning() {
        ClickButton(Dlg(), IDC_ENCODE);
        ASSERT_TRUE(WaitFor([this] { return List().GetItemText(0, 5) == "Encoding..."; }))
            << "the conversion of row 0 started";
    }
    bool WaitForBatchEnd() {
        return WaitFor([this] { return !Dlg().IsWorkerRunning(); }, 120000);
    }

    TempDir m_dir;
    std::string m_out;
    std::string m_settingsText;
    AppPaths m_paths;
    RecordingActions m_actions;
    wxWeakRef<TestConverterDlg> m_dlg;
};

// ---- start-up ----

TEST_F(ConverterWindowTest, StartsWithTheTemplateLayoutAndTheDefaults) {
    EXPECT_EQ(Dlg().ConvertDialogToPixels(wxSize(366, 341)), Dlg().GetClientSize());
    wxWindow* add = Dlg().FindWindow(IDC_ADD);
    EXPECT_EQ(wxRect(Dlg().ConvertDialogToPixels(wxPoint(328, 10)),
                     Dlg().ConvertDialogToPixels(wxSize(31, 21))),
              add->GetRect());
    EXPECT_EQ(wxRect(Dlg().ConvertDialogToPixels(wxPoint(0, 1)),
                     Dlg().ConvertDialogToPixels(wxSize(319, 169))),
              List().GetRect());
    EXPECT_EQ(add, Dlg().GetDefaultItem()) << "Enter acts as Add";

    EXPECT_EQ("Qel Audio Converter1.0.0", Dlg().GetTitle()) << "Name and Ver, defaults, joined";
    EXPECT_EQ(m_out, Dlg().OutputDir());
    EXPECT_EQ(m_out, Control<wxTextCtrl>(Dlg(), IDC_OUTPUT_DIR).GetValue());
    EXPECT_TRUE(Control<wxCheckBox>(Dlg(), IDC_OPEN_FOLDER).GetValue());
    EXPECT_FALSE(Control<wxCheckBox>(Dlg(), IDC_SHUTDOWN).GetValue());
    EXPECT_EQ("Open Output Directory after finished ",
              Control<wxCheckBox>(Dlg(), IDC_OPEN_FOLDER).GetLabel());
    EXPECT_EQ("Shutdown PC after finished ", Control<wxCheckBox>(Dlg(), IDC_SHUTDOWN).GetLabel());

    ASSERT_EQ(4u, Tabs().GetPageCount());
    EXPECT_EQ("To MP3", Tabs().GetPageText(0));
    EXPECT_EQ("To WMA", Tabs().GetPageText(1));
    EXPECT_EQ("To AAC", Tabs().GetPageText(2));
    EXPECT_EQ("To M4A", Tabs().GetPageText(3));
    EXPECT_EQ(0, Tabs().GetSelection());
    EXPECT_EQ(6u, BitRates().GetCount());
    EXPECT_EQ("128", BitRates().GetStringSelection());
    EXPECT_EQ(9u, SampleRates().GetCount());
    EXPECT_EQ("44100", SampleRates().GetStringSelection());
    EXPECT_EQ("Stereo", Channels().GetStringSelection());
    EXPECT_EQ(1, Channels().GetSelection());
    EXPECT_EQ(256, Volume().GetValue());
    EXPECT_EQ(768, Volume().GetMax());
    EXPECT_EQ("Vol:100%", VolumeCaption());

    EXPECT_FALSE(Enabled(IDC_STOP));
    EXPECT_TRUE(Enabled(IDC_ENCODE));
    EXPECT_FALSE(Enabled(IDC_OUTPUT_DIR)) << "the folder box only shows the folder";

    ASSERT_EQ(6, List().GetColumnCount());
    const char* titles[] = {"", "Media File", "Duration", "Start Time", "End Time", "Status"};
    int total = 0;
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(titles[column], List().GetHeaderCtrl().GetItemText(column));
        total += List().GetColumnWidth(column);
    }
    EXPECT_EQ(List().GetClientSize().x - 4, total) << "W - 2 shared out, the status column -2";
    EXPECT_EQ(1, List().GetHeaderCheckedState(0));
    EXPECT_TRUE(Dlg().GetIcon().IsOk());
}

// ---- adding files ----

TEST_F(ConverterWindowTest, AddedFilesGetRowsInTheirOrderWithTheirLengths) {
    const std::vector<std::string> files = {ToneFile("one.wav", 1), ToneFile("three.wav", 3),
                                            ToneFile("two.wav", 2)};
    const char* const lengths[] = {"00:00:01", "00:00:03", "00:00:02"};
    Add(files);
    EXPECT_EQ(1, Dlg().fileDialogs);
    EXPECT_TRUE(Dlg().boxes.empty()) << Dlg().boxes.front().text;
    ASSERT_EQ(3, List().GetItemCount());
    for (int row = 0; row < 3; ++row) {
        const FileSlot& slot = Dlg().Slot(row);
        EXPECT_EQ(files[row], slot.request.szSourceFile);
        EXPECT_EQ(0, slot.bDone);
        EXPECT_EQ(1, List().GetCheckbox(row, 0));
        EXPECT_EQ(" " + files[row], List().GetItemText(row, 1));
        EXPECT_EQ(lengths[row], List().GetItemText(row, 2)) << "the true length";
        EXPECT_EQ("00:00:00", List().GetItemText(row, 3));
        EXPECT_EQ(lengths[row], List().GetItemText(row, 4));
        EXPECT_EQ("Ready", List().GetItemText(row, 5));
    }
    EXPECT_LT(Dlg().Slot(0).request.dDuration, Dlg().Slot(2).request.dDuration);
    EXPECT_LT(Dlg().Slot(2).request.dDuration, Dlg().Slot(1).request.dDuration);
    EXPECT_EQ(2, List().GetSelectedItem()) << "the last added row is selected";

    // A cancelled dialog adds nothing.
    Add({});
    EXPECT_EQ(2, Dlg().fileDialogs);
    EXPECT_EQ(3, List().GetItemCount());
}

TEST_F(ConverterWindowTest, FilesNamedOnTheCommandLineAreAddedAsWithAdd) {
    const std::string tone = ToneFile("one.wav", 1);
    const wxString before = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(SharedMediaFolder())));
    wxArrayString arguments;
    arguments.Add("one.wav");
    arguments.Add("no such file.wav");
    arguments.Add(wxString::FromUTF8(tone));
    wxArrayString missing;
    const wxArrayString files = CConverterApp::CommandLineFiles(arguments, missing);
    wxSetWorkingDirectory(before);
    ASSERT_EQ(2u, files.size());
    EXPECT_EQ(wxString::FromUTF8(tone), files[0]) << "a relative name is made absolute";
    EXPECT_EQ(wxString::FromUTF8(tone), files[1]);
    ASSERT_EQ(1u, missing.size());
    EXPECT_EQ("no such file.wav", missing[0]);

    Dlg().AddFiles(files);
    ASSERT_EQ(2, List().GetItemCount()) << "the same file may be added twice";
    EXPECT_EQ(tone, Dlg().Slot(1).request.szSourceFile);
    EXPECT_EQ("Ready", List().GetItemText(1, 5));
}

TEST_F(ConverterWindowTest, DroppedFilesAreAddedAsWithAdd) {
    auto* target = dynamic_cast<CFileDropTarget*>(List().GetDropTarget());
    ASSERT_NE(nullptr, target);
    wxArrayString files;
    files.Add(wxString::FromUTF8(ToneFile("one.wav", 1)));
    files.Add(wxString::FromUTF8(ToneFile("two.wav", 2)));
    EXPECT_TRUE(target->OnDropFiles(0, 0, files));
    ASSERT_TRUE(WaitFor([this] { return List().GetItemCount() == 2; }));
    EXPECT_EQ(ToneFile("two.wav", 2), Dlg().Slot(1).request.szSourceFile);
}

TEST_F(ConverterWindowTest, TheThirtyFirstFileIsRefusedOnce) {
    const std::string tone = ToneFile("one.wav", 1);
    Add(std::vector<std::string>(28, tone));
    ASSERT_EQ(28, List().GetItemCount());
    ASSERT_TRUE(Dlg().boxes.empty());
    Add(std::vector<std::string>(5, tone));
    EXPECT_EQ(MAX_MEDIA_FILES, List().GetItemCount());
    ASSERT_EQ(1u, Dlg().boxes.size());
    EXPECT_EQ("The Max media file count over !", Dlg().boxes[0].text);
    EXPECT_EQ("Info", Dlg().boxes[0].caption);
    EXPECT_EQ(wxOK | wxICON_NONE, Dlg().boxes[0].style);
}

TEST_F(ConverterWindowTest, AFileThatCannotBeProbedIsRefusedAloneAndNamed) {
    // A text file with a sound file's name, among good files.
    const std::string fake = m_dir.File("fake.mp3");
    WriteFile(fake, "not a media file\n");
    const std::string notes = m_dir.File("notes.txt");
    WriteFile(notes, "nor this\n");
    Add({ToneFile("one.wav", 1), ToneFile("two.wav", 2), ToneFile("three.wav", 3)});
    ASSERT_EQ(3, List().GetItemCount());
    List().SetItemText(1, 3, "00:00:01"); // a clip chosen for a row stays
    Add({fake, ToneFile("ten.wav", 10), notes});
    ASSERT_EQ(4, List().GetItemCount()) << "the rows that were there stay, the good file is added";
    EXPECT_EQ("00:00:01", List().GetItemText(1, 3));
    EXPECT_EQ(ToneFile("ten.wav", 10), Dlg().Slot(3).request.szSourceFile);
    EXPECT_EQ(" " + ToneFile("ten.wav", 10), List().GetItemText(3, 1));
    EXPECT_EQ("00:00:10", List().GetItemText(3, 2));
    ASSERT_EQ(1u, Dlg().boxes.size()) << "one warning names every refused file";
    EXPECT_EQ("This file include unsupport codec,Please report it to "
              "support@qel-audio.example.org.\n\n" +
                  fake + "\n" + notes,
              Dlg().BoxTexts()[0]);
    EXPECT_EQ("Warning", Dlg().boxes[0].caption);
    EXPECT_EQ(0, Dlg().Slot(4).request.szSourceFile[0]) << "no slot keeps a refused file";

    // The list goes on as before.
    Add({ToneFile("two.wav", 2)});
    ASSERT_EQ(5, List().GetItemCount());
    EXPECT_EQ(ToneFile("two.wav", 2), Dlg().Slot(4).request.szSourceFile);
    EXPECT_EQ(0, Dlg().Slot(4).bDone);
}

// ---- removing ----

TEST_F(ConverterWindowTest, RemoveMovesTheLaterRowsAndSlotsUpAndSelectsRowZero) {
    std::vector<std::string> files;
    for (int i = 1; i <= 5; ++i) {
        files.push_back(ToneFile("t" + std::to_string(i) + ".wav", i));
    }
    Add(files);
    ASSERT_EQ(5, List().GetItemCount());
    List().SetItemText(3, 3, "00:00:01"); // a clip chosen for row 3 moves with it
    List().SelectItem(2);
    ClickButton(Dlg(), IDC_REMOVE);
    ASSERT_EQ(4, List().GetItemCount());
    EXPECT_EQ(files[1], Dlg().Slot(1).request.szSourceFile);
    EXPECT_EQ(files[3], Dlg().Slot(2).request.szSourceFile);
    EXPECT_EQ(files[4], Dlg().Slot(3).request.szSourceFile);
    EXPECT_EQ(" " + files[3], List().GetItemText(2, 1));
    EXPECT_EQ("00:00:01", List().GetItemText(2, 3));
    EXPECT_EQ("00:00:04", List().GetItemText(2, 2));
    EXPECT_EQ(0, List().GetSelectedItem());
    EXPECT_TRUE(Dlg().boxes.empty());

    // Without a selected row Remove says so. A click below the rows clears the selection.
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(&List());
    click.SetPosition(wxPoint(20, List().GetClientSize().y - 5));
    List().GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(-1, List().GetSelectedItem());
    ClickButton(Dlg(), IDC_REMOVE);
    EXPECT_EQ(4, List().GetItemCount());
    ASSERT_EQ(1u, Dlg().boxes.size());
    EXPECT_EQ("There is not selected media file ", Dlg().boxes[0].text);
    EXPECT_EQ("Info", Dlg().boxes[0].caption);
}

TEST_F(ConverterWindowTest, TheContextMenuOffersTheListCommands) {
    Add({ToneFile("one.wav", 1), ToneFile("two.wav", 2), ToneFile("three.wav", 3)});
    wxRect row1;
    ASSERT_TRUE(List().GetCellRect(1, 1, row1));
    Dlg().menuChoice = MenuItemId(ID_MENU_REMOVE);
    RightClick(List(), row1.GetPosition() + wxPoint(4, 4));
    ASSERT_EQ(1u, Dlg().menusShown.size());
    const auto& items = Dlg().menusShown[0];
    ASSERT_EQ(4u, items.size());
    EXPECT_EQ("&Add", items[0].first);
    EXPECT_EQ("&Remove", items[1].first);
    EXPECT_EQ("&Remove All", items[2].first);
    EXPECT_EQ("&Split", items[3].first);
    EXPECT_TRUE(items[0].second && items[1].second && items[2].second && items[3].second);
    ASSERT_EQ(2, List().GetItemCount()) << "the right-clicked row was removed";
    EXPECT_EQ(ToneFile("three.wav", 3), Dlg().Slot(1).request.szSourceFile);

    Dlg().menuChoice = MenuItemId(ID_MENU_REMOVE_ALL);
    RightClick(List(), wxPoint(4, List().GetClientSize().y - 4));
    EXPECT_EQ(0, List().GetItemCount());

    Dlg().menuChoice = MenuItemId(ID_MENU_ADD);
    Dlg().filesToChoose.clear();
    Dlg().filesToChoose.Add(wxString::FromUTF8(ToneFile("two.wav", 2)));
    RightClick(List(), wxPoint(4, List().GetClientSize().y - 4));
    EXPECT_EQ(1, List().GetItemCount());

    // Split opens the clip dialog for the selected row; a cancelled one changes nothing.
    Dlg().menuChoice = MenuItemId(ID_MENU_SPLIT);
    RightClick(List(), wxPoint(4, List().GetClientSize().y - 4));
    EXPECT_EQ(1, Dlg().splitDialogs);
    EXPECT_EQ(1, List().GetItemCount());
    EXPECT_EQ("00:00:00", List().GetItemText(0, 3));
    EXPECT_EQ("00:00:02", List().GetItemText(0, 4)) << "the true length of two.wav";
}

TEST_F(ConverterWindowTest, SplitNeedsASelectedRow) {
    wxCommandEvent split(wxEVT_MENU, MenuItemId(ID_MENU_SPLIT));
    Dlg().GetEventHandler()->ProcessEvent(split);
    EXPECT_EQ(0, Dlg().splitDialogs) << "an empty list opens nothing";
    Add({ToneFile("one.wav", 1)});
    // A click below the rows clears the selection.
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(&List());
    click.SetPosition(wxPoint(20, List().GetClientSize().y - 5));
    List().GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(-1, List().GetSelectedItem());
    Dlg().GetEventHandler()->ProcessEvent(split);
    EXPECT_EQ(0, Dlg().splitDialogs);
    EXPECT_EQ(std::vector<std::string>{"There is not selected media file "}, Dlg().BoxTexts());
    ASSERT_EQ(1u, Dlg().boxes.size());
    EXPECT_EQ("Info", Dlg().boxes[0].caption);
}

TEST_F(ConverterWindowTest, ASplitClipIsWhatEncodeConverts) {
    Add({ToneFile("ten.wav", 10), ToneFile("other.wav", 2)});
    List().SelectItem(0);
    Dlg().onSplit = [](CSplitDlg& dialog) {
        EXPECT_EQ(10, dialog.m_nDuration) << "the true length: no second past the end";
        EXPECT_EQ(ToneFile("ten.wav", 10), dialog.m_szSource);
        dialog.OnInitDialog();
        // The user drags the thumbs: the slider moves and tells the dialog.
        dialog.Slider()->SetSelection(2.6, 5.2);
        wxCommandEvent moved(EVT_RANGE_CHANGED, dialog.Slider()->GetId());
        moved.SetInt(RANGE_BOTH_CHANGED);
        moved.SetEventObject(dialog.Slider());
        dialog.GetEventHandler()->ProcessEvent(moved);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog.OnOK(ok);
        return dialog.GetReturnCode();
    };
    wxCommandEvent split(wxEVT_MENU, MenuItemId(ID_MENU_SPLIT));
    Dlg().GetEventHandler()->ProcessEvent(split);
    EXPECT_EQ("00:00:02", List().GetItemText(0, 3));
    EXPECT_EQ("00:00:05", List().GetItemText(0, 4));
    EXPECT_EQ("00:00:00", List().GetItemText(1, 3)) << "other rows keep their cells";

    // Cancel keeps what the row holds.
    Dlg().onSplit = [](CSplitDlg& dialog) {
        dialog.OnInitDialog();
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        dialog.OnCancel(cancel);
        return dialog.GetReturnCode();
    };
    Dlg().GetEventHandler()->ProcessEvent(split);
    EXPECT_EQ("00:00:02", List().GetItemText(0, 3));
    EXPECT_EQ("00:00:05", List().GetItemText(0, 4));

    ClickButton(Dlg(), IDC_ENCODE);
    ASSERT_TRUE(WaitForBatchEnd());
    double length = 0;
    ASSERT_EQ(0, ProbeMediaStreams((m_out + "ten.mp3").c_str(), &length, nullptr, nullptr, nullptr,
                                   nullptr));
    EXPECT_NEAR(3.0, length, 0.1);
}

TEST_F(ConverterWindowTest, ClearEmptiesTheListAndNewRowsStartFresh) {
    Add({ToneFile("one.wav", 1), ToneFile("two.wav", 2)});
    ClickButton(Dlg(), IDC_CLEAR);
    EXPECT_EQ(0, List().GetItemCount());
    ClickButton(Dlg(), IDC_CLEAR);
    EXPECT_TRUE(Dlg().boxes.empty());
    Add({ToneFile("three.wav", 3)});
    EXPECT_EQ(ToneFile("three.wav", 3), Dlg().Slot(0).request.szSourceFile);
}

// ---- options and folder ----

TEST_F(ConverterWindowTest, ChangingTheTabFillsTheListsWithItsDefaults) {
    Tabs().SetSelection(1); // "To WMA"
    EXPECT_EQ(9u, BitRates().GetCount());
    EXPECT_EQ("128", BitRates().GetStringSelection());
    EXPECT_EQ("22", BitRates().GetString(0));
    EXPECT_EQ(9u, SampleRates().GetCount());
    EXPECT_EQ("44100", SampleRates().GetStringSelection());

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

    EXPECT_EQ(1, Dlg().FillOptions("To OGG"));
    EXPECT_EQ(0u, BitRates().GetCount());
    EXPECT_EQ(0u, SampleRates().GetCount());
    EXPECT_EQ(1, Channels().GetSelection());
    EXPECT_TRUE(Channels().IsEnabled());
    EXPECT_EQ(0, Dlg().FillOptions(""));
}

TEST_F(ConverterWindowTest, TheVolumeCaptionFollowsTheSliderWhenTheMouseLetsGo) {
    const auto release = [this] {
        wxScrollEvent event(wxEVT_SCROLL_THUMBRELEASE, IDC_VOLUME, Volume().GetValue());
        event.SetEventObject(&Volume());
        Volume().GetEventHandler()->ProcessEvent(event);
    };
    Volume().SetValue(768);
    release();
    EXPECT_EQ("Vol:300%", VolumeCaption());
    Volume().SetValue(128); // as a key moves it: the caption stays
    EXPECT_EQ("Vol:300%", VolumeCaption());
    release();
    EXPECT_EQ("Vol:50%", VolumeCaption());
    Volume().SetValue(255);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(&Volume());
    Volume().GetEventHandler()->ProcessEvent(up);
    ASSERT_TRUE(WaitFor([this] { return VolumeCaption() == "Vol:99%"; }));
}

TEST_F(ConverterWindowTest, BrowseStoresTheFolderWithATrailingSeparator) {
    Dlg().folderToChoose = "/tmp/qel chosen";
    ClickButton(Dlg(), IDC_BROWSE);
    EXPECT_EQ(m_out, Dlg().folderBrowserStart) << "the browser starts at the current folder";
    EXPECT_EQ("/tmp/qel chosen/", Dlg().OutputDir());
    EXPECT_EQ("/tmp/qel chosen/", Control<wxTextCtrl>(Dlg(), IDC_OUTPUT_DIR).GetValue());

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
    EXPECT_FALSE(Dlg().Close(false)) << "the close is refused";
    EXPECT_EQ(1, Dlg().iconized);
    EXPECT_FALSE(Dlg().IsBeingDeleted());
    EXPECT_FALSE(WaitFor([this] { return !m_dlg; }, 300)) << "the window stays";
    EXPECT_EQ(m_settingsText, ReadFile(m_paths.settingsFile));
}

TEST_F(ConverterWindowTest, ExitSavesTheSettingsAndEndsTheWindow) {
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
    Control<wxCheckBox>(Dlg(), IDC_OPEN_FOLDER).SetValue(false);
    Dlg().folderToChoose = "/tmp";
    ClickButton(Dlg(), IDC_BROWSE);
    PressKey(Dlg(), WXK_ESCAPE);
    EXPECT_TRUE(WaitFor([this] { return !m_dlg; })) << "the window ended";
    EXPECT_EQ(m_settingsText, ReadFile(m_paths.settingsFile));
}

// ---- the batch ----

TEST_F(ConverterWindowTest, EncodeNeedsATickedRow) {
    ClickButton(Dlg(), IDC_ENCODE);
    Add({ToneFile("one.wav", 1)});
    List().SetCheckbox(0, 0, 0);
    ClickButton(Dlg(), IDC_ENCODE);
    EXPECT_FALSE(Dlg().IsWorkerRunning());
    ASSERT_EQ(2u, Dlg().boxes.size());
    for (const RecordedBox& box : Dlg().boxes) {
        EXPECT_EQ("There is no selected file in list! ", box.text);
        EXPECT_EQ("Warning", box.caption);
        EXPECT_EQ(wxOK | wxICON_EXCLAMATION, box.style);
    }
    EXPECT_FALSE(fs::exists(m_out)) << "no batch, no output folder";
}

class EndToEndTest : public ConverterWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndToEndTest, EncodeConvertsEveryRowToTheChosenTarget) {
    const int tab = GetParam();
    const std::string caption = Tabs().GetPageText(static_cast<size_t>(tab)).utf8_string();
    const TargetInfo* target = FindTarget(TargetCodeFromCaption(caption.c_str()));
    ASSERT_NE(nullptr, target);
    const std::vector<std::string> sources = {ToneFile("song.wav", 2), ToneFile("voice.mp3", 3)};
    Add(sources);
    Tabs().SetSelection(static_cast<size_t>(tab));

    ClickButton(Dlg(), IDC_ENCODE);
    EXPECT_FALSE(Enabled(IDC_ENCODE));
    EXPECT_FALSE(Enabled(IDC_ADD));
    EXPECT_FALSE(Enabled(IDC_REMOVE));
    EXPECT_FALSE(Enabled(IDC_CLEAR));
    EXPECT_FALSE(Enabled(IDC_EXIT));
    EXPECT_TRUE(Enabled(IDC_STOP));
    EXPECT_TRUE(Enabled(IDC_BROWSE)) << "the rest stays usable";
    ASSERT_TRUE(WaitForBatchEnd());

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

    const char* names[] = {"song", "voice"};
    const double lengths[] = {2.0, 3.0};
    const char* codec = tab == 1 ? "wmav2" : (tab == 0 ? "mp3" : "aac");
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ("Complete", List().GetItemText(row, 5));
        EXPECT_EQ(1, Dlg().Slot(row).bDone);
        const std::string output = m_out + names[row] + target->szExtension;
        ASSERT_TRUE(fs::exists(output)) << output;
        EXPECT_EQ(codec, AudioCodecOf(output)) << output;
        double length = 0;
        ASSERT_EQ(0,
                  ProbeMediaStreams(output.c_str(), &length, nullptr, nullptr, nullptr, nullptr));
        EXPECT_NEAR(lengths[row], length, 0.2) << output;
    }

    // A second Encode converts nothing and goes straight to the completion actions.
    ClickButton(Dlg(), IDC_ENCODE);
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_EQ(2u, Dlg().boxes.size());
    EXPECT_EQ(2u, m_actions.OpenedFolders().size());
}

std::string TargetName(const ::testing::TestParamInfo<int>& info) {
    static const char* const names[] = {"Mp3", "Wma", "Aac", "M4a"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, EndToEndTest, ::testing::Values(0, 1, 2, 3), TargetName);

TEST_F(ConverterWindowTest, TheShutdownBoxRunsOnlyTheShutdownAfterTheCountdown) {
    Control<wxCheckBox>(Dlg(), IDC_SHUTDOWN).SetValue(true);
    Dlg().SetShutdownCountdown(1);
    Add({ToneFile("one.wav", 1)});
    int countdowns = 0;
    ModalWatcher watcher([&](wxDialog& dialog) {
        auto* countdown = dynamic_cast<CShutdownCountdownDlg*>(&dialog);
        ASSERT_NE(nullptr, countdown);
        ++countdowns;
        EXPECT_EQ(0, m_actions.Shutdowns()) << "nothing before the countdown has run out";
    });
    ClickButton(Dlg(), IDC_ENCODE);
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_EQ(1, countdowns);
    EXPECT_EQ(1, m_actions.Shutdowns());
    EXPECT_TRUE(Dlg().boxes.empty()) << Dlg().boxes.front().text;
    EXPECT_TRUE(m_actions.OpenedFolders().empty());
    EXPECT_EQ("Complete", List().GetItemText(0, 5));
}

TEST_F(ConverterWindowTest, TheContextMenuIsRefusedWhileABatchRunsAndStopEndsIt) {
    Add({ToneFile("long.wav", 240)});
    EncodeUntilRunning();
    RightClick(List(), wxPoint(4, List().GetClientSize().y - 4));
    EXPECT_TRUE(Dlg().menusShown.empty());
    // The list's commands are refused too, however they arrive.
    ClickButton(Dlg(), IDC_CLEAR);
    EXPECT_EQ(1, List().GetItemCount());

    ClickButton(Dlg(), IDC_STOP);
    EXPECT_TRUE(Enabled(IDC_ENCODE)) << "Stop enables the buttons at once";
    EXPECT_TRUE(Enabled(IDC_ADD));
    EXPECT_FALSE(Enabled(IDC_STOP));
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_EQ(0, Dlg().Slot(0).bDone) << "a stopped row is converted again next time";
    EXPECT_EQ("Ready", List().GetItemText(0, 5));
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
    EXPECT_TRUE(Dlg().boxes.empty()) << "a stopped batch shows no end";
    EXPECT_TRUE(m_actions.OpenedFolders().empty());
}

TEST_F(ConverterWindowTest, EscapeDuringABatchStopsItAndEndsWithoutActions) {
    Control<wxCheckBox>(Dlg(), IDC_SHUTDOWN).SetValue(true);
    Add({ToneFile("long.wav", 240), ToneFile("one.wav", 1)});
    EncodeUntilRunning();
    PressKey(Dlg(), WXK_ESCAPE);
    EXPECT_TRUE(NoChildrenLeft()) << "the encoder ended before the window did";
    EXPECT_TRUE(WaitFor([this] { return !m_dlg; })) << "the window ended";
    EXPECT_EQ(0, m_actions.Shutdowns()) << "leaving never powers the computer off";
    EXPECT_TRUE(m_actions.OpenedFolders().empty());
    EXPECT_EQ(m_settingsText, ReadFile(m_paths.settingsFile));
    EXPECT_FALSE(fs::exists(m_out + "one.mp3")) << "the rows after the stopped one did not run";
}

TEST_F(ConverterWindowTest, AFailedConversionNamesTheTraceFile) {
    // An output folder that cannot be made: the conversion fails and the message names the
    // trace file where it really is.
    WriteFile(m_dir.File("plain"), "a file, not a folder\n");
    Dlg().folderToChoose = m_dir.File("plain");
    ClickButton(Dlg(), IDC_BROWSE);
    Add({ToneFile("one.wav", 1), ToneFile("two.wav", 2)});
    ClickButton(Dlg(), IDC_ENCODE);
    ASSERT_TRUE(WaitForBatchEnd());
    ASSERT_EQ(1u, Dlg().boxes.size());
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

// ---- About, Help ----

TEST_F(ConverterWindowTest, AboutAndHelpOpenTheirWindows) {
    ClickButton(Dlg(), IDC_ABOUT);
    EXPECT_EQ(1, Dlg().aboutBoxes);

    ASSERT_TRUE(fs::exists(BinFolder() + "help/qel-help.hhp")) << "the build installs the help";
    ClickButton(Dlg(), IDC_HELP);
    ASSERT_TRUE(Dlg().boxes.empty()) << Dlg().boxes.front().text;
    ASSERT_NE(nullptr, Dlg().HelpController());
    wxHtmlHelpFrame* frame = Dlg().HelpController()->GetFrame();
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(nullptr, frame->GetParent()) << "the help has a window of its own";
    wxHtmlHelpData* data = Dlg().HelpController()->GetHelpWindow()->GetData();
    ASSERT_EQ(1u, data->GetBookRecArray().size());
    EXPECT_EQ("Qel Audio Converter Help", data->GetBookRecArray()[0].GetTitle());
    EXPECT_GE(data->GetContentsArray().size(), 8u);
}

TEST_F(ConverterWindowTest, TheAboutBoxHasTheIconVersionAndLinks) {
    CAboutDlg about(&Dlg());
    EXPECT_EQ("About QelAudioConverter", about.GetTitle());
    EXPECT_EQ(about.ConvertDialogToPixels(wxSize(235, 116)), about.GetClientSize());
    EXPECT_EQ("Qel Software Homepage", about.HomePageLink()->GetLabel());
    EXPECT_EQ("https://qel-audio.example.org/", about.HomePageLink()->GetURL());
    EXPECT_EQ(IDC_HOMEPAGE, about.HomePageLink()->GetId());
    EXPECT_EQ("Qel Support", about.SupportLink()->GetLabel());
    EXPECT_EQ("https://qel-audio.example.org/support", about.SupportLink()->GetURL());
    EXPECT_EQ(IDC_SUPPORT, about.SupportLink()->GetId());
    EXPECT_NE(nullptr, about.FindWindow(IDC_ABOUT_OK));
    EXPECT_TRUE(about.GetIcon().IsOk());
    // The version shown is the one the title bar, the package and --version give.
    bool versionShown = false;
    for (wxWindow* child : about.GetChildren()) {
        versionShown =
            versionShown || child->GetLabel() == "QelAudioConverter Version " QEL_VERSION;
    }
    EXPECT_TRUE(versionShown);
}

// ---- pictures ----

wxColour PixelAt(const wxImage& image, const wxPoint& point) {
    return wxColour(image.GetRed(point.x, point.y), image.GetGreen(point.x, point.y),
                    image.GetBlue(point.x, point.y));
}

/// Waits until what the display shows of a window's client area passes a check; returns the
/// last picture taken (invalid when none passed).
wxImage WaitForPicture(wxWindow& window, const std::function<bool(const wxImage&)>& shows) {
    window.Refresh();
    wxImage picture;
    const bool seen = WaitFor(
        [&] {
            picture = GrabClientArea(window);
            return picture.IsOk() && shows(picture);
        },
        5000);
    return seen ? picture : wxImage();
}

TEST_F(ConverterWindowTest, PicturesOfTheMainWindowAndTheAboutBox) {
    Add({ToneFile("song.wav", 2), ToneFile("voice.mp3", 3), ToneFile("long.wav", 240)});
    List().SetItemText(0, 5, "Complete");
    List().SetItemText(1, 5, "Encoding...");
    auto& progress = Control<CCaptionProgressCtrl>(Dlg(), IDC_PROGRESS);
    progress.SetPos(37);
    progress.SetLabel("Encoding 37 percent complete..");
    Dlg().Raise();
    // The list's header band and the progress bar's filled part are drawn: neither shows the
    // window's background.
    wxWindow* exit = Dlg().FindWindow(IDC_EXIT);
    const wxPoint background = exit->GetPosition() + wxPoint(2, exit->GetSize().y + 6);
    const wxPoint header = List().GetPosition() + wxPoint(List().GetSize().x / 2, 4);
    const wxPoint bar = progress.GetPosition() + wxPoint(4, progress.GetSize().y / 2);
    const wxImage main = WaitForPicture(Dlg(), [&](const wxImage& picture) {
        return PixelAt(picture, header) != PixelAt(picture, background) &&
               PixelAt(picture, bar) != PixelAt(picture, background);
    });
    ASSERT_TRUE(main.IsOk()) << "the window was drawn";
    EXPECT_TRUE(main.SaveFile(QEL_WINDOW_PICTURES "/main-window.png", wxBITMAP_TYPE_PNG));

    CAboutDlg about(&Dlg());
    about.Show();
    // The link is drawn in its colour.
    const wxRect link = about.HomePageLink()->GetRect();
    const wxImage box = WaitForPicture(about, [&](const wxImage& picture) {
        for (int x = link.x; x < link.GetRight(); ++x) {
            const wxColour pixel = PixelAt(picture, wxPoint(x, link.y + link.height / 2));
            if (pixel.Blue() > 150 && pixel.Red() < 100) {
                return true;
            }
        }
        return false;
    });
    ASSERT_TRUE(box.IsOk()) << "the About box was drawn";
    EXPECT_TRUE(box.SaveFile(QEL_WINDOW_PICTURES "/about-box.png", wxBITMAP_TYPE_PNG));
    about.Hide();
}

// ---- the file filter ----

TEST(FileFilterTest, TheAddFilterIsKeptAsWrittenAndReadWithoutBlanks) {
    EXPECT_STREQ(
        "All Files (*.*)|*.*|QuickTime (*.mov) | *.mov|MP4 (*.mp4) | *.mp4|3GP (*.3gp) | "
        "*.3gp|mpg (*.mpg) | *.mpg;*.mpeg|avi (*.avi) | *.avi|wmv (*.wmv)| *.wmv|asf (*.asf) | "
        "*.asf |MP3 (*.mp3)|*.mp3|WMA (*.wma)|*.wma|AAC (*.aac)|*.aac|M4A (*.m4a)|*.m4a|OGG "
        "(*.ogg)|*.ogg||",
        kAddFileFilter);
    EXPECT_EQ("All Files (*.*)|*.*|QuickTime (*.mov) |*.mov|MP4 (*.mp4) |*.mp4|3GP (*.3gp) |"
              "*.3gp|mpg (*.mpg) |*.mpg;*.mpeg|avi (*.avi) |*.avi|wmv (*.wmv)|*.wmv|asf (*.asf) |"
              "*.asf|MP3 (*.mp3)|*.mp3|WMA (*.wma)|*.wma|AAC (*.aac)|*.aac|M4A (*.m4a)|*.m4a|OGG "
              "(*.ogg)|*.ogg",
              ToolkitWildcard(kAddFileFilter));
    EXPECT_EQ("A|*.a;*.b", ToolkitWildcard("A| *.a ; *.b |"));
}

// ---- the window as a user meets it: real pointer and keys ----

class UserWindowTest : public ConverterWindowTest {
protected:
    void SetUp() override {
        ConverterWindowTest::SetUp();
        Dlg().Raise();
        ASSERT_TRUE(WaitFor([this] { return Dlg().IsShownOnScreen(); }));
        Settle(200);
    }
    wxWindow& Button(int id) { return *Dlg().FindWindow(id); }
    /// Clicks the tab of a caption where the tab strip shows it.
    void ClickTab(int tab) {
        for (int x = 2; x < Tabs().GetClientSize().x; x += 2) {
            if (Tabs().HitTest(wxPoint(x, 8)) == tab) {
                m_user.Click(Tabs(), wxPoint(x + 6, 8));
                return;
            }
        }
        ADD_FAILURE() << "no tab " << tab << " on the strip";
    }
    /// Drags the volume slider's knob from where it is to a point of its trough.
    void DragVolumeTo(double fraction) {
        const wxSize size = Volume().GetClientSize();
        const double at = static_cast<double>(Volume().GetValue()) / Volume().GetMax();
        const int margin = 10; // the knob's half width, about
        const auto x = [&](double f) {
            return margin + static_cast<int>(f * (size.x - 2 * margin));
        };
        m_user.Drag(Volume(), wxPoint(x(at), size.y / 2), wxPoint(x(fraction), size.y / 2));
    }
    /// Saves what the display shows of the window once it has been drawn.
    void SavePicture(const char* name) {
        Dlg().Raise();
        // Drawn when two pictures in a row, a moment apart, are the same.
        wxImage last;
        const wxImage picture = WaitForPicture(Dlg(), [&last](const wxImage& shown) {
            const bool same = last.IsOk() && last.GetSize() == shown.GetSize() &&
                              std::equal(shown.GetData(),
                                         shown.GetData() + shown.GetWidth() * shown.GetHeight() * 3,
                                         last.GetData());
            last = shown.Copy();
            Settle(100);
            return same;
        });
        ASSERT_TRUE(picture.IsOk());
        EXPECT_TRUE(
            picture.SaveFile(std::string(QEL_WINDOW_PICTURES "/") + name, wxBITMAP_TYPE_PNG));
    }

    UserInput m_user;
};

TEST_F(UserWindowTest, TheOptionControlsTakeThePointerOnEveryTab) {
    // On the first tab the knob follows the pointer.
    DragVolumeTo(1.0);
    ASSERT_EQ(768, Volume().GetValue()) << "the pointer reaches the slider";
    for (int tab : {1, 3, 0}) {
        ClickTab(tab);
        ASSERT_EQ(tab, Tabs().GetSelection()) << "the click reached the tab strip";
        const int before = Volume().GetValue();
        DragVolumeTo(before > 384 ? 0.0 : 1.0);
        EXPECT_NE(before, Volume().GetValue()) << "the slider follows the pointer on tab " << tab;
    }
    // The lists take the pointer too: a click opens the bit-rate list, Escape closes it.
    ClickTab(2);
    m_user.Click(BitRates());
    m_user.Key(WXK_DOWN);
    m_user.Key(WXK_RETURN);
    EXPECT_EQ("160", BitRates().GetStringSelection()) << "the click opened the list";
}

TEST_F(UserWindowTest, StopEndsTheBatchWithoutAnyEndOfBatchAction) {
    Control<wxCheckBox>(Dlg(), IDC_SHUTDOWN).SetValue(true);
    Dlg().SetShutdownCountdown(1);
    Add({ToneFile("long.wav", 240), ToneFile("one.wav", 1)});
    m_user.Click(Button(IDC_ENCODE));
    ASSERT_TRUE(WaitFor([this] { return List().GetItemText(0, 5) == "Encoding..."; }));
    m_user.Click(Button(IDC_STOP));
    EXPECT_TRUE(Enabled(IDC_ENCODE)) << "the click reached Stop";
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_TRUE(Dlg().boxes.empty()) << Dlg().boxes.front().text << ": a stop is no finish";
    EXPECT_EQ(0, m_actions.Shutdowns()) << "never a power-off after Stop";
    EXPECT_TRUE(m_actions.OpenedFolders().empty());
    EXPECT_EQ("Ready", List().GetItemText(0, 5)) << "the stopped row is ready again";
    EXPECT_EQ("Ready", List().GetItemText(1, 5));
    EXPECT_EQ(0, Dlg().Slot(0).bDone);
    EXPECT_FALSE(fs::exists(m_out + "one.mp3"));
    SavePicture("main-window-after-stop.png");
}

TEST_F(UserWindowTest, AFailedRowShowsItAndIsConvertedAgainOnceTheCauseIsGone) {
    WriteFile(m_dir.File("plain"), "a file, not a folder\n");
    Dlg().folderToChoose = m_dir.File("plain");
    m_user.Click(Button(IDC_BROWSE));
    Add({ToneFile("one.wav", 1), ToneFile("two.wav", 2)});
    m_user.Click(Button(IDC_ENCODE));
    ASSERT_TRUE(WaitForBatchEnd());
    ASSERT_EQ(1u, Dlg().boxes.size());
    EXPECT_EQ(0u, Dlg().BoxTexts()[0].find("Convert fail!"));
    EXPECT_EQ("Failed", List().GetItemText(0, 5));
    SavePicture("main-window-after-failure.png");

    // The user chooses a folder that can be written and encodes again: the failed row is
    // converted, then the next one.
    Dlg().folderToChoose = m_out;
    m_user.Click(Button(IDC_BROWSE));
    m_user.Click(Button(IDC_ENCODE));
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
    m_user.Click(Button(IDC_ENCODE));
    ASSERT_TRUE(WaitFor([this] { return List().GetItemText(0, 5) == "Encoding..."; }));
    m_user.Key(WXK_ESCAPE);
    ASSERT_TRUE(WaitFor([this] { return !m_dlg; }, 20000)) << "Escape reached the window";
    EXPECT_TRUE(NoChildrenLeft()) << "the encoder ended with the window";
    EXPECT_EQ(0, m_actions.Shutdowns());
    EXPECT_EQ(m_settingsText, ReadFile(m_paths.settingsFile));
}

TEST_F(UserWindowTest, EscapeAfterAClickOnStop) {
    Add({ToneFile("long.wav", 240)});
    m_user.Click(Button(IDC_ENCODE));
    ASSERT_TRUE(WaitFor([this] { return List().GetItemText(0, 5) == "Encoding..."; }));
    m_user.Click(Button(IDC_STOP));
    ASSERT_TRUE(WaitForBatchEnd());
    m_user.Key(WXK_ESCAPE);
    EXPECT_TRUE(WaitFor([this] { return !m_dlg; }, 20000)) << "Escape reached the window";
}

TEST_F(UserWindowTest, UntickedRowsAreLeftOut) {
    Add({ToneFile("one.wav", 1), ToneFile("two.wav", 2), ToneFile("three.wav", 3)});
    // The user unticks the middle row with a click on its box.
    wxRect box;
    ASSERT_TRUE(List().GetCellRect(1, 0, box));
    m_user.Click(List(), wxPoint(box.x + box.width / 2, box.y + box.height / 2));
    ASSERT_EQ(0, List().GetCheckbox(1, 0)) << "the click reached the box";
    m_user.Click(Button(IDC_ENCODE));
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_TRUE(fs::exists(m_out + "one.mp3"));
    EXPECT_FALSE(fs::exists(m_out + "two.mp3")) << "an unticked row is not converted";
    EXPECT_TRUE(fs::exists(m_out + "three.mp3"));
    EXPECT_EQ("Ready", List().GetItemText(1, 5));
    EXPECT_EQ(0, Dlg().Slot(1).bDone);
    EXPECT_EQ(std::vector<std::string>{"Encoding Finish!"}, Dlg().BoxTexts());

    // Ticked again, it is converted by the next Encode, alone.
    m_user.Click(List(), wxPoint(box.x + box.width / 2, box.y + box.height / 2));
    ASSERT_EQ(1, List().GetCheckbox(1, 0));
    m_user.Click(Button(IDC_ENCODE));
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_TRUE(fs::exists(m_out + "two.mp3"));
}

TEST_F(ConverterWindowTest, LengthsAreTrueRoundedUpOnlyForAFraction) {
    const std::string tenAndAHalf = m_dir.File("ten-and-a-half.wav");
    ASSERT_TRUE(MakeMedia(
        tenAndAHalf, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=10.5"}));
    Add({ToneFile("ten.wav", 10), tenAndAHalf, ToneFile("one.wav", 1)});
    ASSERT_EQ(3, List().GetItemCount());
    const char* lengths[] = {"00:00:10", "00:00:11", "00:00:01"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(lengths[row], List().GetItemText(row, 2)) << row;
        EXPECT_EQ(lengths[row], List().GetItemText(row, 4)) << row << ": the end is the length";
    }
    // The clip dialog's range ends at the same second.
    for (int row = 0; row < 3; ++row) {
        List().SelectItem(row);
        int range = -1;
        Dlg().onSplit = [&range](CSplitDlg& dialog) {
            range = dialog.m_nDuration;
            return wxID_CANCEL;
        };
        wxCommandEvent split(wxEVT_MENU, MenuItemId(ID_MENU_SPLIT));
        Dlg().GetEventHandler()->ProcessEvent(split);
        EXPECT_EQ(row == 0 ? 10 : (row == 1 ? 11 : 1), range) << row;
    }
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
    m_user.Click(shutdown, wxPoint(8, shutdown.GetClientSize().y / 2));
    ASSERT_TRUE(shutdown.GetValue()) << "the click reached the box";
    Add({ToneFile("one.wav", 1)});
    wxString shown;
    bool cancelClicked = false;
    ModalWatcher watcher([&](wxDialog& dialog) {
        auto* countdown = dynamic_cast<CShutdownCountdownDlg*>(&dialog);
        ASSERT_NE(nullptr, countdown);
        shown = countdown->Message()->GetLabel();
        Settle(300);
        m_user.Click(*countdown->CancelButton());
        cancelClicked = true;
    });
    m_user.Click(Button(IDC_ENCODE));
    ASSERT_TRUE(WaitForBatchEnd()) << "the countdown was cancelled";
    EXPECT_TRUE(cancelClicked);
    EXPECT_EQ("The computer will shut down in 60 seconds", shown);
    EXPECT_EQ(0, m_actions.Shutdowns()) << "Cancel keeps the computer on";
    EXPECT_EQ("Complete", List().GetItemText(0, 5));
}

TEST(ShutdownCountdownTest, CountsDownInWholeSeconds) {
    EXPECT_EQ("The computer will shut down in 60 seconds",
              CShutdownCountdownDlg::CountdownText(60));
    EXPECT_EQ("The computer will shut down in 2 seconds", CShutdownCountdownDlg::CountdownText(2));
    EXPECT_EQ("The computer will shut down in 1 second", CShutdownCountdownDlg::CountdownText(1));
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
    Dlg().realBoxes = true;
    if (how.find("countdown") != std::string::npos) {
        Control<wxCheckBox>(Dlg(), IDC_SHUTDOWN).SetValue(true);
    } else {
        // The failure box: an output folder that cannot be made.
        WriteFile(m_dir.File("plain"), "a file, not a folder\n");
        Dlg().folderToChoose = m_dir.File("plain");
        ClickButton(Dlg(), IDC_BROWSE);
    }
    Add({ToneFile("one.wav", 1), ToneFile("two.wav", 2)});
    HangGuard guard("closing the window with a box of the batch open (" + how + ")", 90);
    wxString seen;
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
    ASSERT_TRUE(WaitFor([this] { return !m_dlg; }, 60000)) << "the window ended";
    EXPECT_FALSE(seen.empty()) << "the box was open";
    EXPECT_TRUE(NoChildrenLeft());
    EXPECT_EQ(0, m_actions.Shutdowns());
    EXPECT_TRUE(m_actions.OpenedFolders().empty());
    for (wxWindow* window : wxTopLevelWindows) {
        EXPECT_FALSE(window->IsShown()) << "left open: " << window->GetLabel();
    }
}

INSTANTIATE_TEST_SUITE_P(Closes, CloseWithABoxOpenTest,
                         ::testing::Values("failure box, close", "failure box, destroy",
                                           "countdown, close", "countdown, destroy"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) {
                                     name += *c;
                                 }
                             }
                             return name;
                         });

TEST_F(ConverterWindowTest, AStoredFolderThatIsNoTextFallsBackToTheDefault) {
    m_dlg->Destroy();
    ASSERT_TRUE(WaitFor([this] { return !m_dlg; }));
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
    EXPECT_FALSE(fs::exists("/one.mp3"));
    ClickButton(Dlg(), IDC_EXIT);
    ASSERT_TRUE(WaitFor([this] { return !m_dlg; }));
    EXPECT_NE(std::string::npos, ReadFile(m_paths.settingsFile).find("DIR=" + m_out + "\n"))
        << "Exit saves the folder used, never an empty one";
}

} // namespace
