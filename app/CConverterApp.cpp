// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CConverterApp.h"

#include "AppPaths.h"
#include "CConverterDlg.h"
#include "TraceLog.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kAppName = "Qel Audio Converter";

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

bool CConverterApp::HasDisplay(std::string& missing) {
    if (EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY")) {
        return true;
    }
    missing = "DISPLAY or WAYLAND_DISPLAY is not set";
    return false;
}

bool CConverterApp::Initialize(int& argc, wxChar** argv) {
    // The toolkit's own complaint about a display it cannot open would come with a trace of
    // its internals; the one line below says it instead.
    bool initialised = false;
    {
        wxLogNull quiet;
        initialised = wxApp::Initialize(argc, argv);
    }
    if (!initialised) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "%s cannot open the graphical display %s%s%s.\n", kAppName,
                     display ? "\"" : "", display ? display : "named by WAYLAND_DISPLAY",
                     display ? "\"" : "");
    }
    return initialised;
}

bool CConverterApp::OnInit() {
    // No wxApp::OnInit: the command line holds file names only, and no option is parsed.
    SetAppName("qel-audio-converter");
    SetAppDisplayName(kAppName);
    wxInitAllImageHandlers();

    const AppPaths paths = AppPaths::ForThisProgram();
    m_locale.Init(paths.appFolder);

    // Files named on the command line are added as if they had been chosen with Add.
    wxArrayString arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.Add(argv[i]);
    }
    wxArrayString missing;
    const wxArrayString files = CommandLineFiles(arguments, missing);
    for (const wxString& name : missing) {
        std::fprintf(stderr, "%s: no such file: %s\n", kAppName,
                     static_cast<const char*>(name.utf8_str()));
    }
    // One window for one settings file: a window that runs takes this start's files, and this
    // start ends before it touches the trace.
    m_channel =
        std::make_unique<CInstanceChannel>(paths.settingsFile, CInstanceChannel::RuntimeFolder());
    if (m_channel->Start(files) == CInstanceChannel::Role::HandedOver) {
        m_bHandedOver = true;
        return true;
    }

    m_skin.Init(kAppName);
    m_skin.LoadSkinFile(paths.appFolder + CSkinLayer::kSkinFileName);
    m_skin.SkinWindows("Dialog");
    // Every start begins an empty trace.
    OpenTraceAt(paths.traceFile);

    m_dialog = new CConverterDlg(paths, m_completionActions);
    SetTopWindow(m_dialog);
    // The program lives as long as its main window, whatever other window (help) is open.
    m_dialog->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == m_dialog) {
            m_dialog = nullptr;
            ExitMainLoop();
        }
    });
    m_dialog->Show();

    if (!files.empty()) {
        m_dialog->AddFiles(files);
    }
    m_channel->SetFilesHandler(
        [this](const wxArrayString& handed) { return TakeHandedOverFiles(m_dialog, handed); });
    return true;
}

bool CConverterApp::TakeHandedOverFiles(CConverterDlg* dialog, const wxArrayString& files) {
    if (!dialog) {
        return true; // the window is ending: nothing takes them any more
    }
    // Add is refused during a batch, and a box or dialog of the window holds it disabled;
    // the files wait for the window to be free.
    if (dialog->IsEncoding() || dialog->IsWorkerRunning() || !dialog->IsEnabled()) {
        return false;
    }
    dialog->Iconize(false);
    dialog->Raise();
    if (!files.empty()) {
        dialog->AddFiles(files);
    }
    return true;
}

int CConverterApp::OnRun() {
    // A start that handed its files over has nothing to run.
    return m_bHandedOver ? 0 : wxApp::OnRun();
}

wxArrayString CConverterApp::CommandLineFiles(const wxArrayString& arguments,
                                              wxArrayString& missing) {
    wxArrayString files;
    for (const wxString& argument : arguments) {
        wxFileName file(argument);
        file.MakeAbsolute();
        if (file.FileExists()) {
            files.Add(file.GetFullPath());
        } else {
            missing.Add(argument);
        }
    }
    return files;
}

int CConverterApp::OnExit() {
    m_channel.reset();
    m_skin.Release();
    CloseTrace();
    return wxApp::OnExit();
}
