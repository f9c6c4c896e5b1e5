// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

class CCaptionProgressCtrl;
class CCheckListCtrl;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxPanel;
class wxSlider;
class wxStaticText;
class wxTextCtrl;

/// The columns of the main window's file list.
enum FileListColumn : int {
    kTickColumn = 0,      // the check box that says whether the row is converted
    kMediaFileColumn = 1, // the source's path
    kDurationColumn = 2,  // its length, hh:mm:ss
    kStartTimeColumn = 3, // the clip's start
    kEndTimeColumn = 4,   // the clip's end
    kStatusColumn = 5,    // "Ready", "Encoding...", "Complete", "Failed"
};

/// The main window's controls that its code reaches after creating them; the window owns them
/// as its children.
struct ConverterControls {
    CCheckListCtrl* fileList = nullptr;
    wxButton* addButton = nullptr;
    wxButton* removeButton = nullptr;
    wxButton* clearButton = nullptr;
    wxButton* encodeButton = nullptr;
    wxButton* stopButton = nullptr;
    wxButton* exitButton = nullptr;
    wxTextCtrl* outputDirBox = nullptr;
    wxNotebook* targetTabs = nullptr;
    /// Holds the option controls above the target tabs' pages.
    wxPanel* optionsPanel = nullptr;
    wxChoice* bitRates = nullptr;
    wxChoice* sampleRates = nullptr;
    wxChoice* channels = nullptr;
    wxSlider* volume = nullptr;
    wxStaticText* volumeCaption = nullptr;
    CCaptionProgressCtrl* progress = nullptr;
    wxCheckBox* openFolderBox = nullptr;
    wxCheckBox* shutdownBox = nullptr;
};
