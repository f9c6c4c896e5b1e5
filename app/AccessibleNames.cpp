// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "AccessibleNames.h"

#include "Accessible.h"
#include "ResourceIds.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/stattext.h>

using namespace ResourceIds;

namespace {

/// The static text showing exactly this label, anywhere in the window.
wxWindow* FindLabel(wxWindow& root, const wxString& text) {
    for (wxWindow* child : root.GetChildren()) {
        if (child->IsKindOf(wxCLASSINFO(wxStaticText)) && child->GetLabel() == text) {
            return child;
        }
        if (wxWindow* found = FindLabel(*child, text)) {
            return found;
        }
    }
    return nullptr;
}

/// Plain panels only arrange controls: a reader should pass over them.
void MarkLayoutPanels(wxWindow& root) {
    for (wxWindow* child : root.GetChildren()) {
        if (child->GetClassInfo() == wxCLASSINFO(wxPanel)) {
            Accessible::SetLayoutOnly(*child);
        }
        MarkLayoutPanels(*child);
    }
}

} // namespace

void NameAccessibleControls(wxWindow& dialog) {
    struct Named {
        int id;
        wxString name;
        const char* label; // the visible label that names it, if any
    };
    const Named controls[] = {
        {IDC_FILE_LIST, _("Files to convert"), nullptr},
        {IDC_OUTPUT_DIR, _("Output Directory"), "Output Directory:"},
        {IDC_TARGET_TABS, _("Target format"), nullptr},
        {IDC_BITRATE, _("Bitrate(Kbs)"), "Bitrate(Kbs):"},
        {IDC_SAMPLE_RATE, _("Sample Rate"), "Sample Rate:"},
        {IDC_CHANNEL, _("Channel"), "Channel:"},
        {IDC_VOLUME, _("Volume"), nullptr},
        {IDC_PROGRESS, _("Progress"), nullptr},
    };
    for (const Named& named : controls) {
        wxWindow* control = dialog.FindWindow(named.id);
        if (control == nullptr) {
            continue;
        }
        Accessible::SetName(*control, named.name);
        if (named.label != nullptr) {
            if (wxWindow* label = FindLabel(dialog, named.label)) {
                Accessible::SetLabelledBy(*control, *label);
            }
        }
    }
    // The volume caption ("Vol:100%") labels the slider and follows it.
    wxWindow* volume = dialog.FindWindow(IDC_VOLUME);
    wxWindow* caption = dialog.FindWindow(IDC_VOLUME_CAPTION);
    if (volume != nullptr && caption != nullptr) {
        Accessible::SetLabelledBy(*volume, *caption);
    }
    Accessible::SetLayoutOnly(dialog);
    MarkLayoutPanels(dialog);
}
