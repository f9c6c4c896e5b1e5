// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The range slider as a window: painting, mouse drags and arrow keys through its handlers, and
// the change codes its parent receives.

#include "CRangeSlider.h"
#include "GuiTestSupport.h"
#include "RealInput.h"
#include "ScreenGrab.h"

#include <wx/button.h>
#include <wx/settings.h>

#include <vector>

namespace {

using namespace RangeSliderGeometry;

// Drives a CRangeSlider window through its event handlers, checking the values it keeps, the
// EVT_RANGE_CHANGED codes its parent collects, and what Draw paints. Mouse and key events are
// built and processed directly, except in one test that sends keystrokes through RealInput. Paint
// checks render Draw into an image, and one test compares that image with a screen grab. The
// fixture's 230 x 20 slider over 0..100, selected 25..75, gives the geometry tests' numbers:
// 15-pixel thumbs, a 200-pixel track and 0.5 per pixel. kSliderId is the id every received event
// is expected to carry.
constexpr int kSliderId = 1022;

class RangeSliderTest : public GuiTest {
protected:
    // The parent's handler records each event's code, id and source in arrival order. Codes are
    // cleared only after SetBounds and SetSelection, because those calls can send codes
    // themselves. System button colours are read because the thumbs are painted in them.
    void SetUp() override {
        GuiTest::SetUp();
        // 230 x 20: thumbs 15 wide, a 200-pixel track.
        m_slider = new CRangeSlider(m_parent, kSliderId, wxPoint(10, 10), wxSize(230, 20));
        m_parent->Bind(EVT_RANGE_CHANGED, [this](wxCommandEvent& event) {
            m_codes.push_back(event.GetInt());
            m_lastId = event.GetId();
            m_lastObject = event.GetEventObject();
        });
        m_slider->SetBounds(0, 100);
        m_slider->SetSelection(25, 75);
        m_codes.clear();
        m_face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        m_light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
        m_shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    }

    double Left() const {
        double left = 0;
        double right = 0;
        m_slider->GetSelection(left, right);
        return left;
    }
    double Right() const {
        double left = 0;
        double right = 0;
        m_slider->GetSelection(left, right);
        return right;
    }

    // Points are in the slider's client coordinates. The default y of 9 is the row of the thumbs'
    // grab centres.
    void Press(int x, int y = 9) { SendMouse(m_slider, wxEVT_LEFT_DOWN, wxPoint(x, y)); }
    void Move(int x, int y = 9) { SendMouse(m_slider, wxEVT_MOTION, wxPoint(x, y)); }
    void Release(int x, int y = 9) { SendMouse(m_slider, wxEVT_LEFT_UP, wxPoint(x, y)); }

    // Builds the key event by hand and processes it in the slider's own handler, so neither focus
    // nor a keyboard is needed. Modifiers are set through the event's public fields.
    void Key(int keyCode, bool shift = false, bool control = false, bool alt = false) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.SetEventObject(m_slider);
        event.m_keyCode = keyCode;
        event.m_shiftDown = shift;
        event.m_controlDown = control;
        event.m_altDown = alt;
        m_slider->GetEventHandler()->ProcessEvent(event);
    }

    // Renders Draw into an image of the client size, so pixel checks do not depend on the screen.
    // A null argument means the fixture's slider.
    wxImage Paint(CRangeSlider* slider = nullptr) {
        slider = slider != nullptr ? slider : m_slider;
        const wxSize size = slider->GetClientSize();
        return PaintImage(size, [&](wxDC& dc) { slider->Draw(dc, wxRect(size)); });
    }

    CRangeSlider* m_slider = nullptr;
    std::vector<int> m_codes;
    int m_lastId = 0;
    wxObject* m_lastObject = nullptr;
    wxColour m_face, m_light, m_shadow;
};

// Outline, track, selection and triangles are drawn in these fixed colours whatever the system
// theme.
const wxColour kGrey(128, 128, 128);
const wxColour kWhite(255, 255, 255);
const wxColour kBlack(0, 0, 0);

TEST_F(RangeSliderTest, SizesAndInterface) {
    EXPECT_EQ(m_slider->GetClientSize(), wxSize(230, 20));
    EXPECT_GT(m_slider->GetBestSize().x, 0);
    EXPECT_GT(m_slider->GetBestSize().y, 0);
    EXPECT_EQ(m_slider->GetMin(), 0);
    EXPECT_EQ(m_slider->GetMax(), 100);
    EXPECT_EQ(Left(), 25);
    EXPECT_EQ(Right(), 75);
    // A slider built with no arguments starts with bounds 0..1.
    const CRangeSlider fresh;
    EXPECT_EQ(fresh.GetMin(), 0);
    EXPECT_EQ(fresh.GetMax(), 1);
}

TEST_F(RangeSliderTest, SetBoundsTakesTheSmallerAsMinimum) {
    m_slider->SetBounds(10, 0);
    EXPECT_EQ(m_slider->GetMin(), 0);
    EXPECT_EQ(m_slider->GetMax(), 10);
    // 25..75 on 0..10: the right end is clamped, then the left end follows it.
    EXPECT_EQ(Left(), 10);
    EXPECT_EQ(Right(), 10);
    EXPECT_EQ(m_codes, (std::vector<int>{RANGE_RIGHT_CHANGED, RANGE_LEFT_CHANGED}));
}

TEST_F(RangeSliderTest, SetSelectionClampsWithLeftThenRightCode) {
    m_slider->SetBounds(0, 10);
    m_codes.clear();
    // Both ends are out of range, so the left end is clamped first and then the right. Each clamp
    // sends its own event, carrying the slider's id and the slider as its object.
    m_slider->SetSelection(-1, 20);
    EXPECT_EQ(Left(), 0);
    EXPECT_EQ(Right(), 10);
    EXPECT_EQ(m_codes, (std::vector<int>{RANGE_LEFT_CHANGED, RANGE_RIGHT_CHANGED}));
    EXPECT_EQ(m_lastId, kSliderId);
    EXPECT_EQ(m_lastObject, m_slider);
    // Inside the range nothing is clamped and nothing is sent; the order is kept as given.
    m_codes.clear();
    m_slider->SetSelection(8, 2);
    EXPECT_EQ(Left(), 8);
    EXPECT_EQ(Right(), 2);
    EXPECT_TRUE(m_codes.empty());
}

TEST_F(RangeSliderTest, LeftThumbDragStopsAtTheRightThumbAndTheLowerEnd) {
    Press(57); // the centre of the left thumb's hit rectangle
    EXPECT_EQ(m_slider->GetDragPart(), kLeftThumb);
    EXPECT_TRUE(m_codes.empty());
    // (107 - 7) / 200 * 100 = 50.
    Move(107);
    EXPECT_DOUBLE_EQ(Left(), 50);
    Move(300);
    EXPECT_EQ(Left(), 75);
    Move(-100);
    EXPECT_EQ(Left(), 0);
    EXPECT_EQ(Right(), 75);
    // Every left-thumb move sends code 0, including the moves stopped at the right thumb and at
    // the lower end.
    EXPECT_EQ(m_codes, (std::vector<int>{0, 0, 0}));
    Release(-100);
    EXPECT_EQ(m_slider->GetDragPart(), kNoPart);
}

TEST_F(RangeSliderTest, RightThumbDragStopsAtTheLeftThumbAndTheUpperEnd) {
    Press(172, 5); // grabbed 4 pixels above the centre: only x counts
    EXPECT_EQ(m_slider->GetDragPart(), kRightThumb);
    Move(0);
    EXPECT_EQ(Right(), 25);
    Move(1000);
    EXPECT_EQ(Right(), 100);
    EXPECT_EQ(Left(), 25);
    // A move that changes nothing still notifies; the right thumb then reports code 0.
    Move(1000);
    EXPECT_EQ(Right(), 100);
    EXPECT_EQ(m_codes, (std::vector<int>{1, 1, 0}));
}

TEST_F(RangeSliderTest, MiddleDragKeepsTheWidthAndStopsAtTheEnds) {
    Press(100); // the middle is grabbed 14 pixels left of its centre (114)
    EXPECT_EQ(m_slider->GetDragPart(), kMiddle);
    // x' = 114 (the middle's centre pixel) gives g = 49.5: half a pixel's value to the left.
    Move(100);
    EXPECT_DOUBLE_EQ(Left(), 24.5);
    EXPECT_DOUBLE_EQ(Right(), 74.5);
    Move(121); // x' = 135: g = 60
    EXPECT_DOUBLE_EQ(Left(), 35);
    EXPECT_DOUBLE_EQ(Right(), 85);
    // Far past either end, the selection keeps its width of 50 and stops at 100 or at 0.
    Move(1000);
    EXPECT_DOUBLE_EQ(Left(), 50);
    EXPECT_DOUBLE_EQ(Right(), 100);
    Move(-1000);
    EXPECT_DOUBLE_EQ(Left(), 0);
    EXPECT_DOUBLE_EQ(Right(), 50);
    EXPECT_EQ(m_codes, (std::vector<int>{2, 2, 2, 2}));
}

TEST_F(RangeSliderTest, ReleaseSendsNothingAndEndsTheDrag) {
    Press(57);
    Move(107);
    ASSERT_EQ(m_codes.size(), 1u);
    Release(107);
    EXPECT_EQ(m_codes.size(), 1u);
    EXPECT_EQ(m_slider->GetDragPart(), kNoPart);
    // After the release moves change nothing and send nothing.
    Move(200);
    EXPECT_DOUBLE_EQ(Left(), 50);
    EXPECT_EQ(m_codes.size(), 1u);
    // A release without a drag sends nothing either.
    Release(57);
    EXPECT_EQ(m_codes.size(), 1u);
}

TEST_F(RangeSliderTest, PressOutsideThumbsAndMiddleOnlyTakesTheFocus) {
    // 10 is bare track before the left thumb, 63 is its shadow column and 200 is track after the
    // right thumb. None of these starts a drag, so the following moves change nothing.
    for (int x : {10, 63, 200}) {
        Press(x);
        EXPECT_EQ(m_slider->GetDragPart(), kNoPart) << x;
        Move(x + 30);
        Release(x + 30);
    }
    EXPECT_EQ(Left(), 25);
    EXPECT_EQ(Right(), 75);
    EXPECT_TRUE(m_codes.empty());
    // Waits up to 3000 ms for FindFocus to report the slider.
    EXPECT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == m_slider; }, 3000));
}

TEST_F(RangeSliderTest, PressDuringADragIsIgnored) {
    Press(57);
    // This press on the right thumb's grab centre comes while the left thumb is held, and the
    // dragged part stays the left thumb.
    Press(172);
    EXPECT_EQ(m_slider->GetDragPart(), kLeftThumb);
    Move(107);
    EXPECT_DOUBLE_EQ(Left(), 50);
    EXPECT_EQ(Right(), 75);
    Release(107);
}

TEST_F(RangeSliderTest, ArrowKeysMoveByHalfAndSnap) {
    // Right snaps 10.2 and 30.3 to 10.0 and 30.5 and then steps them to 10.5 and 31.0. Two Left
    // presses then give 10.0 and 30.5, and then 9.5 and 30.0.
    m_slider->SetSelection(10.2, 30.3);
    Key(WXK_RIGHT);
    EXPECT_DOUBLE_EQ(Left(), 10.5);
    EXPECT_DOUBLE_EQ(Right(), 31.0);
    Key(WXK_LEFT);
    Key(WXK_LEFT);
    EXPECT_DOUBLE_EQ(Left(), 9.5);
    EXPECT_DOUBLE_EQ(Right(), 30.0);
    EXPECT_EQ(m_codes, (std::vector<int>{2, 2, 2}));
}

TEST_F(RangeSliderTest, ShiftArrowMovesOnlyTheRightEnd) {
    // The right end goes from 75 to 75.5, then back through 75 to 74.5.
    Key(WXK_RIGHT, true);
    EXPECT_DOUBLE_EQ(Left(), 25);
    EXPECT_DOUBLE_EQ(Right(), 75.5);
    Key(WXK_LEFT, true);
    Key(WXK_LEFT, true);
    EXPECT_DOUBLE_EQ(Left(), 25);
    EXPECT_DOUBLE_EQ(Right(), 74.5);
    EXPECT_EQ(m_codes, (std::vector<int>{0, 0, 0}));
}

TEST_F(RangeSliderTest, KeyMovesOffTheTrackKeepTheValuesButNotify) {
    m_slider->SetSelection(0, 50);
    // Left at the lower end and Right at the upper end keep the values but still send 2.
    // Shift+Right at the upper end sends 0.
    Key(WXK_LEFT);
    EXPECT_EQ(Left(), 0);
    EXPECT_EQ(Right(), 50);
    m_slider->SetSelection(50, 100);
    Key(WXK_RIGHT);
    Key(WXK_RIGHT, true);
    EXPECT_EQ(Left(), 50);
    EXPECT_EQ(Right(), 100);
    EXPECT_EQ(m_codes, (std::vector<int>{2, 2, 0}));
}

TEST_F(RangeSliderTest, ControlArrowsUpAndDownDoNothing) {
    // Arrows with Control or Alt, Up, Down, Shift+Up and Home neither move the selection nor send
    // a code.
    Key(WXK_RIGHT, false, true);
    Key(WXK_LEFT, false, true);
    Key(WXK_RIGHT, true, true);
    Key(WXK_RIGHT, false, false, true);
    Key(WXK_UP);
    Key(WXK_DOWN);
    Key(WXK_UP, true);
    Key(WXK_HOME);
    EXPECT_EQ(Left(), 25);
    EXPECT_EQ(Right(), 75);
    EXPECT_TRUE(m_codes.empty());
}

TEST_F(RangeSliderTest, UpAndDownFromTheKeyboardKeepTheFocusOnTheSlider) {
    // Controls before and after the slider, where a focus move would go.
    auto* before = new wxButton(m_parent, wxID_ANY, "Before", wxPoint(10, 60));
    auto* after = new wxButton(m_parent, wxID_ANY, "After", wxPoint(120, 60));
    ASSERT_TRUE(WaitFor([&] { return after->IsShownOnScreen(); }));
    ASSERT_TRUE(RealInput::Focus(m_slider));
    for (int key : {WXK_DOWN, WXK_UP, WXK_DOWN, WXK_NUMPAD_UP}) {
        SCOPED_TRACE(key);
        RealInput::Key(key);
        EXPECT_EQ(wxWindow::FindFocus(), m_slider);
    }
    EXPECT_EQ(Left(), 25);
    EXPECT_EQ(Right(), 75);
    EXPECT_TRUE(m_codes.empty());
    // The keys do reach the slider: Right moves the selection.
    RealInput::Key(WXK_RIGHT);
    // Polls until a code arrives, which shows that keys do reach the slider while Up and Down are
    // ignored.
    EXPECT_TRUE(WaitFor([this] { return !m_codes.empty(); }));
    EXPECT_EQ(wxWindow::FindFocus(), m_slider);
    EXPECT_NE(before, wxWindow::FindFocus());
}

TEST_F(RangeSliderTest, EqualBoundsKeepKeysInertAndDragsOnTheValue) {
    // With min equal to max the selection becomes 5..5 and there is no pixel value, so arrow keys
    // send nothing.
    m_slider->SetBounds(5, 5);
    EXPECT_EQ(Left(), 5);
    EXPECT_EQ(Right(), 5);
    m_codes.clear();
    Key(WXK_RIGHT);
    Key(WXK_LEFT, true);
    EXPECT_TRUE(m_codes.empty());
    // Both thumbs sit at the left end; the right one can still be dragged.
    Press(22);
    EXPECT_EQ(m_slider->GetDragPart(), kRightThumb);
    Move(150);
    EXPECT_EQ(Left(), 5);
    EXPECT_EQ(Right(), 5);
    // The drag cannot change the single value, so it sends one code 0.
    EXPECT_EQ(m_codes, (std::vector<int>{0}));
    Release(150);

    const wxImage image = Paint();
    EXPECT_EQ(PixelAt(image, 7, 10), kBlack);  // left triangle
    EXPECT_EQ(PixelAt(image, 23, 10), kBlack); // right triangle
    EXPECT_EQ(PixelAt(image, 100, 10), kGrey);
}

TEST_F(RangeSliderTest, NarrowSliderKeepsValuesAndPaints) {
    auto* narrow = new CRangeSlider(m_parent, wxID_ANY, wxPoint(10, 50), wxSize(20, 20));
    narrow->SetBounds(0, 100);
    narrow->SetSelection(25, 75);
    m_codes.clear();
    // A 20-pixel width leaves 20 - 2 * 15 = -10 for the track, so keys and drags have no pixel
    // value.
    ASSERT_EQ(narrow->GetLayout().trackLength, -10);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.SetEventObject(narrow);
    key.m_keyCode = WXK_RIGHT;
    narrow->GetEventHandler()->ProcessEvent(key);
    EXPECT_TRUE(m_codes.empty());

    // x = 7 lies in the left thumb's hit rectangle, 1..12. The drag is taken, changes nothing and
    // sends code 0.
    SendMouse(narrow, wxEVT_LEFT_DOWN, wxPoint(7, 9));
    EXPECT_EQ(narrow->GetDragPart(), kLeftThumb);
    SendMouse(narrow, wxEVT_MOTION, wxPoint(15, 9));
    SendMouse(narrow, wxEVT_LEFT_UP, wxPoint(15, 9));
    double left = 0;
    double right = 0;
    narrow->GetSelection(left, right);
    EXPECT_EQ(left, 25);
    EXPECT_EQ(right, 75);
    EXPECT_EQ(m_codes, (std::vector<int>{0}));

    const wxImage image = Paint(narrow);
    EXPECT_EQ(PixelAt(image, 0, 10), kBlack);
    EXPECT_EQ(PixelAt(image, 7, 10), kBlack); // left triangle
    EXPECT_EQ(PixelAt(image, 17, 5), m_face); // the right thumb, cut off at the edge
}

TEST_F(RangeSliderTest, PaintsTrackThumbsAndSelection) {
    // The thumbs use system button colours, so these checks need the face colour to differ from
    // the shadow colour.
    ASSERT_NE(m_face, m_shadow);
    const wxImage image = Paint();
    // Black outline round the client area, mid-grey track.
    EXPECT_EQ(PixelAt(image, 0, 10), kBlack);
    EXPECT_EQ(PixelAt(image, 229, 10), kBlack);
    EXPECT_EQ(PixelAt(image, 30, 0), kBlack);
    EXPECT_EQ(PixelAt(image, 30, 19), kBlack);
    EXPECT_EQ(PixelAt(image, 30, 10), kGrey);
    EXPECT_EQ(PixelAt(image, 200, 10), kGrey);
    EXPECT_EQ(PixelAt(image, 65, 10), kGrey); // between the left thumb and the selection

    // Left thumb 50..64: outline, raised edge, face, triangle pointing right.
    EXPECT_EQ(PixelAt(image, 49, 10), kGrey);
    // Column 49 is track just before the outline at 50. The light edge is the first column and row
    // inside the outline, and the shadow is the last ones, column 63 and row 18.
    EXPECT_EQ(PixelAt(image, 50, 10), kBlack);
    EXPECT_EQ(PixelAt(image, 64, 10), kBlack);
    EXPECT_EQ(PixelAt(image, 51, 10), m_light);
    EXPECT_EQ(PixelAt(image, 56, 1), m_light);
    EXPECT_EQ(PixelAt(image, 63, 10), m_shadow);
    EXPECT_EQ(PixelAt(image, 57, 18), m_shadow);
    EXPECT_EQ(PixelAt(image, 58, 4), m_face);
    EXPECT_EQ(PixelAt(image, 57, 10), kBlack);
    EXPECT_EQ(PixelAt(image, 61, 7), m_face); // beside the triangle's point

    // Right thumb 165..179 with its triangle pointing left.
    EXPECT_EQ(PixelAt(image, 165, 10), kBlack);
    EXPECT_EQ(PixelAt(image, 179, 10), kBlack);
    EXPECT_EQ(PixelAt(image, 180, 10), kGrey);
    EXPECT_EQ(PixelAt(image, 166, 10), m_light);
    EXPECT_EQ(PixelAt(image, 178, 10), m_shadow);
    EXPECT_EQ(PixelAt(image, 173, 10), kBlack);
    EXPECT_EQ(PixelAt(image, 168, 4), m_face);

    // White selection 66..164, rows 1..18.
    EXPECT_EQ(PixelAt(image, 66, 10), kWhite);
    EXPECT_EQ(PixelAt(image, 164, 10), kWhite);
    EXPECT_EQ(PixelAt(image, 100, 1), kWhite);
    EXPECT_EQ(PixelAt(image, 100, 18), kWhite);
    EXPECT_EQ(PixelAt(image, 100, 0), kBlack);
    // No focus: no dots.
    for (int x = 66; x <= 164; ++x) {
        // Row 4 is the top of the focus box, so white all along it means no dots are drawn.
        EXPECT_EQ(PixelAt(image, x, 4), kWhite) << x;
    }
}

TEST_F(RangeSliderTest, FocusRectangleInsideTheSelection) {
    // Once focused, Draw dots the focus rectangle 69..161 by 4..15 on alternate pixels and leaves
    // every pixel outside it white.
    SendFocus(m_slider, true);
    const wxImage focused = Paint();
    EXPECT_EQ(PixelAt(focused, 69, 4), kBlack);
    EXPECT_EQ(PixelAt(focused, 70, 4), kWhite);
    EXPECT_EQ(PixelAt(focused, 71, 4), kBlack);
    EXPECT_EQ(PixelAt(focused, 161, 4), kBlack);
    EXPECT_EQ(PixelAt(focused, 69, 6), kBlack);
    EXPECT_EQ(PixelAt(focused, 161, 15), kBlack);
    EXPECT_EQ(PixelAt(focused, 68, 4), kWhite);
    EXPECT_EQ(PixelAt(focused, 69, 3), kWhite);
    EXPECT_EQ(PixelAt(focused, 162, 4), kWhite);
    EXPECT_EQ(PixelAt(focused, 100, 10), kWhite);

    SendFocus(m_slider, false);
    const wxImage unfocused = Paint();
    EXPECT_EQ(PixelAt(unfocused, 69, 4), kWhite);
    EXPECT_EQ(PixelAt(unfocused, 161, 15), kWhite);
}

TEST_F(RangeSliderTest, DraggedThumbLooksPressed) {
    ASSERT_NE(m_face, m_shadow);
    Press(57);
    const wxImage left = Paint();
    // While the left thumb is held, its shadow column 63 takes the face colour and the right thumb
    // keeps its shadow.
    EXPECT_EQ(PixelAt(left, 63, 10), m_face);
    EXPECT_EQ(PixelAt(left, 178, 10), m_shadow);
    Release(57);
    EXPECT_EQ(PixelAt(Paint(), 63, 10), m_shadow);

    Press(172);
    const wxImage right = Paint();
    EXPECT_EQ(PixelAt(right, 178, 10), m_face);
    EXPECT_EQ(PixelAt(right, 63, 10), m_shadow);
    Release(172);
    EXPECT_EQ(PixelAt(Paint(), 178, 10), m_shadow);
}

TEST_F(RangeSliderTest, DisplayShowsWhatDrawPaints) {
    int paints = 0;
    // Counts paints and skips the event so the slider's own painting still runs. The screen is
    // compared only after a first paint.
    m_slider->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        ++paints;
        e.Skip();
    });
    ASSERT_TRUE(WaitFor([&] { return paints > 0; }));
    const auto onScreen = [this] {
        return GrabScreen(wxRect(m_slider->ClientToScreen(wxPoint(0, 0)), wxSize(230, 20)));
    };
    const wxImage expected = Paint();
    // Polls until a grab of the slider's client area equals Draw's own image.
    EXPECT_TRUE(WaitFor([&] { return SameImage(onScreen(), expected); }));

    // A new selection is repainted.
    m_slider->SetSelection(40, 60);
    const wxImage moved = Paint();
    ASSERT_FALSE(SameImage(moved, expected));
    EXPECT_TRUE(WaitFor([&] { return SameImage(onScreen(), moved); }));
}

} // namespace
