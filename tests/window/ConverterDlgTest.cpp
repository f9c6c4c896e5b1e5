// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The main window driven through its real handlers on a virtual display, with the real engine
// and encoder; only the toolkit's file and folder dialogs, the message boxes and the completion
// actions are replaced. Here: the window at start-up, adding and removing files.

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

// ---- start-up ----

TEST_F(ConverterWindowTest, StartsWithTheTemplateLayoutAndTheDefaults) {
    // Expected geometry is given in dialog units and converted to pixels, so it holds for any font
    // size. The client area is 366x341, Add sits at 328,10 and is 31x21, and the list sits at 0,1
    // and is 319x169.
    EXPECT_EQ(Dlg().ConvertDialogToPixels(wxSize(366, 341)), Dlg().GetClientSize());
    wxWindow* add = Dlg().FindWindow(IDC_ADD);
    EXPECT_EQ(wxRect(Dlg().ConvertDialogToPixels(wxPoint(328, 10)),
                     Dlg().ConvertDialogToPixels(wxSize(31, 21))),
              add->GetRect());
    EXPECT_EQ(wxRect(Dlg().ConvertDialogToPixels(wxPoint(0, 1)),
                     Dlg().ConvertDialogToPixels(wxSize(319, 169))),
              List().GetRect());
    EXPECT_EQ(add, Dlg().GetDefaultItem()) << "Enter acts as Add";

    // The title joins the name and the version with no space between them.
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

    // Before any batch, only Encode can be pressed; Stop waits for a batch to run.
    EXPECT_FALSE(Enabled(IDC_STOP));
    EXPECT_TRUE(Enabled(IDC_ENCODE));
    EXPECT_FALSE(Enabled(IDC_OUTPUT_DIR)) << "the folder box only shows the folder";

    // Column 0 has an empty title and holds the tick box; the header box for it reads 1 below.
    ASSERT_EQ(6, List().GetColumnCount());
    const char* titles[] = {"", "Media File", "Duration", "Start Time", "End Time", "Status"};
    int total = 0;
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(titles[column], List().GetHeaderCtrl().GetItemText(column));
        total += List().GetColumnWidth(column);
    }
    // The client width less 2 is shared among the columns, then the status column gives up 2 more.
    // For a width of 600, the columns add up to 596.
    EXPECT_EQ(List().GetClientSize().x - 4, total) << "W - 2 shared out, the status column -2";
    EXPECT_EQ(1, List().GetHeaderCheckedState(0));
    EXPECT_TRUE(Dlg().GetIcon().IsOk());
}

// ---- adding files ----

TEST_F(ConverterWindowTest, AddedFilesGetRowsInTheirOrderWithTheirLengths) {
    // The rows keep the order given, not the order of length; the lengths are 1, 3 and 2 seconds.
    const std::vector<std::string> files = {ToneFile("one.wav", 1), ToneFile("three.wav", 3),
                                            ToneFile("two.wav", 2)};
    const char* const lengths[] = {"00:00:01", "00:00:03", "00:00:02"};
    Add(files);
    EXPECT_EQ(1, Dlg().fileDialogs);
    // The stream after a gtest check is evaluated only when the check fails, so front() runs only
    // when boxes holds something.
    EXPECT_TRUE(Dlg().boxes.empty()) << Dlg().boxes.front().text;
    ASSERT_EQ(3, List().GetItemCount());
    for (int row = 0; row < 3; ++row) {
        const FileSlot& slot = Dlg().Slot(row);
        EXPECT_EQ(files[row], slot.request.szSourceFile);
        EXPECT_EQ(0, slot.bDone);
        EXPECT_EQ(1, List().GetCheckbox(row, 0));
        // The name cell is the path with a leading space.
        EXPECT_EQ(" " + files[row], List().GetItemText(row, 1));
        EXPECT_EQ(lengths[row], List().GetItemText(row, 2)) << "the true length";
        // A fresh row's clip covers the whole file: it starts at 00:00:00 and ends at the file's
        // length.
        EXPECT_EQ("00:00:00", List().GetItemText(row, 3));
        EXPECT_EQ(lengths[row], List().GetItemText(row, 4));
        EXPECT_EQ("Ready", List().GetItemText(row, 5));
    }
    // Slots 0, 2 and 1 hold 1, 2 and 3 seconds, so dDuration follows the true lengths.
    EXPECT_LT(Dlg().Slot(0).request.dDuration, Dlg().Slot(2).request.dDuration);
    EXPECT_LT(Dlg().Slot(2).request.dDuration, Dlg().Slot(1).request.dDuration);
    EXPECT_EQ(2, List().GetSelectedItem()) << "the last added row is selected";

    // A cancelled dialog adds nothing.
    Add({});
    // fileDialogs counts every opening, including one that returns no files.
    EXPECT_EQ(2, Dlg().fileDialogs);
    EXPECT_EQ(3, List().GetItemCount());
}

TEST_F(ConverterWindowTest, FilesNamedOnTheCommandLineAreAddedAsWithAdd) {
    const std::string tone = ToneFile("one.wav", 1);
    const wxString before = wxGetCwd();
    // The working directory is changed so that the relative "one.wav" resolves against the media
    // folder. It is restored before any ASSERT can end the test early.
    ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(SharedMediaFolder())));
    wxArrayString arguments;
    arguments.Add("one.wav");
    arguments.Add("no such file.wav");
    arguments.Add(wxString::FromUTF8(tone));
    wxArrayString missing;
    // Names that exist come back as absolute paths, in order; the rest are collected unchanged in
    // missing. With three arguments, one is missing and two resolve to the same file, and both are
    // kept.
    const wxArrayString files = CConverterApp::CommandLineFiles(arguments, missing);
    wxSetWorkingDirectory(before);
    ASSERT_EQ(2u, files.size());
    EXPECT_EQ(wxString::FromUTF8(tone), files[0]) << "a relative name is made absolute";
    EXPECT_EQ(wxString::FromUTF8(tone), files[1]);
    ASSERT_EQ(1u, missing.size());
    EXPECT_EQ("no such file.wav", missing[0]);

    // AddFiles takes the same path as Add, so a file already listed gets a second row.
    Dlg().AddFiles(files);
    ASSERT_EQ(2, List().GetItemCount()) << "the same file may be added twice";
    EXPECT_EQ(tone, Dlg().Slot(1).request.szSourceFile);
    EXPECT_EQ("Ready", List().GetItemText(1, 5));
}

TEST_F(ConverterWindowTest, DroppedFilesAreAddedAsWithAdd) {
    // The list's drop target must be a CFileDropTarget. OnDropFiles is called directly with the
    // point 0,0.
    auto* target = dynamic_cast<CFileDropTarget*>(List().GetDropTarget());
    ASSERT_NE(nullptr, target);
    wxArrayString files;
    files.Add(wxString::FromUTF8(ToneFile("one.wav", 1)));
    files.Add(wxString::FromUTF8(ToneFile("two.wav", 2)));
    EXPECT_TRUE(target->OnDropFiles(0, 0, files));
    // The rows appear only after the event loop runs, so the drop handler defers the adding.
    ASSERT_TRUE(WaitFor([this] { return List().GetItemCount() == 2; }));
    EXPECT_EQ(ToneFile("two.wav", 2), Dlg().Slot(1).request.szSourceFile);
}

TEST_F(ConverterWindowTest, TheThirtyFirstFileIsRefusedOnce) {
    const std::string tone = ToneFile("one.wav", 1);
    // With 28 rows, five more files go past MAX_MEDIA_FILES. The list stops at the limit, and the
    // files left over produce one box, not one per file.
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
    // This cell is set only to show that refused files leave the existing rows untouched.
    List().SetItemText(1, 3, "00:00:01"); // a clip chosen for a row stays
    // The good file in the middle takes slot 3, directly after the existing rows; the refused
    // files leave no gaps.
    Add({fake, ToneFile("ten.wav", 10), notes});
    ASSERT_EQ(4, List().GetItemCount()) << "the rows that were there stay, the good file is added";
    EXPECT_EQ("00:00:01", List().GetItemText(1, 3));
    EXPECT_EQ(ToneFile("ten.wav", 10), Dlg().Slot(3).request.szSourceFile);
    EXPECT_EQ(" " + ToneFile("ten.wav", 10), List().GetItemText(3, 1));
    EXPECT_EQ("00:00:10", List().GetItemText(3, 2));
    ASSERT_EQ(1u, Dlg().boxes.size()) << "one warning names every refused file";
    // The message is followed by a blank line, then each refused path on its own line, in the
    // order given.
    EXPECT_EQ("This file include unsupport codec,Please report it to "
              "support@qel-audio.example.org.\n\n" +
                  fake + "\n" + notes,
              Dlg().BoxTexts()[0]);
    EXPECT_EQ("Warning", Dlg().boxes[0].caption);
    // An empty slot has a zero first character in szSourceFile.
    EXPECT_EQ(0, Dlg().Slot(4).request.szSourceFile[0]) << "no slot keeps a refused file";

    // The list goes on as before.
    Add({ToneFile("two.wav", 2)});
    ASSERT_EQ(5, List().GetItemCount());
    EXPECT_EQ(ToneFile("two.wav", 2), Dlg().Slot(4).request.szSourceFile);
    EXPECT_EQ(0, Dlg().Slot(4).bDone);
}

// ---- removing ----

TEST_F(ConverterWindowTest, RemoveMovesTheLaterRowsAndSlotsUpAndSelectsRowZero) {
    // Files t1 to t5 are 1 to 5 seconds long, so a row's length cell shows which file it holds.
    std::vector<std::string> files;
    for (int i = 1; i <= 5; ++i) {
        files.push_back(ToneFile("t" + std::to_string(i) + ".wav", i));
    }
    Add(files);
    ASSERT_EQ(5, List().GetItemCount());
    // Row 3 holds t4. After row 2 (t3) is removed, t4 is at row 2 with its clip start and its
    // 00:00:04 length.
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
    // The selection goes to row 0, not to the row that now holds index 2.
    EXPECT_EQ(0, List().GetSelectedItem());
    EXPECT_TRUE(Dlg().boxes.empty());

    // Without a selected row Remove says so. A click below the rows clears the selection.
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(&List());
    // A point 5 pixels above the bottom of the client area lies below the four rows.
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
    // menuChoice is the command that the shown popup returns. The menu's Remove acts on the row
    // under the pointer, so three.wav moves up to slot 1.
    Dlg().menuChoice = MenuItemId(ID_MENU_REMOVE);
    // Offsetting by 4,4 from the cell's corner puts the click inside row 1.
    RightClick(List(), row1.GetPosition() + wxPoint(4, 4));
    ASSERT_EQ(1u, Dlg().menusShown.size());
    const auto& items = Dlg().menusShown[0];
    ASSERT_EQ(4u, items.size());
    EXPECT_EQ("&Add", items[0].first);
    EXPECT_EQ("&Remove", items[1].first);
    EXPECT_EQ("&Remove All", items[2].first);
    EXPECT_EQ("&Split", items[3].first);
    // All four commands are enabled, whatever row was clicked.
    EXPECT_TRUE(items[0].second && items[1].second && items[2].second && items[3].second);
    ASSERT_EQ(2, List().GetItemCount()) << "the right-clicked row was removed";
    EXPECT_EQ(ToneFile("three.wav", 3), Dlg().Slot(1).request.szSourceFile);

    Dlg().menuChoice = MenuItemId(ID_MENU_REMOVE_ALL);
    // Remove All works from a click below the rows, with no row under the pointer.
    RightClick(List(), wxPoint(4, List().GetClientSize().y - 4));
    EXPECT_EQ(0, List().GetItemCount());

    // The menu's Add opens the same file dialog and adds filesToChoose.
    Dlg().menuChoice = MenuItemId(ID_MENU_ADD);
    Dlg().filesToChoose.clear();
    Dlg().filesToChoose.Add(wxString::FromUTF8(ToneFile("two.wav", 2)));
    RightClick(List(), wxPoint(4, List().GetClientSize().y - 4));
    EXPECT_EQ(1, List().GetItemCount());

    // Split opens the clip dialog for the selected row; a cancelled one changes nothing.
    Dlg().menuChoice = MenuItemId(ID_MENU_SPLIT);
    // The row that Add just added is still selected after this right-click below the rows, so
    // Split finds a row and opens one dialog.
    RightClick(List(), wxPoint(4, List().GetClientSize().y - 4));
    EXPECT_EQ(1, Dlg().splitDialogs);
    EXPECT_EQ(1, List().GetItemCount());
    EXPECT_EQ("00:00:00", List().GetItemText(0, 3));
    EXPECT_EQ("00:00:02", List().GetItemText(0, 4)) << "the true length of two.wav";
}

TEST_F(ConverterWindowTest, SplitNeedsASelectedRow) {
    // The menu command is sent straight to the window's handler, with no popup.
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
    // onSplit runs in place of the dialog's modal loop; its return value is taken as the dialog's
    // result.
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
    // ProbeMediaStreams returns 0 on success and writes the length; the other outputs are not
    // wanted here.
    ASSERT_EQ(0, ProbeMediaStreams((m_out + "ten.mp3").c_str(), &length, nullptr, nullptr, nullptr,
                                   nullptr));
    EXPECT_NEAR(3.0, length, 0.1);
}

TEST_F(ConverterWindowTest, ClearEmptiesTheListAndNewRowsStartFresh) {
    Add({ToneFile("one.wav", 1), ToneFile("two.wav", 2)});
    ClickButton(Dlg(), IDC_CLEAR);
    EXPECT_EQ(0, List().GetItemCount());
    // A second Clear on an empty list gives no message.
    ClickButton(Dlg(), IDC_CLEAR);
    EXPECT_TRUE(Dlg().boxes.empty());
    Add({ToneFile("three.wav", 3)});
    // The next file takes slot 0, so Clear also frees the slots.
    EXPECT_EQ(ToneFile("three.wav", 3), Dlg().Slot(0).request.szSourceFile);
}

TEST_F(ConverterWindowTest, LengthsAreTrueRoundedUpOnlyForAFraction) {
    const std::string tenAndAHalf = m_dir.File("ten-and-a-half.wav");
    // A 10.5-second tone shows as 00:00:11, while the 10-second and 1-second tones stay at 10 and
    // 1.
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
        // The callback only records the range the dialog would offer and cancels, so the rows stay
        // unchanged.
        Dlg().onSplit = [&range](CSplitDlg& dialog) {
            range = dialog.m_nDuration;
            return wxID_CANCEL;
        };
        wxCommandEvent split(wxEVT_MENU, MenuItemId(ID_MENU_SPLIT));
        Dlg().GetEventHandler()->ProcessEvent(split);
        EXPECT_EQ(row == 0 ? 10 : (row == 1 ? 11 : 1), range) << row;
    }
}

// ---- the file filter ----

TEST(FileFilterTest, TheAddFilterIsKeptAsWrittenAndReadWithoutBlanks) {
    // The constant keeps blanks around the separators and ends in "||". ToolkitWildcard removes
    // the blanks around each pattern and drops the trailing empty part. Descriptions keep their
    // blanks, as "QuickTime (*.mov) |" shows. For example, "A| *.a ; *.b |" becomes "A|*.a;*.b".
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
