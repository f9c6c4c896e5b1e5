// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The clip dialog through its handlers, with the real preview player and range slider on a
// virtual display, on generated media.
#include "Accessible.h"
#include "CPicturePanel.h"
#include "CPreviewPlayer.h"
#include "CRangeSlider.h"
#include "CSplitDlg.h"
#include "CTimeField.h"
#include "EngineTestSupport.h"
#include "RealInput.h"
#include "WindowTestSupport.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/stopwatch.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

/// A video with sound, key frames every half second, made once for the tests.
const std::string& VideoFile() {
    static const std::string path = [] {
        std::string file = SharedMediaFolder() + "clip-video.mp4";
        MakeMedia(file, {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=20", "-f",
                         "lavfi", "-i", "sine=duration=20", "-c:v", "mpeg4", "-g", "12", "-c:a",
                         "aac", "-shortest"});
        return file;
    }();
    return path;
}

void Click(CSplitDlg& dialog, void (CSplitDlg::*handler)(wxCommandEvent&)) {
    wxCommandEvent event(wxEVT_BUTTON);
    (dialog.*handler)(event);
}

std::string PickerText(CTimeField* field) {
    EXPECT_EQ(field->GetValue(), field->GetTime().Format("%H:%M:%S")) << "what the field shows";
    return field->GetValue().utf8_string();
}

class SplitDialogTest : public ::testing::Test {
protected:
    void TearDown() override {
        m_player.Close();
        EXPECT_TRUE(WaitFor([] { return wxTopLevelWindows.empty(); }));
    }
    /// A dialog shown without a modal loop, its opening steps done.
    CSplitDlg* Open(int duration, const std::string& source) {
        auto* dialog = new CSplitDlg(nullptr, m_player);
        dialog->m_nDuration = duration;
        dialog->SetSourcePath(source.c_str());
        dialog->OnInitDialog();
        dialog->Show();
        return dialog;
    }
    /// Moves the slider as a drag does: the new selection, and the slider's word to the dialog.
    static void Drag(CSplitDlg& dialog, double left, double right) {
        dialog.Slider()->SetSelection(left, right);
        wxCommandEvent moved(EVT_RANGE_CHANGED, dialog.Slider()->GetId());
        moved.SetInt(RANGE_BOTH_CHANGED);
        moved.SetEventObject(dialog.Slider());
        dialog.GetEventHandler()->ProcessEvent(moved);
    }

    CPreviewPlayer m_player;
};

TEST_F(SplitDialogTest, OpensOnTheWholeLength) {
    CSplitDlg* dialog = Open(3725, "");
    double left = -1, right = -1;
    dialog->Slider()->GetSelection(left, right);
    EXPECT_EQ(0.0, left);
    EXPECT_EQ(3725.0, right);
    EXPECT_EQ(0.0, dialog->m_dStart);
    EXPECT_EQ(3725.0, dialog->m_dEnd);
    EXPECT_EQ("00:00:00", PickerText(dialog->StartPicker()));
    EXPECT_EQ("01:02:05", PickerText(dialog->EndPicker()));
    EXPECT_EQ("Pause", dialog->MarkButton()->GetLabel());
    EXPECT_EQ("Split", dialog->GetTitle());
    // The layout in dialog units.
    EXPECT_EQ(dialog->ConvertDialogToPixels(wxSize(206, 129)), dialog->GetClientSize());
    const struct {
        wxWindow* control;
        wxRect units;
    } places[] = {
        {dialog->Slider(), {2, 116, 96, 10}},       {dialog->Picture(), {4, 1, 91, 114}},
        {dialog->StartPicker(), {146, 11, 43, 13}}, {dialog->EndPicker(), {146, 29, 43, 13}},
        {dialog->MarkButton(), {150, 70, 39, 14}},  {dialog->FindWindow(wxID_OK), {99, 93, 39, 14}},
    };
    for (const auto& place : places) {
        const wxRect expected(dialog->ConvertDialogToPixels(place.units.GetPosition()),
                              dialog->ConvertDialogToPixels(place.units.GetSize()));
        EXPECT_EQ(expected, place.control->GetRect()) << place.control->GetName();
    }
    // A screen reader hears what each field and the slider are.
    EXPECT_EQ("Start Time", Accessible::GetName(*dialog->StartPicker()));
    EXPECT_EQ("End Time", Accessible::GetName(*dialog->EndPicker()));
    EXPECT_EQ("Clip", Accessible::GetName(*dialog->Slider()));
    Click(*dialog, &CSplitDlg::OnOK);
    EXPECT_EQ(wxID_OK, dialog->GetReturnCode());
    dialog->Destroy();
}

TEST_F(SplitDialogTest, TimeFieldsShowHoursMinutesAndSecondsOfTheDay) {
    const struct {
        int seconds;
        const char* shown;
    } cases[] = {{0, "00:00:00"}, {12, "00:00:12"}, {3725, "01:02:05"}, {90061, "01:01:01"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.shown, CSplitDlg::SecondsToPickerTime(c.seconds).Format("%H:%M:%S"))
            << c.seconds;
    }
}

TEST_F(SplitDialogTest, TheMarkingButtonWalksItsStates) {
    CSplitDlg* dialog = Open(20, "");
    Click(*dialog, &CSplitDlg::OnMark); // "Pause" before "Play" does nothing
    EXPECT_EQ(SPLIT_IDLE, dialog->m_nState.load());
    EXPECT_EQ("Pause", dialog->MarkButton()->GetLabel());
    const struct {
        void (CSplitDlg::*handler)(wxCommandEvent&);
        int state;
        const char* caption;
    } steps[] = {
        {&CSplitDlg::OnPlay, SPLIT_MARKING_START, "Mark Start"},
        {&CSplitDlg::OnPlay, SPLIT_MARKING_START, "Mark Start"}, // Play while marking: nothing
        {&CSplitDlg::OnMark, SPLIT_MARKING_END, "Mark End"},
        {&CSplitDlg::OnMark, SPLIT_MARKED, "Stop"},
        {&CSplitDlg::OnMark, SPLIT_IDLE, "Stop"},
        {&CSplitDlg::OnPlay, SPLIT_MARKING_START, "Mark Start"},
    };
    for (const auto& step : steps) {
        Click(*dialog, step.handler);
        EXPECT_EQ(step.state, dialog->m_nState.load()) << step.caption;
        EXPECT_EQ(step.caption, dialog->MarkButton()->GetLabel());
    }
    Click(*dialog, &CSplitDlg::OnCancel);
    EXPECT_FALSE(dialog->PollerRunning());
    EXPECT_EQ(wxID_CANCEL, dialog->GetReturnCode());
    dialog->Destroy();
}

TEST_F(SplitDialogTest, AFullMarkingCycleFollowsPlayback) {
    CSplitDlg* dialog = Open(20, VideoFile());
    Click(*dialog, &CSplitDlg::OnPlay);
    ASSERT_TRUE(WaitFor([&] { return dialog->m_dStart >= 1.0; }, 15000))
        << "the start follows playback";
    Click(*dialog, &CSplitDlg::OnMark);
    const double start = dialog->m_dStart;
    ASSERT_TRUE(
        WaitFor([&] { return dialog->m_dEnd >= start + 1.0 && dialog->m_dEnd < 20; }, 15000))
        << "the end follows playback from the start on";
    EXPECT_EQ(start, dialog->m_dStart) << "the start stays where it was marked";
    Click(*dialog, &CSplitDlg::OnMark);
    ASSERT_TRUE(WaitFor([&] { return !dialog->PollerRunning(); }, 2000));
    const double end = dialog->m_dEnd;
    double left = 0, right = 0;
    dialog->Slider()->GetSelection(left, right);
    EXPECT_EQ(start, left);
    EXPECT_EQ(end, right);
    EXPECT_EQ(CSplitDlg::SecondsToPickerTime(static_cast<int>(end)).Format("%H:%M:%S"),
              PickerText(dialog->EndPicker()));
    Click(*dialog, &CSplitDlg::OnMark); // "Stop"
    Click(*dialog, &CSplitDlg::OnOK);
    EXPECT_EQ(start, dialog->m_dStart);
    EXPECT_EQ(end, dialog->m_dEnd);
    dialog->Destroy();
}

TEST_F(SplitDialogTest, MovingTheSliderWhileMarking) {
    CSplitDlg* dialog = Open(20, VideoFile());
    Click(*dialog, &CSplitDlg::OnPlay);
    ASSERT_TRUE(WaitFor([&] { return dialog->m_dStart > 0.2; }, 15000));
    // While the start follows, a new start makes playback jump there.
    Drag(*dialog, 10.0, 20.0);
    ASSERT_TRUE(WaitFor([&] { return dialog->m_dStart >= 9.0 && dialog->m_dStart < 19.0; }, 15000))
        << "playback went on from the new start";
    Click(*dialog, &CSplitDlg::OnMark);
    ASSERT_TRUE(WaitFor([&] { return dialog->m_dEnd < 19.0; }, 15000)) << "the end follows";
    // While the end follows, moving the slider keeps the end where the user put it.
    Drag(*dialog, dialog->m_dStart, 18.0);
    EXPECT_EQ(1, dialog->m_bEndLocked.load());
    ASSERT_TRUE(WaitFor([&] { return !dialog->PollerRunning(); }, 2000));
    EXPECT_EQ(18.0, dialog->m_dEnd);
    Click(*dialog, &CSplitDlg::OnCancel);
    dialog->Destroy();
}

TEST_F(SplitDialogTest, OkAndCancelWhilePollingEndTheDialogCleanly) {
    // Ending the poller is the same handshake with the UI thread whether or not anything plays,
    // so most cases need no file at all; a short, small video shows the dialog closing a player
    // that is playing, while each of the poller's loops runs.
    static const std::string video = [] {
        const std::string file = SharedMediaFolder() + "clip-short.mp4";
        MakeMedia(file,
                  {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=3", "-f", "lavfi",
                   "-i", "sine=duration=3", "-c:v", "mpeg4", "-c:a", "aac", "-shortest"});
        return file;
    }();
    ASSERT_TRUE(FileExists(video));
    const struct {
        bool playing; // a video plays; otherwise there is no file
        bool marking; // the end follows rather than the start
        int delayMs;  // at various points of a poll
        bool ok;      // OK rather than Cancel
    } cases[] = {
        {true, false, 0, true},   {true, true, 50, false},   {false, false, 0, true},
        {false, true, 50, false}, {false, false, 100, true}, {false, false, 150, false},
        {false, true, 0, true},   {false, false, 50, false}, {false, true, 150, false},
        {false, true, 100, true},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.playing ? "video" : "no file") +
                                 (c.marking ? ", end follows" : ", start follows") + ", after " +
                                 std::to_string(c.delayMs) + " ms, " + (c.ok ? "OK" : "Cancel");
        CSplitDlg* dialog = Open(20, c.playing ? video : "");
        Click(*dialog, &CSplitDlg::OnPlay);
        if (c.marking) {
            Click(*dialog, &CSplitDlg::OnMark);
        }
        ASSERT_TRUE(WaitFor([&] { return dialog->PollerRunning(); }, 2000)) << name;
        WaitFor([] { return false; }, c.delayMs);
        wxStopWatch watch;
        Click(*dialog, c.ok ? &CSplitDlg::OnOK : &CSplitDlg::OnCancel);
        EXPECT_LT(watch.Time(), 5000) << name;
        EXPECT_FALSE(dialog->PollerRunning()) << name;
        EXPECT_EQ(c.ok ? wxID_OK : wxID_CANCEL, dialog->GetReturnCode()) << name;
        dialog->Destroy();
        ASSERT_TRUE(WaitFor([] { return wxTopLevelWindows.empty(); })) << name;
    }
}

/// How much of a picture is strongly coloured (the test video's bars), as a share of its pixels.
double ColouredShare(const wxImage& picture) {
    long coloured = 0;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const int r = picture.GetRed(x, y), g = picture.GetGreen(x, y),
                      b = picture.GetBlue(x, y);
            if (std::max({r, g, b}) - std::min({r, g, b}) > 100) {
                ++coloured;
            }
        }
    }
    return static_cast<double>(coloured) / (picture.GetWidth() * picture.GetHeight());
}

bool ShowsColour(const wxImage& picture, const wxColour& colour) {
    for (int y = 0; y < picture.GetHeight(); ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
            if (picture.GetRed(x, y) == colour.Red() && picture.GetGreen(x, y) == colour.Green() &&
                picture.GetBlue(x, y) == colour.Blue()) {
                return true;
            }
        }
    }
    return false;
}

/// Pixels that differ clearly between two pictures of the same size.
long ChangedPixels(const wxImage& a, const wxImage& b) {
    long changed = 0;
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x) {
            changed += std::abs(a.GetRed(x, y) - b.GetRed(x, y)) +
                                   std::abs(a.GetGreen(x, y) - b.GetGreen(x, y)) +
                                   std::abs(a.GetBlue(x, y) - b.GetBlue(x, y)) >
                               60
                           ? 1
                           : 0;
        }
    }
    return changed;
}

TEST_F(SplitDialogTest, BeforePlayThePictureFollowsTheThumbThatMoves) {
    CSplitDlg* dialog = Open(20, VideoFile());
    dialog->Raise();
    CRangeSlider* slider = dialog->Slider();
    ASSERT_TRUE(WaitFor([&] { return slider->IsShownOnScreen(); }));
    wxImage first;
    ASSERT_TRUE(WaitFor(
        [&] {
            first = GrabClientArea(*dialog->Picture());
            return first.IsOk() && ColouredShare(first) > 0.3;
        },
        10000))
        << "the first picture was drawn";
    const auto centre = [](const wxRect& rect) {
        return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
    };
    const auto pictureAt = [&](double seconds) {
        double at = -1;
        EXPECT_TRUE(WaitFor([&] { return !m_player.Seeking(); }, 10000));
        EXPECT_EQ(1, m_player.GetPosition(&at));
        // Key frames every 12 pictures: within half a second before the place.
        EXPECT_LE(at, seconds + 0.05);
        EXPECT_GE(at, seconds - 0.55);
    };

    // The start thumb, dragged by the pointer to the middle: the picture of the new start.
    RangeSliderGeometry::Layout layout = slider->GetLayout();
    wxPoint from = centre(layout.leftThumb);
    RealInput::Drag(slider, from, from + wxPoint(layout.trackLength / 2, 0), 12);
    ASSERT_GT(dialog->m_dStart, 6.0);
    ASSERT_LT(dialog->m_dStart, 14.0);
    pictureAt(dialog->m_dStart);
    wxImage moved;
    EXPECT_TRUE(WaitFor(
        [&] {
            moved = GrabClientArea(*dialog->Picture());
            return moved.IsOk() && ChangedPixels(first, moved) > 500;
        },
        5000))
        << "the picture shows the new start";
    EXPECT_EQ(SPLIT_IDLE, dialog->m_nState.load()) << "still paused, before Play";

    // The end thumb, dragged back: the picture of the new end.
    layout = slider->GetLayout();
    from = centre(layout.rightThumb);
    RealInput::Drag(slider, from, from - wxPoint(layout.trackLength / 5, 0), 6);
    ASSERT_LT(dialog->m_dEnd, 19.0);
    pictureAt(dialog->m_dEnd);
    const double end = dialog->m_dEnd;
    EXPECT_TRUE(WaitFor(
        [&] {
            const wxImage now = GrabClientArea(*dialog->Picture());
            return now.IsOk() && ChangedPixels(moved, now) > 500;
        },
        5000))
        << "the picture shows the new end";
    WaitFor([] { return false; }, 300);
    double still = -1;
    EXPECT_EQ(1, m_player.GetPosition(&still));
    EXPECT_NEAR(end, still, 0.55) << "paused there";

    // Play starts from the chosen start.
    Click(*dialog, &CSplitDlg::OnPlay);
    EXPECT_TRUE(WaitFor([&] { return dialog->m_dStart > 6.0; }, 5000));
    Click(*dialog, &CSplitDlg::OnCancel);
    dialog->Destroy();
}

TEST_F(SplitDialogTest, DraggingTheStartWhileMarkingEndsWhereThePointerLetGo) {
    CSplitDlg* dialog = Open(20, VideoFile());
    dialog->Raise();
    CRangeSlider* slider = dialog->Slider();
    ASSERT_TRUE(WaitFor([&] { return slider->IsShownOnScreen(); }));
    Click(*dialog, &CSplitDlg::OnPlay);
    ASSERT_TRUE(WaitFor([&] { return dialog->m_dStart > 0.2; }, 15000));
    // A long drag of the start thumb while playback runs: each step seeks, none waits, and
    // only the latest place is sought while one is under way.
    const RangeSliderGeometry::Layout layout = slider->GetLayout();
    const wxPoint from(layout.leftThumb.x + layout.leftThumb.width / 2,
                       layout.leftThumb.y + layout.leftThumb.height / 2);
    RealInput::Drag(slider, from, from + wxPoint(layout.trackLength * 3 / 4, 0), 30);
    const double dropped = dialog->m_dStart;
    EXPECT_GT(dropped, 10.0);
    EXPECT_TRUE(WaitFor([&] { return !m_player.Seeking(); }, 10000));
    // Playback went on from where the thumb was let go.
    ASSERT_TRUE(WaitFor([&] { return dialog->m_dStart > dropped - 0.6; }, 5000));
    EXPECT_LT(dialog->m_dStart, dropped + 5.0);
    EXPECT_EQ(SPLIT_MARKING_START, dialog->m_nState.load());
    Click(*dialog, &CSplitDlg::OnCancel);
    dialog->Destroy();
}

TEST_F(SplitDialogTest, PictureOfTheDialogShowingTheVideo) {
    CSplitDlg* dialog = Open(20, VideoFile());
    dialog->Raise();
    // The video's first picture fills the picture area; the rest of the dialog is drawn.
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    wxImage whole;
    ASSERT_TRUE(WaitFor(
        [&] {
            const wxImage area = GrabClientArea(*dialog->Picture());
            whole = GrabClientArea(*dialog);
            return area.IsOk() && whole.IsOk() && ColouredShare(area) > 0.3 &&
                   ShowsColour(whole, face);
        },
        10000))
        << "the video's first picture was drawn into the picture area of the drawn dialog";
    EXPECT_TRUE(whole.SaveFile(QEL_WINDOW_PICTURES "/split-dialog.png", wxBITMAP_TYPE_PNG));

    // Closed, the player leaves the area to its own picture: the player with earphones.
    m_player.Close();
    const wxColour background(0xDD, 0xE6, 0xEF);
    const wxColour body(0x3A, 0x3F, 0x47);
    EXPECT_TRUE(WaitFor(
        [&] {
            const wxImage area = GrabClientArea(*dialog->Picture());
            return area.IsOk() && ColouredShare(area) < 0.05 && ShowsColour(area, background) &&
                   ShowsColour(area, body);
        },
        5000))
        << "after Close the area shows its own picture again";
    Click(*dialog, &CSplitDlg::OnCancel);
    dialog->Destroy();
}

} // namespace
