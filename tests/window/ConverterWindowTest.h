// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// The fixture of the main window tests: a real window on settings of its own, whose dialogs and
// completion actions are recorded, with the engine and encoder of the application folder.

#include "AppPaths.h"
#include "CCaptionProgressCtrl.h"
#include "CCheckListCtrl.h"
#include "EngineTestSupport.h"
#include "ResourceIds.h"
#include "WindowTestSupport.h"

#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

/// A control of a window by its id, of the type the test expects.
template <typename T> T& Control(wxWindow& dialog, int id) {
    T* control = dynamic_cast<T*>(dialog.FindWindow(id));
    EXPECT_NE(nullptr, control) << id;
    return *control;
}

class ConverterWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Brings the window to the front and waits until the display shows it.
    void ShowOnScreen();
    /// Escape typed on the display's keyboard while the file list has the focus: the toolkit
    /// routes it as it routes a user's key.
    void TypeEscape();

    TestConverterDlg& Dlg() { return *m_dlg; }
    CCheckListCtrl& List();
    CCaptionProgressCtrl& Progress();
    wxChoice& BitRates();
    wxChoice& SampleRates();
    wxChoice& Channels();
    wxNotebook& Tabs();
    wxSlider& Volume();
    wxString VolumeCaption();
    bool Enabled(int id);
    /// The rectangle of a cell of the file list.
    wxRect Cell(int row, int column);

    /// Adds files through Add, the file dialog returning them.
    void Add(const std::vector<std::string>& files);
    /// Starts a batch and waits until the first row converts.
    void EncodeUntilRunning();
    bool WaitForBatchEnd();

    TempDir m_dir;
    std::string m_out;
    std::string m_settingsText;
    AppPaths m_paths;
    RecordingActions m_actions;
    wxWeakRef<TestConverterDlg> m_dlg;
};
