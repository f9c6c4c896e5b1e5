// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "WindowTestSupport.h"

#include "EngineTestSupport.h"
#include "ScreenGrab.h"

#include <wx/app.h>
#include <wx/dialog.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

// Every counter and list is read and written under m_mutex, so the actions may be called on
// another thread than the one the test reads them on; each reports success without doing anything.
bool RecordingActions::ShutdownComputer() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_shutdowns;
    return true;
}

bool RecordingActions::OpenFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_folders.push_back(folder);
    return true;
}

int RecordingActions::Shutdowns() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shutdowns;
}

std::vector<std::string> RecordingActions::OpenedFolders() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy taken under the lock, so the caller can keep it while more folders are
    // recorded.
    return m_folders;
}

void TestConverterDlg::Iconize(bool iconize) {
    // Only minimising is counted; restoring is not, and both still reach the real window.
    if (iconize) {
        ++iconized;
    }
    CConverterDlg::Iconize(iconize);
}

std::vector<std::string> TestConverterDlg::BoxTexts() const {
    std::vector<std::string> texts;
    for (const RecordedBox& box : boxes) {
        texts.push_back(box.text.utf8_string());
    }
    return texts;
}

int TestConverterDlg::ShowMessageBox(const wxString& text, const wxString& caption, long style) {
    EXPECT_TRUE(wxIsMainThread()) << "boxes are shown on the UI thread";
    // The box is recorded before onBox runs, so the callback finds it at boxes.back(); without
    // realBoxes every box is answered with wxID_OK, whatever buttons its style asks for.
    boxes.push_back({text, caption, style});
    if (onBox) {
        onBox(boxes.back());
    }
    if (realBoxes) {
        return CConverterDlg::ShowMessageBox(text, caption, style);
    }
    return wxID_OK;
}

bool TestConverterDlg::ChooseFiles(const wxString& folder, wxArrayString& paths) {
    ++fileDialogs;
    fileDialogStart = folder;
    paths = filesToChoose;
    // An empty filesToChoose reads as a cancelled dialog.
    return !paths.empty();
}

bool TestConverterDlg::ChooseFolder(const wxString& initial, wxString& chosen) {
    // The start folder is recorded even when the real dialog is shown.
    folderBrowserStart = initial;
    if (realFolderDialog) {
        return CConverterDlg::ChooseFolder(initial, chosen);
    }
    chosen = folderToChoose;
    return !chosen.empty();
}

void TestConverterDlg::ShowContextMenu(wxMenu& menu) {
    std::vector<std::pair<wxString, bool>> items;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        items.emplace_back(item->GetItemLabel(), item->IsEnabled());
    }
    menusShown.push_back(items);
    if (menuChoice != 0) {
        // The menu sends the chosen command to the window, as the real one does.
        wxCommandEvent command(wxEVT_MENU, menuChoice);
        command.SetEventObject(&menu);
        // Cleared before the command is sent, so a menu opened while handling it is not chosen
        // from again; the command is handled before this returns.
        menuChoice = 0;
        GetEventHandler()->ProcessEvent(command);
    }
}

void TestConverterDlg::ShowAboutBox() {
    ++aboutBoxes;
}

int TestConverterDlg::RunSplitDialog(CSplitDlg& dialog) {
    ++splitDialogs;
    // Without onSplit the dialog counts as cancelled.
    return onSplit ? onSplit(dialog) : wxID_CANCEL;
}

ModalWatcher::ModalWatcher(std::function<void(wxDialog&)> onModal) : m_onModal(std::move(onModal)) {
    // Fires every 20 ms until destroyed; timers also run inside a modal dialog's own loop, which
    // is how the callback reaches an open dialog.
    Start(20);
}

void ModalWatcher::Notify() {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog != nullptr && dialog->IsModal() && dialog->IsShownOnScreen() &&
            m_seen.insert(dialog).second) {
            m_onModal(*dialog);
            // At most one callback per tick; m_seen keeps each dialog from being handled twice
            // while it stays open.
            return;
        }
    }
}

HangGuard::HangGuard(const std::string& what, int seconds) {
    m_watch = std::thread([this, what, seconds] {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers spurious wakeups and a destructor that finished before the wait
        // began; on timeout std::_Exit ends the process at once with code 3, skipping destructors
        // and exit handlers that a hung UI thread could block.
        if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; })) {
            std::fprintf(stderr, "HANG: %s did not end within %d seconds\n", what.c_str(), seconds);
            std::fflush(stderr);
            std::_Exit(3);
        }
    });
}

HangGuard::~HangGuard() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    // Joined so the thread, which uses this object's members, never outlives it.
    m_watch.join();
}

void ClickButton(wxWindow& dialog, int id) {
    wxWindow* button = dialog.FindWindow(id);
    // ASSERT_NE only leaves this helper; the calling test goes on after the failure.
    ASSERT_NE(nullptr, button) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    // Processed at once through the button's own handler, so it climbs to the parents as a real
    // click's command does.
    button->GetEventHandler()->ProcessEvent(click);
}

void RightClick(wxWindow& window, const wxPoint& point) {
    wxMouseEvent down(wxEVT_RIGHT_DOWN);
    down.SetEventObject(&window);
    down.SetId(window.GetId());
    down.SetPosition(point);
    down.m_rightDown = true;
    // Only the press is sent, no release.
    window.GetEventHandler()->ProcessEvent(down);
}

wxImage GrabClientArea(wxWindow& window) {
    // Read from the display server itself: a screen drawing context of the toolkit reads
    // nothing back here.
    return GrabScreen(wxRect(window.ClientToScreen(wxPoint(0, 0)), window.GetClientSize()));
}

wxImage WaitForPicture(wxWindow& window, const std::function<bool(const wxImage&)>& shows) {
    window.Refresh();
    wxImage picture;
    // Each poll takes a fresh grab; 5000 bounds the wait, after which an invalid image is
    // returned.
    const bool seen = WaitFor(
        [&] {
            picture = GrabClientArea(window);
            return picture.IsOk() && shows(picture);
        },
        5000);
    return seen ? picture : wxImage();
}

std::string AudioCodecOf(const std::string& path) {
    AVFormatContext* format = nullptr;
    // When opening fails there is no context to close.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return std::string();
    }
    std::string name;
    // Stream info is probed so the codec parameters are filled in; the context is closed whether
    // this succeeds or not, and a file without an audio stream gives an empty name.
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVCodecParameters* codec = format->streams[i]->codecpar;
            if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
                name = avcodec_get_name(codec->codec_id);
                break;
            }
        }
    }
    avformat_close_input(&format);
    return name;
}

const std::string& SharedMediaFolder() {
    // Made on the first call and shared by every test after it.
    static TempDir folder; // removed with its files when the program ends
    return folder.Path();
}

std::string ToneFile(const std::string& name, int seconds) {
    static std::map<std::string, std::string> made;
    auto found = made.find(name);
    // Cached by name alone: a later call with another length returns the first file.
    if (found != made.end()) {
        return found->second;
    }
    const std::string path = SharedMediaFolder() + name;
    // Mono at 8 kHz keeps long sources small; the encoder resamples them as the options say.
    const std::string source =
        "sine=frequency=440:sample_rate=8000:duration=" + std::to_string(seconds);
    // A failed generation still records the path, so later calls with this name do not retry it.
    EXPECT_TRUE(MakeMedia(path, {"-f", "lavfi", "-i", source, "-ac", "1"})) << path;
    made[name] = path;
    return path;
}
