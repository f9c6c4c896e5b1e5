// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ConverterLayout.h"

#include "CCaptionProgressCtrl.h"
#include "CCheckListCtrl.h"
#include "DialogUnits.h"
#include "ResourceIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

using namespace ResourceIds;

namespace {

// ---- template 102, in dialog units ----
constexpr int kWidth = 366;
constexpr int kHeight = 341;

// Each rectangle is x, y, width, height in dialog units. DialogUnitsToPixels converts them against
// the dialog's font, which is why CreateControls sets the font before any conversion.
constexpr DialogItemRect kFileList = {0, 1, 319, 169};
constexpr DialogItemRect kAdd = {328, 10, 31, 21};
constexpr DialogItemRect kRemove = {328, 41, 31, 21};
constexpr DialogItemRect kClear = {328, 73, 31, 21};
constexpr DialogItemRect kEncode = {328, 107, 31, 21};
constexpr DialogItemRect kStop = {328, 140, 31, 21};
constexpr DialogItemRect kBrowse = {328, 174, 31, 21};
constexpr DialogItemRect kHelp = {328, 228, 31, 21};
constexpr DialogItemRect kAbout = {328, 257, 31, 21};
constexpr DialogItemRect kExit = {328, 285, 31, 21};
constexpr DialogItemRect kOutputLabel = {1, 177, 69, 8};
constexpr DialogItemRect kOutputDir = {76, 177, 244, 15};
constexpr DialogItemRect kTargetTabs = {1, 197, 319, 110};
constexpr DialogItemRect kBitrateLabel = {17, 224, 55, 8};
constexpr DialogItemRect kSampleRateLabel = {17, 241, 55, 8};
constexpr DialogItemRect kChannelLabel = {17, 262, 55, 8};
constexpr DialogItemRect kVolumeCaption = {17, 282, 55, 8};
// The drop-down heights (46 units) exceed their spacing (18 units, 223 to 241) because they give
// the open list's height. PlaceDropDown keeps only the closed control's natural height, so on
// screen the controls do not overlap.
constexpr DialogItemRect kBitrate = {93, 223, 154, 46};
constexpr DialogItemRect kSampleRate = {93, 241, 154, 46};
constexpr DialogItemRect kChannel = {93, 260, 154, 46};
constexpr DialogItemRect kVolume = {91, 280, 157, 11};
constexpr DialogItemRect kProgress = {3, 310, 318, 11};
constexpr DialogItemRect kOpenFolder = {3, 324, 164, 10};
constexpr DialogItemRect kShutdown = {175, 324, 134, 10};

// The part of the tab page that holds the option controls. They sit on a panel of their own
// above the tab strip's pages, so that every tab shows the same controls.
constexpr DialogItemRect kOptionsArea = {8, 216, 304, 86};

/// Places a control at its template rectangle; a drop-down list keeps its natural height and
/// takes the template's height as the height of its open list, as the template means it.
void Place(wxWindow& dialog, wxWindow* control, const DialogItemRect& rect,
           const wxPoint& offset = wxPoint()) {
    // The offset is subtracted because the option controls are children of the options panel, and
    // a child's position is relative to its parent. For example, kBitrateLabel at x=17 on a panel
    // starting at x=8 ends up 9 units (in pixels) from the panel's left edge.
    wxRect pixels = DialogUnitsToPixels(dialog, rect);
    pixels.Offset(-offset);
    control->SetSize(pixels);
}

void PlaceDropDown(wxWindow& dialog, wxChoice* control, const DialogItemRect& rect,
                   const wxPoint& offset) {
    wxRect pixels = DialogUnitsToPixels(dialog, rect);
    pixels.Offset(-offset);
    // x, y and width come from the template; the height is the control's best height.
    control->SetSize(pixels.x, pixels.y, pixels.width, control->GetBestSize().y);
}

/// Places a control that needs more height than its template gives (the slider's trough and
/// knob) at its natural height, centred on the template's rectangle.
void PlaceCentred(wxWindow& dialog, wxWindow* control, const DialogItemRect& rect,
                  const wxPoint& offset) {
    wxRect pixels = DialogUnitsToPixels(dialog, rect);
    pixels.Offset(-offset);
    // The height is never less than the template's. The extra is split above and below: with a
    // 20-pixel template and a 30-pixel natural height, y moves up by (20-30)/2 = -5, so the two
    // centres match.
    const int height = std::max(pixels.height, control->GetBestSize().y);
    control->SetSize(pixels.x, pixels.y + (pixels.height - height) / 2, pixels.width, height);
}

} // namespace

ConverterControls ConverterLayout::CreateControls(wxDialog& dialog) {
    ConverterControls controls;
    // The font comes first, because the client size and every rectangle below are converted from
    // dialog units that depend on it.
    dialog.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dialog.SetClientSize(DialogUnitsToPixels(dialog, kWidth, kHeight));

    // Created in the template's order, which is also the order of the keyboard focus.
    controls.fileList = new CCheckListCtrl(&dialog, IDC_FILE_LIST);
    Place(dialog, controls.fileList, kFileList);
    // Creates a button at its template rectangle and returns it. Browse, Help and About are not
    // stored in ConverterControls; they are kept only as the dialog's children.
    const auto button = [&dialog](int id, const char* label, const DialogItemRect& rect) {
        auto* control = new wxButton(&dialog, id, label);
        Place(dialog, control, rect);
        return control;
    };
    controls.addButton = button(IDC_ADD, "Add", kAdd);
    controls.removeButton = button(IDC_REMOVE, "Remove", kRemove);
    controls.clearButton = button(IDC_CLEAR, "Clear", kClear);
    controls.encodeButton = button(IDC_ENCODE, "Encode", kEncode);
    controls.stopButton = button(IDC_STOP, "Stop", kStop);
    controls.stopButton->Disable();
    button(IDC_BROWSE, "Browse", kBrowse);
    button(IDC_HELP, "Help", kHelp);
    button(IDC_ABOUT, "About", kAbout);
    controls.exitButton = button(IDC_EXIT, "Exit", kExit);

    Place(dialog, new wxStaticText(&dialog, wxID_ANY, "Output Directory:"), kOutputLabel);
    controls.outputDirBox = new wxTextCtrl(&dialog, IDC_OUTPUT_DIR, wxEmptyString,
                                           wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    Place(dialog, controls.outputDirBox, kOutputDir);
    // Read-only and disabled, so the field's text changes only through code.
    controls.outputDirBox->Disable();

    controls.targetTabs = new wxNotebook(&dialog, IDC_TARGET_TABS);
    Place(dialog, controls.targetTabs, kTargetTabs);

    auto* options = new wxPanel(&dialog, wxID_ANY);
    controls.optionsPanel = options;
    // The panel uses the options area's pixel rectangle relative to the dialog. The area's
    // top-left corner is then the offset that every option control's rectangle is shifted by.
    const wxRect area = DialogUnitsToPixels(dialog, kOptionsArea);
    options->SetSize(area);
    const wxPoint offset = area.GetPosition();
    Place(dialog, new wxStaticText(options, wxID_ANY, "Bitrate(Kbs):"), kBitrateLabel, offset);
    Place(dialog, new wxStaticText(options, wxID_ANY, "Sample Rate:"), kSampleRateLabel, offset);
    Place(dialog, new wxStaticText(options, wxID_ANY, "Channel:"), kChannelLabel, offset);
    controls.volumeCaption = new wxStaticText(options, IDC_VOLUME_CAPTION, "Vol:");
    Place(dialog, controls.volumeCaption, kVolumeCaption, offset);
    controls.bitRates = new wxChoice(options, IDC_BITRATE);
    PlaceDropDown(dialog, controls.bitRates, kBitrate, offset);
    controls.sampleRates = new wxChoice(options, IDC_SAMPLE_RATE);
    PlaceDropDown(dialog, controls.sampleRates, kSampleRate, offset);
    const wxString channels[] = {"Mono", "Stereo"};
    // wxCB_SORT orders the entries alphabetically. "Mono" sorts before "Stereo", so indices 0 and
    // 1 keep meaning Mono and Stereo, which ReadOptions reports as channelIndex.
    controls.channels = new wxChoice(options, IDC_CHANNEL, wxDefaultPosition, wxDefaultSize, 2,
                                     channels, wxCB_SORT);
    PlaceDropDown(dialog, controls.channels, kChannel, offset);
    // Created with value 0 and range 0 to 1. PlaceCentred then gives it at least its natural
    // height so the trough and knob fit.
    controls.volume = new wxSlider(options, IDC_VOLUME, 0, 0, 1);
    PlaceCentred(dialog, controls.volume, kVolume, offset);

    controls.progress = new CCaptionProgressCtrl(&dialog, IDC_PROGRESS);
    // The progress bar and the two check boxes are children of the dialog itself, so they are
    // placed without an offset.
    Place(dialog, controls.progress, kProgress);
    controls.openFolderBox =
        new wxCheckBox(&dialog, IDC_OPEN_FOLDER, "Open Output Directory after finished ");
    Place(dialog, controls.openFolderBox, kOpenFolder);
    controls.shutdownBox = new wxCheckBox(&dialog, IDC_SHUTDOWN, "Shutdown PC after finished ");
    Place(dialog, controls.shutdownBox, kShutdown);

    // The struct holds non-owning pointers. They stay valid as long as the dialog that owns the
    // controls.
    return controls;
}
