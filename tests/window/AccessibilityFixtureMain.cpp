// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// Shows the real main window with the files named on the command line, a progress caption and
// position, and waits to be read through the accessibility bus. Prints "ready" when it is.

#include "AppPaths.h"
#include "CCaptionProgressCtrl.h"
#include "CConverterDlg.h"
#include "CompletionActions.h"
#include "ResourceIds.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include <cstdio>
#include <memory>

namespace {

/// Nothing is converted here: the actions are never asked for.
class NoActions : public CompletionActions {
public:
    bool ShutdownComputer() override { return false; }
    bool OpenFolder(const std::string&) override { return false; }
};

class FixtureApp : public wxApp {
public:
    bool OnInit() override {
        const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
        const std::string folder = exe.GetPathWithSep().utf8_string();
        m_dialog = new CConverterDlg(AppPaths::For(folder, false), m_actions);
        wxArrayString files;
        for (int i = 1; i < argc; ++i) {
            files.Add(argv[i]);
        }
        m_dialog->AddFiles(files);
        if (auto* progress = dynamic_cast<CCaptionProgressCtrl*>(
                m_dialog->FindWindow(ResourceIds::IDC_PROGRESS))) {
            progress->SetRange(0, 100);
            progress->SetPos(40);
            progress->SetLabel("Encoding...");
        }
        m_dialog->Show();
        CallAfter([] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
        return true;
    }

private:
    NoActions m_actions;
    CConverterDlg* m_dialog = nullptr;
};

} // namespace

wxIMPLEMENT_APP_CONSOLE(FixtureApp);
