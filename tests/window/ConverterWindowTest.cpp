// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ConverterWindowTest.h"

#include "TraceLog.h"

using namespace ResourceIds;

// Writes the settings file before the dialog is made, so the dialog gets m_paths with an output
// folder inside the test's own temporary folder.
void ConverterWindowTest::SetUp() {
    m_out = m_dir.Path() + "out/";
    m_settingsText = "[Options]\nDIR=" + m_out + "\nAutoOpen=1\nAutoShutDown=0\n";
    WriteFile(m_dir.File("option.ini"), m_settingsText);
    m_paths.appFolder = BinFolder();
    m_paths.helpFolder = BinFolder() + "help/";
    m_paths.settingsFile = m_dir.File("option.ini");
    m_paths.traceFile = TracePath();
    m_paths.scriptFile = m_dir.File("qel.avs");
    // m_dlg is a wxWeakRef, so it turns null once the window is destroyed, which TearDown relies
    // on.
    m_dlg = new TestConverterDlg(m_paths, m_actions);
    m_dlg->Show();
}

void ConverterWindowTest::TearDown() {
    // A test may already have closed the window (for example through Exit), so it is destroyed
    // only if it still exists and is not already being deleted.
    if (m_dlg && !m_dlg->IsBeingDeleted()) {
        m_dlg->Destroy();
    }
    // The check for leftover child processes runs only after every top-level window is gone.
    EXPECT_TRUE(WaitFor([] { return wxTopLevelWindows.empty(); }));
    EXPECT_TRUE(NoChildrenLeft()) << "no encoder is left behind";
}

void ConverterWindowTest::ShowOnScreen() {
    m_dlg->Raise();
    ASSERT_TRUE(WaitFor([this] { return m_dlg->IsShownOnScreen(); }));
}

void ConverterWindowTest::TypeEscape() {
    ShowOnScreen();
    // The key is typed only if the list really has the focus; otherwise Escape would reach another
    // control.
    ASSERT_TRUE(RealInput::Focus(&List())) << "the list takes the focus";
    RealInput::Key(WXK_ESCAPE);
}

CCheckListCtrl& ConverterWindowTest::List() {
    return Control<CCheckListCtrl>(Dlg(), IDC_FILE_LIST);
}

CCaptionProgressCtrl& ConverterWindowTest::Progress() {
    return Control<CCaptionProgressCtrl>(Dlg(), IDC_PROGRESS);
}

wxChoice& ConverterWindowTest::BitRates() {
    return Control<wxChoice>(Dlg(), IDC_BITRATE);
}

wxChoice& ConverterWindowTest::SampleRates() {
    return Control<wxChoice>(Dlg(), IDC_SAMPLE_RATE);
}

wxChoice& ConverterWindowTest::Channels() {
    return Control<wxChoice>(Dlg(), IDC_CHANNEL);
}

wxNotebook& ConverterWindowTest::Tabs() {
    return Control<wxNotebook>(Dlg(), IDC_TARGET_TABS);
}

wxSlider& ConverterWindowTest::Volume() {
    return Control<wxSlider>(Dlg(), IDC_VOLUME);
}

wxString ConverterWindowTest::VolumeCaption() {
    return Control<wxStaticText>(Dlg(), IDC_VOLUME_CAPTION).GetLabel();
}

bool ConverterWindowTest::Enabled(int id) {
    return Dlg().FindWindow(id)->IsEnabled();
}

wxRect ConverterWindowTest::Cell(int row, int column) {
    wxRect rect;
    // If the cell has no rectangle, the test fails and an empty wxRect comes back.
    EXPECT_TRUE(List().GetCellRect(row, column, rect));
    return rect;
}

void ConverterWindowTest::Add(const std::vector<std::string>& files) {
    // Clearing first keeps files chosen by an earlier Add from being added again.
    Dlg().filesToChoose.clear();
    for (const std::string& file : files) {
        Dlg().filesToChoose.Add(wxString::FromUTF8(file));
    }
    ClickButton(Dlg(), IDC_ADD);
}

void ConverterWindowTest::EncodeUntilRunning() {
    ClickButton(Dlg(), IDC_ENCODE);
    // Column 5 holds the row's status text.
    ASSERT_TRUE(WaitFor([this] { return List().GetItemText(0, 5) == "Encoding..."; }))
        << "the conversion of row 0 started";
}

bool ConverterWindowTest::WaitForBatchEnd() {
    // Allows up to 120000 ms.
    return WaitFor([this] { return !Dlg().IsWorkerRunning(); }, 120000);
}
