// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// What a user expects of the main window as of any desktop converter, tried with the display's
// own pointer and keys where focus and routing matter: the file column's names and tips, Space
// and Delete in the list, the volume caption under the keyboard, the Add dialog's folder and
// filters, a Browse that can make a folder, and a fresh bar and fresh rows for each batch.

#include "CCaptionProgressCtrl.h"
#include "CCheckListCtrl.h"
#include "ConverterWindowTest.h"
#include "EngineTestSupport.h"
#include "FileFilter.h"
#include "OutputOptions.h"
#include "RealInput.h"
#include "ResourceIds.h"
#include "TraceLog.h"
#include "WindowTestSupport.h"

#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace ResourceIds;

namespace {

namespace fs = std::filesystem;

// Shown on the display: these tests use its pointer and keys.
class ConverterHabitsTest : public ConverterWindowTest {
protected:
    void SetUp() override {
        ConverterWindowTest::SetUp();
        ShowOnScreen();
    }
};

// ---- the file column ----

TEST_F(ConverterHabitsTest, TheFileColumnShowsTheNameCutInTheMiddleAndThePathInItsTip) {
    const std::string longName = ToneFile(
        "a rather long name of a recording made at the spring concert in the old hall.wav", 1);
    const std::string shortName = ToneFile("one.wav", 1);
    Add({longName, shortName});
    ASSERT_EQ(2, List().GetItemCount());
    EXPECT_EQ(" " + longName, List().GetItemText(0, 1)) << "the cell's text stays the path";
    EXPECT_EQ(" " + fs::path(longName).filename().string(), List().GetItemLabel(0, 1));
    EXPECT_EQ(" one.wav", List().GetItemLabel(1, 1));

    // On the display: the long name ends inside its column, the short one is whole.
    const wxRect cell = Cell(0, 1);
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const auto inkNearTheEdge = [&](int row) {
        const wxImage list = GrabClientArea(List());
        const wxRect rowCell = Cell(row, 1);
        int ink = 0;
        for (int y = rowCell.y + 1; y < rowCell.GetBottom(); ++y) {
            for (int x = rowCell.GetRight() - 3; x < rowCell.GetRight(); ++x) {
                const wxColour pixel(list.GetRed(x, y), list.GetGreen(x, y), list.GetBlue(x, y));
                ink += std::abs(pixel.Red() - window.Red()) +
                                   std::abs(pixel.Green() - window.Green()) >
                               150
                           ? 1
                           : 0;
            }
        }
        return ink;
    };
    List().SelectItem(1); // the long name's row drawn in the plain colours
    Settle(200);
    ASSERT_GT(List().GetTextExtent(List().GetItemLabel(0, 1)).x, cell.width);
    EXPECT_EQ(0, inkNearTheEdge(0));

    // The pointer on the name shows the whole path.
    RealInput::MoveTo(&List(), cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
    EXPECT_TRUE(WaitFor([this, &longName] {
        return List().GetToolTipText() == wxString::FromUTF8(longName);
    })) << List().GetToolTipText();
    const wxRect second = Cell(1, 1);
    RealInput::MoveTo(&List(), second.GetPosition() + wxPoint(10, second.height / 2));
    EXPECT_TRUE(WaitFor(
        [this, &shortName] { return List().GetToolTipText() == wxString::FromUTF8(shortName); }));
}

// ---- keys in the list ----

TEST_F(ConverterHabitsTest, SpaceTicksTheSelectedRowAndDeleteRemovesIt) {
    const std::vector<std::string> files = {ToneFile("one.wav", 1), ToneFile("two.wav", 2),
                                            ToneFile("three.wav", 3)};
    Add(files);
    ASSERT_EQ(3, List().GetItemCount());
    // A click on the middle row's name selects it and gives the list the focus.
    RealInput::Click(&List(), Cell(1, 1).GetPosition() + wxPoint(30, 5));
    ASSERT_EQ(1, List().GetSelectedItem());
    ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == &List(); }));

    RealInput::Key(WXK_SPACE);
    EXPECT_TRUE(WaitFor([this] { return List().GetCheckbox(1, 0) == 0; }));
    EXPECT_EQ(1, List().GetCheckbox(0, 0));
    RealInput::Key(WXK_SPACE);
    EXPECT_TRUE(WaitFor([this] { return List().GetCheckbox(1, 0) == 1; }));
    EXPECT_EQ(3, List().GetItemCount()) << "Space removes nothing";

    RealInput::Key(WXK_DELETE);
    ASSERT_TRUE(WaitFor([this] { return List().GetItemCount() == 2; }));
    EXPECT_TRUE(Dlg().boxes.empty());
    EXPECT_EQ(files[0], Dlg().Slot(0).request.szSourceFile);
    EXPECT_EQ(files[2], Dlg().Slot(1).request.szSourceFile) << "the rows after it moved up";
    EXPECT_EQ(" " + files[2], List().GetItemText(1, 1));
    EXPECT_EQ(wxWindow::FindFocus(), &List()) << "the list keeps the focus";

    // Delete again removes the row now selected; with no row left it does nothing.
    RealInput::Key(WXK_DELETE);
    ASSERT_TRUE(WaitFor([this] { return List().GetItemCount() == 1; }));
    RealInput::Key(WXK_DELETE);
    ASSERT_TRUE(WaitFor([this] { return List().GetItemCount() == 0; }));
    RealInput::Key(WXK_DELETE);
    EXPECT_TRUE(Dlg().boxes.empty()) << "no box for a key on an empty list";
}

// ---- the volume caption ----

TEST_F(ConverterHabitsTest, TheVolumeCaptionFollowsKeyboardMovesOfTheSlider) {
    wxSlider& volume = Control<wxSlider>(Dlg(), IDC_VOLUME);
    const auto caption = [this] {
        return Control<wxStaticText>(Dlg(), IDC_VOLUME_CAPTION).GetLabel();
    };
    ASSERT_EQ("Vol:100%", caption());
    ASSERT_TRUE(RealInput::Focus(&volume));
    struct Step {
        int key;
        int value;
    };
    for (const Step& step :
         {Step{WXK_END, 768}, Step{WXK_LEFT, 767}, Step{WXK_HOME, 0}, Step{WXK_RIGHT, 1}}) {
        SCOPED_TRACE(step.key);
        RealInput::Key(step.key);
        ASSERT_TRUE(WaitFor([&] { return volume.GetValue() == step.value; })) << volume.GetValue();
        EXPECT_TRUE(WaitFor([&] {
            return caption() == wxString::FromUTF8(::VolumeCaption(step.value));
        })) << caption();
    }
}

// ---- Add and Browse ----

TEST_F(ConverterHabitsTest, AddOpensInTheFolderLastUsedAcrossRuns) {
    const std::string tone = ToneFile("one.wav", 1);
    Add({tone});
    EXPECT_EQ("", Dlg().fileDialogStart) << "no folder kept yet: the toolkit's choice";
    const std::string folder = fs::path(tone).parent_path().string();
    Add({});
    EXPECT_EQ(wxString::FromUTF8(folder), Dlg().fileDialogStart) << "the folder last used";

    // Escape leaves without saving settings, this one included.
    TypeEscape();
    ASSERT_TRUE(WaitFor([this] { return !m_dlg; }));
    EXPECT_EQ(m_settingsText, ReadFile(m_paths.settingsFile));

    // Exit keeps it under a key of its own; the keys that were there stay as they were.
    m_dlg = new TestConverterDlg(m_paths, m_actions);
    Add({tone});
    ClickButton(Dlg(), IDC_EXIT);
    ASSERT_TRUE(WaitFor([this] { return !m_dlg; }));
    const std::string settings = ReadFile(m_paths.settingsFile);
    EXPECT_NE(std::string::npos, settings.find("\nAddDir=" + folder + "\n")) << settings;
    for (const std::string& line :
         {std::string("[Options]\n"), "\nDIR=" + m_out + "\n", std::string("\nAutoOpen=1\n"),
          std::string("\nAutoShutDown=0\n")}) {
        EXPECT_NE(std::string::npos, settings.find(line)) << line;
    }

    // The next run opens there; a kept folder that has gone is not offered.
    m_dlg = new TestConverterDlg(m_paths, m_actions);
    Add({});
    EXPECT_EQ(wxString::FromUTF8(folder), Dlg().fileDialogStart);
    Dlg().Destroy();
    ASSERT_TRUE(WaitFor([] { return wxTopLevelWindows.empty(); }));
    WriteFile(m_paths.settingsFile, m_settingsText + "AddDir=" + m_dir.Path() + "gone\n");
    m_dlg = new TestConverterDlg(m_paths, m_actions);
    Add({});
    EXPECT_EQ("", Dlg().fileDialogStart);
}

/// Whether the toolkit's own filter, built from the patterns of one entry of a wildcard as the
/// toolkit's file dialog builds it, lists a file name.
bool ToolkitFilterLists(const std::string& wildcard, const std::string& description,
                        const std::string& name) {
    const wxArrayString fields = wxSplit(wxString::FromUTF8(wildcard), '|', 0);
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].utf8_string() != description) {
            continue;
        }
        GtkFileFilter* filter = gtk_file_filter_new();
        g_object_ref_sink(filter);
        for (const wxString& pattern : wxSplit(fields[i + 1], ';', 0)) {
            gtk_file_filter_add_pattern(filter, pattern.utf8_str());
        }
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = name.c_str();
        const bool listed = gtk_file_filter_filter(filter, &info) != FALSE;
        g_object_unref(filter);
        return listed;
    }
    ADD_FAILURE() << "no entry " << description;
    return false;
}

TEST(AddFilterTest, TypesMatchWhateverTheLetterCaseAndTheTextsStay) {
    const std::string wildcard = CaseInsensitiveWildcard(ToolkitWildcard(kAddFileFilter));
    struct Case {
        const char* description;
        const char* name;
        bool listed;
    };
    const Case cases[] = {
        {"MP3 (*.mp3)", "SONG.MP3", true},      {"MP3 (*.mp3)", "song.mp3", true},
        {"MP3 (*.mp3)", "Song.Mp3", true},      {"MP3 (*.mp3)", "song.mp4", false},
        {"MP3 (*.mp3)", "song.mp3.txt", false}, {"mpg (*.mpg) ", "CLIP.MPEG", true},
        {"mpg (*.mpg) ", "clip.Mpg", true},     {"OGG (*.ogg)", "TRACK.OGG", true},
        {"All Files (*.*)", "README", false},   {"All Files (*.*)", "Any.Thing", true},
        {"M4A (*.m4a)", "VOICE.M4A", true},     {"asf (*.asf) ", "x.ASF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.description) + " " + c.name);
        EXPECT_EQ(c.listed, ToolkitFilterLists(wildcard, c.description, c.name));
    }
    // Without the expansion the toolkit misses the upper-case name.
    EXPECT_FALSE(ToolkitFilterLists(ToolkitWildcard(kAddFileFilter), "MP3 (*.mp3)", "SONG.MP3"));

    // The descriptions the user reads are the filter's own.
    const wxArrayString fields = wxSplit(wxString::FromUTF8(wildcard), '|', 0);
    const wxArrayString plain =
        wxSplit(wxString::FromUTF8(ToolkitWildcard(kAddFileFilter)), '|', 0);
    ASSERT_EQ(plain.size(), fields.size());
    for (size_t i = 0; i < fields.size(); i += 2) {
        EXPECT_EQ(plain[i], fields[i]);
    }
    EXPECT_EQ("A|*.[aA];*.[bB]1|B|x[Yy]", CaseInsensitiveWildcard("A|*.a;*.b1|B|x[Yy]"));
}

TEST_F(ConverterHabitsTest, BrowseOffersToMakeANewFolder) {
    // The real folder dialog this time; the check runs inside its modal loop, then cancels it.
    Dlg().realFolderDialog = true;
    struct Seen {
        bool found = false;
        bool createFolders = false;
        int tries = 0;
    } seen;
    g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
            auto* seen = static_cast<Seen*>(data);
            GList* windows = gtk_window_list_toplevels();
            for (GList* item = windows; item != nullptr; item = item->next) {
                GtkWidget* window = GTK_WIDGET(item->data);
                if (GTK_IS_FILE_CHOOSER_DIALOG(window) && gtk_widget_get_visible(window)) {
                    seen->found = true;
                    seen->createFolders =
                        gtk_file_chooser_get_create_folders(GTK_FILE_CHOOSER(window)) != FALSE;
                    gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
                }
            }
            g_list_free(windows);
            return seen->found || ++seen->tries > 200 ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
        },
        &seen);
    ClickButton(Dlg(), IDC_BROWSE);
    ASSERT_TRUE(seen.found) << "the folder dialog was shown";
    EXPECT_TRUE(seen.createFolders) << "it offers to make a new folder";
    EXPECT_EQ(wxString::FromUTF8(m_out), Dlg().OutputDir()) << "cancelled: the folder stays";
}

// ---- a new batch ----

TEST_F(ConverterHabitsTest, ANewBatchStartsWithAnEmptyBarAndReadyRows) {
    Add({ToneFile("one.wav", 1)});
    ClickButton(Dlg(), IDC_ENCODE);
    ASSERT_TRUE(WaitFor([this] { return !Dlg().IsWorkerRunning(); }, 120000));
    ASSERT_EQ("Complete", List().GetItemText(0, 5));
    ASSERT_EQ(100, Progress().GetPos());

    // A long file, stopped in its conversion.
    Add({ToneFile("long.wav", 240)});
    ClickButton(Dlg(), IDC_ENCODE);
    ASSERT_TRUE(WaitFor([this] { return List().GetItemText(1, 5) == "Encoding..."; }));
    ASSERT_TRUE(WaitFor([this] { return Progress().GetPos() > 0; }, 60000));
    ClickButton(Dlg(), IDC_STOP);
    ASSERT_TRUE(WaitFor([this] { return !Dlg().IsWorkerRunning(); }, 120000));
    ASSERT_EQ(0, Dlg().Slot(1).bDone);
    List().SetItemText(1, 5, "Encoding..."); // whatever the stop left there

    // The next Encode: before its worker has done anything, nothing of the last batch shows.
    ClickButton(Dlg(), IDC_ENCODE);
    EXPECT_EQ(0, Progress().GetPos());
    EXPECT_EQ("0%", Progress().GetLabel());
    EXPECT_EQ("Ready", List().GetItemText(1, 5)) << "the row to convert";
    EXPECT_EQ("Complete", List().GetItemText(0, 5)) << "a converted row keeps its status";
    ClickButton(Dlg(), IDC_STOP);
    ASSERT_TRUE(WaitFor([this] { return !Dlg().IsWorkerRunning(); }, 120000));
}

} // namespace
