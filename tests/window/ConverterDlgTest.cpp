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
#include "EngineTestSupport.h"
#include "FileFilter.h"
#include "MediaProbe.h"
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
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace ResourceIds;

namespace {

namespace fs = std::filesystem;

template <typename T> T& Control(wxWindow& dialog, int id) {
    T* control = dynamic_cast<T*>(dialog.FindWindow(id));
    EXPECT_NE(nullptr, control) << id;
    return *control;
}

wxString TimeText(double seconds) {
    const int s = static_cast<int>(seconds);
    return wxString::Format("%02d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60);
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
        EXPECT_EQ(TimeText(slot.request.dDuration), List().GetItemText(row, 2));
        EXPECT_EQ("00:00:00", List().GetItemText(row, 3));
        EXPECT_EQ(TimeText(slot.request.dDuration), List().GetItemText(row, 4));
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

TEST_F(ConverterWindowTest, AFileThatCannotBeProbedEmptiesTheList) {
    const std::string text = m_dir.File("notes.txt");
    WriteFile(text, "not a media file\n");
    Add({ToneFile("one.wav", 1), ToneFile("two.wav", 2)});
    ASSERT_EQ(2, List().GetItemCount());
    Add({ToneFile("three.wav", 3), text, ToneFile("one.wav", 1)});
    EXPECT_EQ(0, List().GetItemCount()) << "the rows that were there before go too";
    ASSERT_EQ(1u, Dlg().boxes.size());
    EXPECT_EQ("This file include unsupport codec,Please report it to "
              "support@qel-audio.example.org.",
              Dlg().boxes[0].text);
    EXPECT_EQ("Warning", Dlg().boxes[0].caption);

    // A row added afterwards starts in slot 0, fresh.
    Add({ToneFile("two.wav", 2)});
    ASSERT_EQ(1, List().GetItemCount());
    EXPECT_EQ(ToneFile("two.wav", 2), Dlg().Slot(0).request.szSourceFile);
    EXPECT_EQ(0, Dlg().Slot(0).bDone);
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
    EXPECT_EQ(TimeText(Dlg().Slot(2).request.dDuration), List().GetItemText(2, 2));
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
    EXPECT_EQ("00:00:03", List().GetItemText(0, 4));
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
        EXPECT_EQ(11, dialog.m_nDuration) << "the probed length, cut to whole seconds";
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

TEST_F(ConverterWindowTest, TheShutdownBoxRunsOnlyTheShutdown) {
    Control<wxCheckBox>(Dlg(), IDC_SHUTDOWN).SetValue(true);
    Add({ToneFile("one.wav", 1)});
    ClickButton(Dlg(), IDC_ENCODE);
    ASSERT_TRUE(WaitForBatchEnd());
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
    EXPECT_NE("Complete", List().GetItemText(0, 5));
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
    bool insideEncode = false;
    int finishedInsideEncode = 0;
    Dlg().onBox = [&](const RecordedBox& box) {
        if (box.text == "Encoding Finish!" && insideEncode) {
            ++finishedInsideEncode;
        }
    };
    insideEncode = true;
    ClickButton(Dlg(), IDC_ENCODE);
    insideEncode = false;
    EXPECT_EQ(1, finishedInsideEncode) << "Encode waited for the stopped batch to end";
    EXPECT_TRUE(Dlg().IsWorkerRunning()) << "then the new batch started";
    EXPECT_FALSE(Enabled(IDC_ENCODE));
    // Stop counts once the batch has begun (the row's status still shows the first batch).
    ASSERT_TRUE(WaitFor([this] { return Dlg().IsEncoding(); }));
    ClickButton(Dlg(), IDC_STOP);
    ASSERT_TRUE(WaitForBatchEnd());
    EXPECT_EQ(0, Dlg().Slot(0).bDone);
    EXPECT_EQ(2u, Dlg().boxes.size()) << "one end for each batch";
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
    EXPECT_EQ("Convert fail! Please send the trace file \"" + TracePath() +
                  "\" to support@qel-audio.example.org",
              Dlg().boxes[0].text);
    EXPECT_EQ("Error", Dlg().boxes[0].caption);
    EXPECT_EQ(wxOK | wxICON_ERROR, Dlg().boxes[0].style);
    EXPECT_EQ(1, Dlg().Slot(0).bDone);
    EXPECT_EQ(0, Dlg().Slot(1).bDone) << "the batch ended at the failed row";
    EXPECT_TRUE(m_actions.OpenedFolders().empty());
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

} // namespace
