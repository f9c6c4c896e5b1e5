// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CConverterDlg.h"

#include "AccessibleNames.h"
#include "AppIcon.h"
#include "CAboutDlg.h"
#include "CCaptionProgressCtrl.h"
#include "CCheckListCtrl.h"
#include "CFileDropTarget.h"
#include "CShutdownCountdownDlg.h"
#include "CSplitDlg.h"
#include "CUiThreadCall.h"
#include "ConverterLayout.h"
#include "EncoderCommandLine.h"
#include "EncoderSetup.h"
#include "ExecutablePath.h"
#include "FileFilter.h"
#include "MediaLength.h"
#include "OutputOptions.h"
#include "ResourceIds.h"
#include "WindowTexts.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/listbase.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>
// The generic box after the toolkit's box header, which it builds on.
#include <wx/generic/msgdlgg.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

using namespace ResourceIds;

namespace {

// The window replaces an older output of the same name, as it always has; the failure message
// gives the reason the trace tells.
CBatchDriver::Config DriverConfig(const AppPaths& paths, FailureReasonOutlet& reasons) {
    CBatchDriver::Config config;
    config.scriptPath = paths.scriptFile;
    config.tracePath = paths.traceFile;
    config.supportEmail = CConverterDlg::kReportTo;
    config.existing = CBatchDriver::Existing::Replace;
    config.reasons = &reasons;
    return config;
}

// Volume slider: 256 is the unchanged level.
constexpr int kVolumeMax = 768;
constexpr int kVolumeUnchanged = 256;

constexpr const char* kAppName = "Qel Audio Converter";
constexpr const char* kHelpBook = "qel-help.hhp";

/// The length a row shows and the clip dialog offers: the true length, in whole seconds
/// rounded up only when there is a fraction.
int ShownLength(const ConvertRequest& request) {
    return WholeSecondsUp(TrueLength(request));
}

std::string ToStd(const wxString& text) {
    return text.utf8_string();
}

wxString FromStd(const std::string& text) {
    return wxString::FromUTF8(text);
}

} // namespace

CConverterDlg::CConverterDlg(const AppPaths& paths, CompletionActions& actions)
    : wxDialog(nullptr, IDD_CONVERTER_DIALOG, kAppName, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_paths(paths), m_settings(paths.settingsFile), m_reasonOutlet(m_traceOutlet),
      m_encoderCntl({m_reasonOutlet, m_eventLogOutlet}),
      m_actions(actions, [this] { return ConfirmShutdown(); }), m_batchHost(*this),
      m_driver(m_encoderCntl, m_batchHost, m_actions, DriverConfig(paths, m_reasonOutlet)) {
    CreateControls();
    OnInitDialog();
}

CConverterDlg::~CConverterDlg() {
    // Nothing of a batch may outlive the window: stop it and wait for its worker. No box of the
    // worker is open any more (Destroy saw to it), so the worker has nothing to wait for here.
    m_bClosing = true;
    if (m_driver.Encoding()) {
        m_driver.Stop();
    }
    WaitForWorker();
    m_encoderCntl.SetAlertHandler([](const char*) {});
    // The header keeps a pointer to the image list, which goes before the children do.
    m_controls.fileList->GetHeaderCtrl().SetImageList(nullptr);
}

// ---- construction ----

void CConverterDlg::CreateControls() {
    m_controls = ConverterLayout::CreateControls(*this);

    m_controls.addButton->SetDefault();
    SetEscapeId(wxID_NONE); // Escape has a handler of its own (OnCharHook)

    Bind(wxEVT_BUTTON, &CConverterDlg::OnAdd, this, IDC_ADD);
    Bind(wxEVT_MENU, &CConverterDlg::OnAdd, this, MenuItemId(ID_MENU_ADD));
    Bind(wxEVT_BUTTON, &CConverterDlg::OnRemove, this, IDC_REMOVE);
    Bind(wxEVT_MENU, &CConverterDlg::OnRemove, this, MenuItemId(ID_MENU_REMOVE));
    Bind(wxEVT_BUTTON, &CConverterDlg::OnClear, this, IDC_CLEAR);
    Bind(wxEVT_MENU, &CConverterDlg::OnClear, this, MenuItemId(ID_MENU_REMOVE_ALL));
    Bind(wxEVT_MENU, &CConverterDlg::OnSplit, this, MenuItemId(ID_MENU_SPLIT));
    Bind(wxEVT_BUTTON, &CConverterDlg::OnBrowse, this, IDC_BROWSE);
    Bind(wxEVT_BUTTON, &CConverterDlg::OnEncode, this, IDC_ENCODE);
    Bind(wxEVT_BUTTON, &CConverterDlg::OnStop, this, IDC_STOP);
    Bind(wxEVT_BUTTON, &CConverterDlg::OnAbout, this, IDC_ABOUT);
    Bind(wxEVT_BUTTON, &CConverterDlg::OnHelp, this, IDC_HELP);
    Bind(wxEVT_MENU, &CConverterDlg::OnHelp, this, IDC_HELP);
    Bind(wxEVT_HELP, [this](wxHelpEvent&) {
        wxCommandEvent command(wxEVT_BUTTON, IDC_HELP);
        OnHelp(command);
    });
    Bind(wxEVT_BUTTON, &CConverterDlg::OnExit, this, IDC_EXIT);
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CConverterDlg::OnRclickList, this, IDC_FILE_LIST);
    Bind(wxEVT_CHAR_HOOK, &CConverterDlg::OnCharHook, this);
    // Delete in the list removes the selected row, as Remove does (without a box when no row
    // is selected). The handler bound last runs first: this one sees the key before the list.
    m_controls.fileList->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if ((key != WXK_DELETE && key != WXK_NUMPAD_DELETE) || event.HasAnyModifiers()) {
            event.Skip();
            return;
        }
        if (IsEncoding() || m_controls.fileList->GetSelectedItem() < 0) {
            return;
        }
        wxCommandEvent remove(wxEVT_BUTTON, IDC_REMOVE);
        OnRemove(remove);
    });
    Bind(wxEVT_CLOSE_WINDOW, &CConverterDlg::OnCloseWindow, this);
    // The caption follows the slider when the mouse lets it go, and on every keyboard (or
    // wheel) move; not while the mouse still drags the thumb.
    m_controls.volume->Bind(wxEVT_SCROLL_THUMBRELEASE,
                            [this](wxScrollEvent&) { OnReleasedcaptureVolume(); });
    m_controls.volume->Bind(wxEVT_SLIDER, [this](wxCommandEvent& event) {
        event.Skip();
        if (!wxGetMouseState().LeftIsDown()) {
            OnReleasedcaptureVolume();
        }
    });
    m_controls.volume->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        event.Skip();
        CallAfter([this] { OnReleasedcaptureVolume(); });
    });

    // The help key opens the help, as the Help button does.
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, IDC_HELP);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));

    m_controls.fileList->SetDropTarget(
        new CFileDropTarget([this](const wxArrayString& paths) { return OnDropFiles(paths); }));
}

bool CConverterDlg::OnInitDialog() {
    // The toolkit offers no window menu to extend here: the About box is reached through its
    // button (and the window menu's text, string 101, stays unused).
    SetIcons(AppIconBundle());

    for (const std::string& caption : TargetTabCaptions()) {
        m_controls.targetTabs->AddPage(new wxPanel(m_controls.targetTabs), FromStd(caption));
    }
    m_controls.targetTabs->ChangeSelection(0);
    m_controls.targetTabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CConverterDlg::OnSelchangeTab, this);
    if (FillOptions(m_controls.targetTabs->GetPageText(0)) != 1) {
        return false;
    }

    SetupFileList();

    m_controls.volume->SetRange(0, kVolumeMax);
    m_controls.volume->SetValue(kVolumeUnchanged);
    m_controls.volumeCaption->SetLabel(FromStd(VolumeCaption(kVolumeUnchanged)));

    EncoderSetup setup{};
    setup.bScriptEnabled = m_settings.ReadScriptOption();
    setup.pfnProgress = &CBatchDriver::OnProgress;
    setup.pUser = &m_driver;
    std::snprintf(setup.szAppDir, sizeof setup.szAppDir, "%s", m_paths.appFolder.c_str());
    m_encoderCntl.bCreate(&setup);
    // The engine's alert for an unexpected failure while it follows the encoder (on the
    // worker) is a box of this window.
    m_encoderCntl.SetAlertHandler([this](const char* text) {
        const wxString message = FromStd(text ? text : "");
        OnUiThread([this, &message] {
            if (!m_bClosing) {
                ShowMessageBox(message, kAppName, wxOK | wxICON_NONE);
            }
        });
    });

    const SettingsValues settings = m_settings.LoadSettings(DefaultOutputDir());
    SetTitle(FromStd(settings.title));
    m_strOutputDir = FromStd(settings.outputDir);
    m_strAddFolder = FromStd(m_settings.LoadAddFolder());
    if (m_strOutputDir.empty()) {
        // Never an empty folder: the files would go to the root folder.
        m_strOutputDir = FromStd(DefaultOutputDir());
    }
    m_controls.outputDirBox->SetValue(m_strOutputDir);
    m_controls.openFolderBox->SetValue(settings.autoOpen);
    m_controls.shutdownBox->SetValue(settings.autoShutDown);
    NameAccessibleControls(*this);

    TranslateWindowTexts(*this);
    m_controls.addButton->SetFocus();
    return true;
}

void CConverterDlg::SetupFileList() {
    m_headerImages.reset(CXHeaderCtrl::CreateCheckBoxImageList());
    m_controls.fileList->GetHeaderCtrl().SetImageList(m_headerImages.get());
    const int w = m_controls.fileList->GetClientSize().x - 2;
    const int widths[] = {4 * w / 64, 20 * w / 64, 10 * w / 64, 12 * w / 64, 10 * w / 64};
    const int status = w - widths[0] - widths[1] - widths[2] - widths[3] - widths[4] - 2;
    m_controls.fileList->InsertColumn(kTickColumn, wxEmptyString, wxLIST_FORMAT_CENTRE, widths[0]);
    m_controls.fileList->InsertColumn(kMediaFileColumn, "Media File", wxLIST_FORMAT_LEFT,
                                      widths[1]);
    m_controls.fileList->InsertColumn(kDurationColumn, "Duration", wxLIST_FORMAT_CENTRE, widths[2]);
    m_controls.fileList->InsertColumn(kStartTimeColumn, "Start Time", wxLIST_FORMAT_CENTRE,
                                      widths[3]);
    m_controls.fileList->InsertColumn(kEndTimeColumn, "End Time", wxLIST_FORMAT_CENTRE, widths[4]);
    m_controls.fileList->InsertColumn(kStatusColumn, "Status", wxLIST_FORMAT_CENTRE, status);
    m_controls.fileList->SetExtendedStyle(CCheckListCtrl::kGridLines |
                                          CCheckListCtrl::kFullRowSelect |
                                          CCheckListCtrl::kShowSelAlways);
    // Column 0's header shows the check box of the whole column.
    m_controls.fileList->SetHeaderCheckedState(kTickColumn, 1);
    // A long name keeps its start and its end (the type) in sight.
    m_controls.fileList->SetColumnEllipsize(kMediaFileColumn, wxELLIPSIZE_MIDDLE);
}

// ---- contacts with the user ----

int CConverterDlg::ShowMessageBox(const wxString& text, const wxString& caption, long style) {
    // The toolkit's own box runs a loop of its own that only the user can end; this one the
    // window can end itself when it has to close while the box is open.
    wxGenericMessageDialog box(this, text, caption, style);
    return RunModal(box);
}

int CConverterDlg::RunModal(wxDialog& dialog) {
    wxDialog* const outer = m_openModal;
    m_openModal = &dialog;
    const int result = dialog.ShowModal();
    m_openModal = outer;
    if (m_openModal == nullptr && (m_bCancelAfterModal || m_bDestroyAfterModal)) {
        // The window was asked to end while the dialog was open. It ends once the caller has
        // returned: a worker may be waiting for this very call.
        const bool destroy = m_bDestroyAfterModal;
        m_bCancelAfterModal = false;
        m_bDestroyAfterModal = false;
        CallAfter([this, destroy] {
            if (destroy) {
                Destroy();
            } else {
                OnCancel();
            }
        });
    }
    return result;
}

bool CConverterDlg::EndOpenModal() {
    if (m_openModal == nullptr) {
        return false;
    }
    if (m_openModal->IsModal()) {
        m_openModal->EndModal(wxID_CANCEL);
    }
    return true;
}

bool CConverterDlg::ChooseFiles(const wxString& folder, wxArrayString& paths) {
    wxFileDialog dialog(this, _("Open"), folder, wxEmptyString,
                        FromStd(CaseInsensitiveWildcard(ToolkitWildcard(kAddFileFilter))),
                        wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    dialog.GetPaths(paths);
    return true;
}

bool CConverterDlg::ChooseFolder(const wxString& initial, wxString& chosen) {
    // Without wxDD_DIR_MUST_EXIST the toolkit's folder chooser offers to make a new folder.
    wxDirDialog dialog(this, _("Select output folder"), initial, wxDD_DEFAULT_STYLE);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    chosen = dialog.GetPath();
    return true;
}

void CConverterDlg::ShowContextMenu(wxMenu& menu) {
    PopupMenu(&menu);
}

void CConverterDlg::ShowAboutBox() {
    CAboutDlg about(this);
    about.ShowModal();
}

// ---- the file list ----

void CConverterDlg::OnAdd(wxCommandEvent&) {
    if (IsEncoding()) {
        return;
    }
    WaitForWorker();
    wxArrayString paths;
    // The dialog opens where the user last took files from (kept between runs, as Exit keeps
    // the other settings); a folder that has gone is left to the toolkit.
    const wxString folder = wxDirExists(m_strAddFolder) ? m_strAddFolder : wxString();
    if (!ChooseFiles(folder, paths)) {
        return;
    }
    if (!paths.empty() && !wxFileName(paths[0]).GetPath().empty()) {
        m_strAddFolder = wxFileName(paths[0]).GetPath();
    }
    AddFiles(paths);
}

void CConverterDlg::AddFiles(const wxArrayString& paths) {
    // Files that cannot be measured are refused one by one, and named together once the rest
    // are in: one bad file neither empties the list nor stops the others.
    wxArrayString refused;
    const auto nameRefused = [this, &refused] {
        if (refused.empty()) {
            return;
        }
        wxString text =
            wxString::Format(_("This file include unsupport codec,Please report it to %s."),
                             kSupportEmail) +
            "\n";
        for (const wxString& path : refused) {
            text += "\n" + path;
        }
        refused.clear();
        ShowMessageBox(text, _("Warning"), wxOK | wxICON_NONE);
    };
    try {
        for (const wxString& path : paths) {
            if (m_controls.fileList->GetItemCount() >= MAX_MEDIA_FILES) {
                nameRefused();
                ShowMessageBox(_("The Max media file count over !"), _("Info"), wxOK | wxICON_NONE);
                return;
            }
            const int n = m_controls.fileList->GetItemCount();
            FileSlot& slot = m_slots[n];
            slot = FileSlot{};
            const std::string source = ToStd(path);
            if (m_encoderCntl.bGetMediaFileContent(source.c_str(), &slot.request) != 1) {
                slot = FileSlot{};
                refused.Add(path);
                continue;
            }
            ConvertRequest& request = slot.request;
            std::snprintf(request.szSourceFile, sizeof request.szSourceFile, "%s", source.c_str());
            if (request.bHasVideo == 1 || request.bUseScript == 1) {
                request.dDuration = request.dMediaDuration;
            }
            const wxString length = FromStd(ClockText(ShownLength(request)));
            // The row's cells are drawn once, when all of them are set.
            wxWindowUpdateLocker oneRepaint(m_controls.fileList);
            if (m_controls.fileList->InsertItem(n, wxEmptyString) < 0) {
                ShowMessageBox(_("There are not Media file."), _("Info"), wxOK | wxICON_NONE);
                return;
            }
            m_controls.fileList->SetCheckbox(n, kTickColumn, 1);
            m_controls.fileList->SetItemText(n, kMediaFileColumn, " " + path);
            // The row shows the file's name, the whole path is in the cell's tip.
            m_controls.fileList->SetItemLabel(n, 1, " " + wxFileName(path).GetFullName());
            m_controls.fileList->SetItemToolTip(n, 1, path);
            m_controls.fileList->SetItemText(n, kDurationColumn, length);
            m_controls.fileList->SetItemText(n, kStartTimeColumn, "00:00:00");
            m_controls.fileList->SetItemText(n, kEndTimeColumn, length);
            m_controls.fileList->SetItemText(n, kStatusColumn, _("Ready"));
            m_controls.fileList->SelectItem(n);
        }
        nameRefused();
    } catch (const std::exception&) {
        m_controls.fileList->DeleteAllItems();
    }
}

bool CConverterDlg::OnDropFiles(const wxArrayString& paths) {
    if (IsEncoding()) {
        return false;
    }
    // Added once the drop has finished: the probe and any box are no work for the middle of
    // a drag and drop.
    CallAfter([this, paths] {
        if (!IsEncoding()) {
            WaitForWorker();
            AddFiles(paths);
        }
    });
    return true;
}

void CConverterDlg::OnRemove(wxCommandEvent&) {
    if (IsEncoding()) {
        return;
    }
    WaitForWorker();
    if (m_controls.fileList->GetItemCount() == 0) {
        return;
    }
    const int row = m_controls.fileList->GetSelectedItem();
    if (row < 0 || row >= MAX_MEDIA_FILES) {
        ShowMessageBox(_("There is not selected media file "), _("Info"), wxOK | wxICON_NONE);
        return;
    }
    try {
        RemoveSelectedRow();
    } catch (const std::exception&) {
        ShowMessageBox(_(" The destion media can be not generated."), _("Info"),
                       wxOK | wxICON_NONE);
    }
}

void CConverterDlg::RemoveSelectedRow() {
    const int row = m_controls.fileList->GetSelectedItem();
    for (int i = row; i < MAX_MEDIA_FILES - 1; ++i) {
        m_slots[i] = m_slots[i + 1];
    }
    m_controls.fileList->DeleteItem(row);
    if (m_controls.fileList->GetItemCount() > 0) {
        m_controls.fileList->SelectItem(0);
    }
}

void CConverterDlg::OnClear(wxCommandEvent&) {
    if (IsEncoding()) {
        return;
    }
    WaitForWorker();
    if (m_controls.fileList->GetItemCount() > 0) {
        m_controls.fileList->DeleteAllItems();
    }
}

void CConverterDlg::OnSplit(wxCommandEvent&) {
    if (m_controls.fileList->GetItemCount() == 0) {
        return;
    }
    const int row = m_controls.fileList->GetSelectedItem();
    if (row < 0 || row >= MAX_MEDIA_FILES) {
        ShowMessageBox(_("There is not selected media file "), _("Info"), wxOK);
        return;
    }
    try {
        const ConvertRequest& request = m_slots[row].request;
        CSplitDlg dialog(this, m_player);
        // The length the row shows: the clip can end at the file's real end and no later than
        // its last whole second.
        dialog.m_nDuration = ShownLength(request);
        dialog.SetSourcePath(request.szSourceFile);
        if (RunSplitDialog(dialog) == wxID_OK) {
            m_controls.fileList->SetItemText(row, kStartTimeColumn,
                                             FromStd(ClockText(dialog.m_dStart)));
            m_controls.fileList->SetItemText(row, kEndTimeColumn,
                                             FromStd(ClockText(dialog.m_dEnd)));
        }
    } catch (...) {
        ShowMessageBox(_(" The destion media can be not generated."), _("Info"), wxOK);
    }
}

int CConverterDlg::RunSplitDialog(CSplitDlg& dialog) {
    return dialog.ShowModal();
}

void CConverterDlg::OnRclickList(wxListEvent&) {
    if (IsEncoding()) {
        return;
    }
    wxMenu menu;
    menu.Append(MenuItemId(ID_MENU_ADD), _("&Add"));
    menu.Append(MenuItemId(ID_MENU_REMOVE), _("&Remove"));
    menu.Append(MenuItemId(ID_MENU_REMOVE_ALL), _("&Remove All"));
    menu.Append(MenuItemId(ID_MENU_SPLIT), _("&Split"));
    ShowContextMenu(menu);
}

// ---- output folder and options ----

void CConverterDlg::OnBrowse(wxCommandEvent&) {
    wxString chosen;
    if (ChooseFolder(m_strOutputDir, chosen)) {
        if (!chosen.EndsWith(wxString(kPathSeparator))) {
            chosen += kPathSeparator;
        }
        m_strOutputDir = chosen;
    }
    m_controls.outputDirBox->SetValue(m_strOutputDir);
}

int CConverterDlg::FillOptions(const wxString& caption) {
    if (caption.empty()) {
        return 0;
    }
    m_controls.sampleRates->Clear();
    m_controls.bitRates->Clear();
    m_controls.channels->SetSelection(1);
    m_controls.channels->Enable();
    if (const OutputChoices* choices = ChoicesForCaption(ToStd(caption))) {
        for (const std::string& entry : choices->sampleRates) {
            m_controls.sampleRates->Append(FromStd(entry));
        }
        m_controls.sampleRates->SetSelection(static_cast<int>(choices->defaultSampleRate));
        for (const std::string& entry : choices->bitRates) {
            m_controls.bitRates->Append(FromStd(entry));
        }
        m_controls.bitRates->SetSelection(static_cast<int>(choices->defaultBitRate));
    }
    return 1;
}

void CConverterDlg::OnSelchangeTab(wxBookCtrlEvent& event) {
    // The tab strip shows the chosen page by putting it on top of its siblings, the options
    // panel among them, which would then lie below the page and get no mouse input: it goes
    // back on top.
    m_controls.optionsPanel->Raise();
    const int tab = event.GetSelection();
    if (tab >= 0) {
        FillOptions(FromStd(TargetTabCaptions().at(static_cast<size_t>(tab))));
    }
}

void CConverterDlg::OnReleasedcaptureVolume() {
    m_controls.volumeCaption->SetLabel(
        TranslatedText(VolumeCaption(m_controls.volume->GetValue())));
}

// ---- About, Help, leaving ----

void CConverterDlg::OnAbout(wxCommandEvent&) {
    ShowAboutBox();
}

void CConverterDlg::OnHelp(wxCommandEvent&) {
    const wxString book = FromStd(m_paths.helpFolder) + kHelpBook;
    if (!m_help) {
        if (!wxFileExists(book)) {
            ShowMessageBox(wxString::Format(_("The help book %s is missing."), book), _("Help"),
                           wxOK | wxICON_EXCLAMATION);
            return;
        }
        // No owner: the help has a window of its own beside the converter's.
        auto help = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE);
        if (!help->AddBook(wxFileName(book))) {
            ShowMessageBox(wxString::Format(_("The help book %s cannot be read."), book), _("Help"),
                           wxOK | wxICON_EXCLAMATION);
            return;
        }
        m_help = std::move(help);
    }
    m_help->DisplayContents();
}

void CConverterDlg::OnExit(wxCommandEvent&) {
    if (IsEncoding()) {
        return;
    }
    WaitForWorker();
    if (m_strOutputDir.empty()) {
        m_strOutputDir = m_controls.outputDirBox->GetValue();
    }
    m_settings.SaveSettings(m_controls.openFolderBox->GetValue(),
                            m_controls.shutdownBox->GetValue(), ToStd(m_strOutputDir));
    if (!m_strAddFolder.empty()) {
        m_settings.SaveAddFolder(ToStd(m_strAddFolder));
    }
    EndDialog(wxID_OK);
}

void CConverterDlg::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
        OnCancel();
        return;
    }
    event.Skip();
}

void CConverterDlg::OnCancel() {
    m_bClosing = true;
    if (m_driver.Encoding()) {
        m_driver.Stop();
    }
    // A box (or the countdown) of the batch is open below this call, and the worker waits for
    // its answer: waiting here for the worker would wait for ever. The box ends first; the
    // window closes once its loop has returned.
    if (EndOpenModal()) {
        m_bCancelAfterModal = true;
        return;
    }
    WaitForWorker();
    EndDialog(wxID_CANCEL);
}

bool CConverterDlg::Destroy() {
    m_bClosing = true;
    // As for a close: the destructor waits for the worker, which must not be waiting for an
    // open box at that moment.
    if (EndOpenModal()) {
        if (m_driver.Encoding()) {
            m_driver.Stop();
        }
        m_bDestroyAfterModal = true;
        return true;
    }
    return wxDialog::Destroy();
}

void CConverterDlg::OnCloseWindow(wxCloseEvent& event) {
    // The title bar's close button and the window manager's close key only minimise the
    // window; Exit and Escape end it.
    if (event.CanVeto()) {
        event.Veto();
        Iconize(true);
        return;
    }
    // A close that cannot be refused (the session ends): leave as Escape does.
    OnCancel();
}

void CConverterDlg::EndDialog(int result) {
    SetReturnCode(result);
    if (m_help) {
        m_help->Quit();
    }
    Destroy();
}

// ---- the batch ----

void CConverterDlg::OnEncode(wxCommandEvent&) {
    if (IsEncoding()) {
        return;
    }
    // One batch at a time: a stopped batch's worker may still be waiting for its encoder to
    // end (the engine bounds that wait); the new batch starts once it has.
    WaitForWorker();
    bool ticked = false;
    for (int row = 0; row < m_controls.fileList->GetItemCount() && !ticked; ++row) {
        ticked = m_controls.fileList->GetCheckbox(row, kTickColumn) > 0;
    }
    if (!ticked) {
        ShowMessageBox(_("There is no selected file in list! "), _("Warning"),
                       wxOK | wxICON_EXCLAMATION);
        return;
    }
    // Nothing of the last batch's progress may pass for this one's: the bar starts empty and
    // every row this batch converts shows "Ready" until its turn.
    m_controls.progress->SetPos(0);
    m_controls.progress->SetLabel("0%");
    for (int row = 0; row < m_controls.fileList->GetItemCount(); ++row) {
        if (m_controls.fileList->GetCheckbox(row, kTickColumn) > 0 && m_slots[row].bDone != 1) {
            m_controls.fileList->SetItemText(row, kStatusColumn, _("Ready"));
        }
    }
    FileConverter::MakeOutputFolder(ToStd(m_strOutputDir));
    EnableControls(false);
    m_worker.Start([this] { EncodeThreadProc(); });
}

void CConverterDlg::EncodeThreadProc() {
    // The worker yields the processor to everything else, so that the window stays
    // responsive; the encoder itself runs at normal priority. A refusal changes nothing.
    sched_param param{};
    sched_setscheduler(0, SCHED_IDLE, &param);

    int rows = 0;
    OnUiThread([this, &rows] { rows = m_controls.fileList->GetItemCount(); });
    m_driver.RunBatch(m_slots, rows);
    OnUiThread([this] { EnableControls(true); });
}

void CConverterDlg::WaitForWorker() {
    m_worker.Wait(CPumpedThread::WaitStyle::Busy, [this] {
        if (m_bClosing && m_driver.Encoding()) {
            m_driver.Stop();
        }
    });
}

void CConverterDlg::OnStop(wxCommandEvent&) {
    if (m_driver.Stop()) {
        EnableControls(true);
    }
}

void CConverterDlg::EnableControls(bool enable) {
    // The toolkit leaves the keyboard focus on a button that becomes disabled, where no key
    // reaches the window any more, Escape included: the focus moves on to the button that takes
    // over (Stop for Encode and the others, Encode for Stop).
    wxWindow* const focus = FindFocus();
    const bool focusLost =
        enable ? focus == m_controls.stopButton
               : (focus == m_controls.encodeButton || focus == m_controls.removeButton ||
                  focus == m_controls.addButton || focus == m_controls.clearButton ||
                  focus == m_controls.exitButton);
    m_controls.stopButton->Enable(!enable);
    m_controls.encodeButton->Enable(enable);
    m_controls.removeButton->Enable(enable);
    m_controls.addButton->Enable(enable);
    m_controls.clearButton->Enable(enable);
    m_controls.exitButton->Enable(enable);
    if (focusLost) {
        (enable ? m_controls.encodeButton : m_controls.stopButton)->SetFocus();
    }
}

void CConverterDlg::ShowRowProgress(int row, int percent, const wxString& caption,
                                    const wxString& status) {
    m_controls.progress->SetPos(percent);
    m_controls.progress->SetLabel(caption);
    m_controls.fileList->SetItemText(row, kStatusColumn, status);
}

bool CConverterDlg::OnUiThread(std::function<void()> fn) {
    return CUiThreadCall::Run(*this, std::move(fn));
}

bool CConverterDlg::ConfirmShutdown() {
    // The countdown is the user's last word: Cancel, or leaving the program, keeps the
    // computer on.
    bool confirmed = false;
    OnUiThread([this, &confirmed] {
        if (!m_bClosing) {
            confirmed = RunShutdownCountdown() == wxID_OK;
        }
    });
    return confirmed && !m_bClosing;
}

int CConverterDlg::RunShutdownCountdown() {
    CShutdownCountdownDlg countdown(this, m_nShutdownCountdown);
    return RunModal(countdown);
}

std::string CConverterDlg::DefaultOutputDir() const {
    return m_paths.defaultOutputDir.empty() ? m_paths.appFolder : m_paths.defaultOutputDir;
}
