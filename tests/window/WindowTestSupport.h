// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// Shared helpers of the main window tests: the window with its contacts with the user recorded,
// a recording completion action, event senders and generated media.

#include "AppPaths.h"
#include "CConverterDlg.h"
#include "CSplitDlg.h"
#include "CompletionActions.h"
#include "RealInput.h"
#include "UiWait.h"

#include <wx/image.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

/// One message box the window asked for.
struct RecordedBox {
    wxString text;
    wxString caption;
    long style;
};

/// The end-of-batch actions, recorded instead of carried out.
class RecordingActions : public CompletionActions {
public:
    bool ShutdownComputer() override;
    bool OpenFolder(const std::string& folder) override;
    int Shutdowns() const;
    std::vector<std::string> OpenedFolders() const;

private:
    mutable std::mutex m_mutex;
    int m_shutdowns = 0;
    std::vector<std::string> m_folders;
};

/// The real window, whose message boxes, file and folder dialogs, context menu, About box and
/// minimising are recorded (every box is answered with OK).
class TestConverterDlg : public CConverterDlg {
public:
    using CConverterDlg::CConverterDlg;

    std::vector<RecordedBox> boxes;
    /// What the Add dialog returns; empty means it was cancelled.
    wxArrayString filesToChoose;
    int fileDialogs = 0;
    /// The folder the last Add dialog opened in.
    wxString fileDialogStart;
    /// What the folder browser returns; empty means it was cancelled.
    wxString folderToChoose;
    /// Shows the window's own folder dialog instead.
    bool realFolderDialog = false;
    wxString folderBrowserStart;
    /// Labels and states of the context menus shown; the item to choose in the next one (0:
    /// none).
    std::vector<std::vector<std::pair<wxString, bool>>> menusShown;
    int menuChoice = 0;
    int aboutBoxes = 0;
    int iconized = 0;
    /// Runs when a box is shown, before it is answered.
    std::function<void(const RecordedBox&)> onBox;
    /// Boxes are shown for real, modal, and wait for their answer.
    bool realBoxes = false;
    /// Plays the user's part in the clip dialog and returns its result (unset: Cancel).
    std::function<int(CSplitDlg&)> onSplit;
    int splitDialogs = 0;

    void Iconize(bool iconize = true) override;
    /// The texts of the boxes shown so far.
    std::vector<std::string> BoxTexts() const;

protected:
    int ShowMessageBox(const wxString& text, const wxString& caption, long style) override;
    bool ChooseFiles(const wxString& folder, wxArrayString& paths) override;
    bool ChooseFolder(const wxString& initial, wxString& chosen) override;
    void ShowContextMenu(wxMenu& menu) override;
    void ShowAboutBox() override;
    int RunSplitDialog(CSplitDlg& dialog) override;
};

/// Calls back once for each dialog other than the main window that is shown modally (a box or
/// the countdown of the batch), from within its modal loop: what happens while such a dialog is
/// open can only be done from there.
class ModalWatcher : public wxTimer {
public:
    explicit ModalWatcher(std::function<void(wxDialog&)> onModal);
    void Notify() override;

private:
    std::function<void(wxDialog&)> m_onModal;
    std::set<wxDialog*> m_seen;
};

/// Ends the test program with a message when a scope is not left within its bound: a hang of
/// the UI thread cannot be caught any other way.
class HangGuard {
public:
    HangGuard(const std::string& what, int seconds);
    ~HangGuard();

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watch;
};

/// Sends a button's click (its command event) through the button, as a click does.
void ClickButton(wxWindow& dialog, int id);
/// A right click on a point of a window.
void RightClick(wxWindow& window, const wxPoint& point);

/// What the display shows of a window's client area.
wxImage GrabClientArea(wxWindow& window);
/// Waits until what the display shows of a window's client area passes a check; returns the
/// last picture taken (invalid when none passed).
wxImage WaitForPicture(wxWindow& window, const std::function<bool(const wxImage&)>& shows);

/// The codec name of the first audio stream of a media file ("" when it cannot be read).
std::string AudioCodecOf(const std::string& path);

/// A folder made for the whole test program: generated sources shared by the tests.
const std::string& SharedMediaFolder();
/// A generated sine tone of the given length (seconds), made once per name.
std::string ToneFile(const std::string& name, int seconds);
