// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The main window's two figures, measured in the running program's own event loop on a virtual
// display:
//   1. adding 30 audio files through the window's add path (each probed on the UI thread);
//   2. the UI thread's longest gap while a batch encodes: a 10 ms timer on the UI thread, the
//      longest time between two of its ticks from Encode to the batch's end.
//   window_benchmark [files to add] [files in the batch] [seconds per batch file]
#include "AppPaths.h"
#include "CConverterDlg.h"
#include "CEncoderCntl.h"
#include "ChildProcess.h"
#include "CompletionActions.h"
#include "ConvertRequest.h"
#include "EncoderSetup.h"
#include "EngineTestSupport.h"
#include "ResourceIds.h"
#include "SystemLogOutlet.h"
#include "TraceFileOutlet.h"
#include "TraceLog.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// The end-of-batch actions do nothing here.
class QuietActions : public CompletionActions {
public:
    bool ShutdownComputer() override { return true; }
    bool OpenFolder(const std::string&) override { return true; }
};

/// The window, its boxes answered at once and counted.
class BenchDlg : public CConverterDlg {
public:
    using CConverterDlg::CConverterDlg;
    int boxes = 0;
    wxString lastBox;

protected:
    int ShowMessageBox(const wxString& text, const wxString&, long) override {
        ++boxes;
        lastBox = text;
        return wxID_OK;
    }
};

class BenchApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

private:
    void AddBenchmark();
    void StartBatch();
    void OnTick(wxTimerEvent& event);

    int m_addCount = 30;
    int m_batchCount = 4;
    int m_batchSeconds = 30;
    std::unique_ptr<TempDir> m_dir;
    QuietActions m_actions;
    BenchDlg* m_dlg = nullptr;
    wxArrayString m_addFiles;
    wxArrayString m_batchFiles;
    wxTimer m_timer;
    Clock::time_point m_lastTick;
    Clock::time_point m_batchStart;
    double m_longestGap = 0;
    int m_ticks = 0;
    int m_result = 0;
};

bool BenchApp::OnInit() {
    // As the program does: the engine writes the quit key to encoders that may have just exited.
    IgnoreBrokenPipes();
    if (argc > 1) {
        m_addCount = std::max(1, std::atoi(argv[1].utf8_str()));
    }
    if (argc > 2) {
        m_batchCount = std::max(1, std::atoi(argv[2].utf8_str()));
    }
    if (argc > 3) {
        m_batchSeconds = std::max(1, std::atoi(argv[3].utf8_str()));
    }
    m_dir = std::make_unique<TempDir>();
    OpenTraceAt(m_dir->File("qel.dbg"));
    for (int i = 0; i < m_addCount; ++i) {
        const std::string path = m_dir->File("add" + std::to_string(i) + ".mp3");
        const std::string tone = "sine=frequency=" + std::to_string(300 + 10 * i) + ":duration=5";
        if (!MakeMedia(path, {"-f", "lavfi", "-i", tone})) {
            std::fprintf(stderr, "cannot make %s with ffmpeg\n", path.c_str());
            return false;
        }
        m_addFiles.Add(wxString::FromUTF8(path));
    }
    for (int i = 0; i < m_batchCount; ++i) {
        const std::string path = m_dir->File("batch" + std::to_string(i) + ".wav");
        const std::string tone = "sine=frequency=440:duration=" + std::to_string(m_batchSeconds);
        if (!MakeMedia(path, {"-f", "lavfi", "-i", tone, "-ac", "2"})) {
            std::fprintf(stderr, "cannot make %s with ffmpeg\n", path.c_str());
            return false;
        }
        m_batchFiles.Add(wxString::FromUTF8(path));
    }

    AppPaths paths;
    paths.appFolder = BinFolder();
    paths.helpFolder = BinFolder() + "help/";
    paths.settingsFile = m_dir->File("option.ini");
    paths.traceFile = m_dir->File("qel.dbg");
    paths.scriptFile = m_dir->File("qel.avs");
    WriteFile(paths.settingsFile,
              "[Options]\nDIR=" + m_dir->File("out/") + "\nAutoOpen=0\nAutoShutDown=0\n");
    m_dlg = new BenchDlg(paths, m_actions);
    m_dlg->Show();
    CallAfter([this] { AddBenchmark(); });
    return true;
}

void BenchApp::AddBenchmark() {
    const Clock::time_point start = Clock::now();
    m_dlg->AddFiles(m_addFiles);
    const double elapsed = MillisecondsSince(start);
    wxCommandEvent clear(wxEVT_BUTTON, ResourceIds::IDC_CLEAR);
    std::printf("adding %d audio files through the window: %.0f ms (%.1f ms a file; target "
                "under 1000 ms)%s\n",
                m_addCount, elapsed, elapsed / m_addCount, m_dlg->boxes ? " BOX SHOWN" : "");
    std::fflush(stdout);
    if (m_dlg->boxes != 0) {
        m_result = 1;
    }
    m_dlg->FindWindow(ResourceIds::IDC_CLEAR)->GetEventHandler()->ProcessEvent(clear);

    // The same files probed by an engine alone: the part of the add path that is the engine's.
    TraceFileOutlet trace;
    SystemLogOutlet eventLog;
    CEncoderCntl engine({trace, eventLog});
    EncoderSetup setup{};
    setup.bScriptEnabled = 1;
    setup.pfnProgress = [](int, void*) {};
    std::snprintf(setup.szAppDir, sizeof setup.szAppDir, "%s", BinFolder().c_str());
    engine.bCreate(&setup);
    const Clock::time_point probeStart = Clock::now();
    int probed = 0;
    for (const wxString& file : m_addFiles) {
        ConvertRequest request{};
        probed += engine.bGetMediaFileContent(file.utf8_str(), &request) == 1 ? 1 : 0;
    }
    if (probed != m_addCount) {
        std::printf("  the engine alone probed %d of %d files\n", probed, m_addCount);
    }
    const double probing = MillisecondsSince(probeStart);
    std::printf("  of which the engine's probe alone: %.0f ms (%.1f ms a file); the window's own "
                "part: %.0f ms\n",
                probing, probing / m_addCount, elapsed - probing);
    std::fflush(stdout);
    m_dlg->AddFiles(m_batchFiles);
    CallAfter([this] { StartBatch(); });
}

void BenchApp::StartBatch() {
    m_timer.SetOwner(this);
    Bind(wxEVT_TIMER, &BenchApp::OnTick, this);
    m_batchStart = m_lastTick = Clock::now();
    m_timer.Start(10);
    wxCommandEvent encode(wxEVT_BUTTON, ResourceIds::IDC_ENCODE);
    m_dlg->FindWindow(ResourceIds::IDC_ENCODE)->GetEventHandler()->ProcessEvent(encode);
}

void BenchApp::OnTick(wxTimerEvent&) {
    const Clock::time_point now = Clock::now();
    m_longestGap =
        std::max(m_longestGap, std::chrono::duration<double, std::milli>(now - m_lastTick).count());
    m_lastTick = now;
    ++m_ticks;
    if (m_dlg->IsWorkerRunning()) {
        return;
    }
    m_timer.Stop();
    const double elapsed = MillisecondsSince(m_batchStart);
    const bool finished = m_dlg->lastBox == "Encoding Finish!";
    std::printf("UI thread during a batch of %d files of %d s: longest gap between 10 ms timer "
                "ticks %.1f ms over %d ticks in %.1f s (target at most 50 ms)%s\n",
                m_batchCount, m_batchSeconds, m_longestGap, m_ticks, elapsed / 1000.0,
                finished ? "" : " BATCH FAILED");
    if (!finished) {
        m_result = 1;
    }
    m_dlg->Destroy();
}

int BenchApp::OnExit() {
    CloseTrace();
    m_dir.reset();
    return m_result;
}

} // namespace

wxIMPLEMENT_APP(BenchApp);
