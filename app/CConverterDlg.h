// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "AppPaths.h"
#include "CBatchDriver.h"
#include "CEncoderCntl.h"
#include "CPreviewPlayer.h"
#include "CPumpedThread.h"
#include "CSettings.h"
#include "CWindowBatchHost.h"
#include "ConfirmedShutdownActions.h"
#include "ConverterControls.h"
#include "FailureReasonOutlet.h"
#include "FileSlot.h"
#include "SystemLogOutlet.h"
#include "TraceFileOutlet.h"

#include <wx/dialog.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class CSplitDlg;
class CompletionActions;
class wxBookCtrlEvent;
class wxHtmlHelpController;
class wxImageList;
class wxListEvent;
class wxMenu;

/// The application's main window (template 102): the file list and its table of requests, the
/// output folder, the target tabs and options, the progress bar, the completion boxes and the
/// command buttons. It owns the engine and one batch driver and runs the driver's batch on one
/// worker thread at a time; the worker reaches the window only through its batch host
/// (CWindowBatchHost), whose calls hop to the UI thread (progress without waiting there).
class CConverterDlg : public wxDialog {
public:
    /// Where the support e-mail goes, named by the probe and failure messages.
    static constexpr const char* kSupportEmail = "support@qel-audio.example.org";
    /// Where the failure message asks to send the trace: the address and the help book's page
    /// that says what to send.
    static constexpr const char* kReportTo =
        "support@qel-audio.example.org as the help page \"Reporting a problem\" explains.";

    /// `actions` carries out the end-of-batch actions; it must outlive the window.
    CConverterDlg(const AppPaths& paths, CompletionActions& actions);
    ~CConverterDlg() override;

    /// Adds files to the list as Add does with the files chosen in its dialog: each is probed
    /// here, on the UI thread, in the given order.
    void AddFiles(const wxArrayString& paths);

    /// Fills the option lists for a target tab's caption; 0 for an empty caption, else 1.
    int FillOptions(const wxString& caption);

    /// True while a batch runs (from its start until it ends or Stop is pressed).
    bool IsEncoding() const { return m_driver.Encoding(); }
    /// True while a batch worker exists that has not ended yet (also after Stop).
    bool IsWorkerRunning() const { return m_worker.Running(); }

    const FileSlot& Slot(int index) const { return m_slots[index]; }
    const wxString& OutputDir() const { return m_strOutputDir; }
    const AppPaths& Paths() const { return m_paths; }
    /// The seconds the countdown before a power-off gives the user (60 unless changed).
    void SetShutdownCountdown(int seconds) { m_nShutdownCountdown = seconds; }

    /// Ends the window later, once no box of the batch is open any more (see OnCancel).
    bool Destroy() override;
    wxHtmlHelpController* HelpController() const { return m_help.get(); }

protected:
    // The window's contacts with the user that a test replaces; the decisions stay here.

    /// Shows a message box owned by this window and returns its answer.
    virtual int ShowMessageBox(const wxString& text, const wxString& caption, long style);
    /// Shows a dialog modally as the one a close must end first (see EndOpenModal).
    int RunModal(wxDialog& dialog);
    /// The Add dialog, opening in `folder` (empty: the toolkit's choice); false when it was
    /// cancelled.
    virtual bool ChooseFiles(const wxString& folder, wxArrayString& paths);
    /// The folder browser, starting at `initial`; false when it was cancelled.
    virtual bool ChooseFolder(const wxString& initial, wxString& chosen);
    /// Shows the list's context menu at the mouse and carries out the chosen command.
    virtual void ShowContextMenu(wxMenu& menu);
    /// Shows the About box modally.
    virtual void ShowAboutBox();
    /// Runs the clip dialog modally and returns its result.
    virtual int RunSplitDialog(CSplitDlg& dialog);

private:
    void CreateControls();
    bool OnInitDialog();
    void SetupFileList();

    // ---- handlers (UI thread) ----
    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnSplit(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnEncode(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnSelchangeTab(wxBookCtrlEvent& event);
    void OnReleasedcaptureVolume();
    void OnRclickList(wxListEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    /// The window's close command (title bar, window manager's key): minimises instead.
    void OnCloseWindow(wxCloseEvent& event);
    bool OnDropFiles(const wxArrayString& paths);

    /// Progress of the running row (UI thread): bar, bar caption, the row's status cell.
    void ShowRowProgress(int row, int percent, const wxString& caption, const wxString& status);
    /// Button states around a batch: the editing buttons and Exit get `enable`, Stop the
    /// opposite.
    void EnableControls(bool enable);

    /// Escape: ends the window without saving the settings; a running batch is stopped first
    /// and its worker waited for, so that nothing of the batch outlives the window.
    void OnCancel();
    /// Ends the window with a result, as a dialog's end does.
    void EndDialog(int result);
    /// Ends the box or countdown open through RunModal, if any. True when one was open: its
    /// modal loop is then still below the caller, which must not wait for the worker.
    bool EndOpenModal();

    /// The countdown before a power-off, on the worker: true when it ran out, false when the
    /// user cancelled it or the window is closing.
    bool ConfirmShutdown();
    /// Shows the countdown (UI thread) and returns its result.
    int RunShutdownCountdown();
    /// The output folder when the settings name none.
    std::string DefaultOutputDir() const;

    /// The batch worker's body.
    void EncodeThreadProc();
    /// Blocks the UI, keeping its events flowing (the worker's calls need them), until the
    /// batch worker has ended, then joins it. While the window is closing it stops the batch
    /// whenever one is running.
    void WaitForWorker();

    /// Removes the selected row and its slot (the rows after it move up).
    void RemoveSelectedRow();
    /// Runs fn on the UI thread for the worker; false when the window could not take it.
    bool OnUiThread(std::function<void()> fn);

    friend class CWindowBatchHost;

    ConverterControls m_controls;

    wxString m_strOutputDir;
    /// The folder the Add dialog opens in: the one files were last added from.
    wxString m_strAddFolder;
    FileSlot m_slots[MAX_MEDIA_FILES] = {};

    AppPaths m_paths;
    CSettings m_settings;
    TraceFileOutlet m_traceOutlet;
    SystemLogOutlet m_eventLogOutlet;
    /// The engine's trace passes through here, which keeps the reason of a failure.
    FailureReasonOutlet m_reasonOutlet;
    CEncoderCntl m_encoderCntl;
    /// The end-of-batch actions, the power-off only after the countdown.
    ConfirmedShutdownActions m_actions;
    CWindowBatchHost m_batchHost;
    CBatchDriver m_driver;
    /// The clip dialog's preview player, one for the program's life.
    CPreviewPlayer m_player;

    CPumpedThread m_worker;
    /// Set when the window is ending: the batch's boxes and completion actions are left out.
    std::atomic<bool> m_bClosing{false};
    /// The box or countdown shown through RunModal, null when none (UI thread only).
    wxDialog* m_openModal = nullptr;
    /// The window was asked to end (Escape, a forced close; or destroyed) while that dialog was
    /// open: it ends once the dialog's loop has returned.
    bool m_bCancelAfterModal = false;
    bool m_bDestroyAfterModal = false;
    int m_nShutdownCountdown = 60;

    std::unique_ptr<wxImageList> m_headerImages;
    std::unique_ptr<wxHtmlHelpController> m_help;
};
