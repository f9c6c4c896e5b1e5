// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The About box, Help and pictures of what the display shows of the main window.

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

// ---- About, Help ----

TEST_F(ConverterWindowTest, AboutAndHelpOpenTheirWindows) {
    // aboutBoxes counts the About boxes the window asked for.
    ClickButton(Dlg(), IDC_ABOUT);
    EXPECT_EQ(1, Dlg().aboutBoxes);

    // Help needs the installed book file; without it the checks below would fail for the wrong
    // reason.
    ASSERT_TRUE(fs::exists(BinFolder() + "help/qel-help.hhp")) << "the build installs the help";
    ClickButton(Dlg(), IDC_HELP);
    // The streamed text is evaluated only on failure, when boxes is not empty.
    ASSERT_TRUE(Dlg().boxes.empty()) << Dlg().boxes.front().text;
    ASSERT_NE(nullptr, Dlg().HelpController());
    wxHtmlHelpFrame* frame = Dlg().HelpController()->GetFrame();
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(frame->IsShown());
    // No parent means the help frame is a top-level window that is not tied to the main window.
    EXPECT_EQ(nullptr, frame->GetParent()) << "the help has a window of its own";
    wxHtmlHelpData* data = Dlg().HelpController()->GetHelpWindow()->GetData();
    // Exactly one book is loaded, with at least 8 contents entries.
    ASSERT_EQ(1u, data->GetBookRecArray().size());
    EXPECT_EQ("Qel Audio Converter Help", data->GetBookRecArray()[0].GetTitle());
    EXPECT_GE(data->GetContentsArray().size(), 8u);
}

TEST_F(ConverterWindowTest, TheAboutBoxHasTheIconVersionAndLinks) {
    CAboutDlg about(&Dlg());
    EXPECT_EQ("About QelAudioConverter", about.GetTitle());
    // The client size is given in dialog units, 235 by 116, and compared after conversion, so it
    // follows the dialog's font.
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
    // Passes if any child's label matches, and QEL_VERSION is pasted into the expected text.
    for (wxWindow* child : about.GetChildren()) {
        versionShown =
            versionShown || child->GetLabel() == "QelAudioConverter Version " QEL_VERSION;
    }
    EXPECT_TRUE(versionShown);
}

// ---- pictures ----

wxColour PixelAt(const wxImage& image, const wxPoint& point) {
    // Reads the RGB at a point, ignoring alpha; the point must lie inside the image.
    return wxColour(image.GetRed(point.x, point.y), image.GetGreen(point.x, point.y),
                    image.GetBlue(point.x, point.y));
}

TEST_F(ConverterWindowTest, PicturesOfTheMainWindowAndTheAboutBox) {
    Add({ToneFile("song.wav", 2), ToneFile("voice.mp3", 3), ToneFile("long.wav", 240)});
    // The statuses and the progress are set by hand, so the picture shows a batch in progress
    // without running one.
    List().SetItemText(0, 5, "Complete");
    List().SetItemText(1, 5, "Encoding...");
    auto& progress = Control<CCaptionProgressCtrl>(Dlg(), IDC_PROGRESS);
    progress.SetPos(37);
    progress.SetLabel("Encoding 37 percent complete..");
    Dlg().Raise();
    // The list's header band and the progress bar's filled part are drawn: neither shows the
    // window's background.
    wxWindow* exit = Dlg().FindWindow(IDC_EXIT);
    // Samples 6 px below the Exit button, where only the window's background is drawn.
    const wxPoint background = exit->GetPosition() + wxPoint(2, exit->GetSize().y + 6);
    const wxPoint header = List().GetPosition() + wxPoint(List().GetSize().x / 2, 4);
    const wxPoint bar = progress.GetPosition() + wxPoint(4, progress.GetSize().y / 2);
    // A header pixel and a bar pixel that both differ from the background show that both parts
    // have been painted.
    const wxImage main = WaitForPicture(Dlg(), [&](const wxImage& picture) {
        return PixelAt(picture, header) != PixelAt(picture, background) &&
               PixelAt(picture, bar) != PixelAt(picture, background);
    });
    ASSERT_TRUE(main.IsOk()) << "the window was drawn";
    // Pictures are written under the folder named by QEL_WINDOW_PICTURES.
    EXPECT_TRUE(main.SaveFile(QEL_WINDOW_PICTURES "/main-window.png", wxBITMAP_TYPE_PNG));

    CAboutDlg about(&Dlg());
    about.Show();
    // The link is drawn in its colour.
    const wxRect link = about.HomePageLink()->GetRect();
    const wxImage box = WaitForPicture(about, [&](const wxImage& picture) {
        // Scans the middle row of the link for a pixel with blue above 150 and red below 100,
        // taken as the link's colour.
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
    // Hidden before about goes out of scope at the end of the test.
    about.Hide();
}

} // namespace
