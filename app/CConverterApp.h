// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include "CAppLocale.h"
#include "CInstanceChannel.h"
#include "CSkinLayer.h"
#include "DesktopCompletionActions.h"

#include <wx/app.h>

#include <memory>
#include <string>

class CConverterDlg;

/// The application: prepares the process (language, trace file, skin layer), shows the main
/// window with the files named on the command line added, and ends when the window ends. A start
/// while a window runs hands its files to that window and ends instead.
class CConverterApp : public wxApp {
public:
    /// Whether this process can reach a graphical display; `missing` says what is not there.
    static bool HasDisplay(std::string& missing);
    /// The files named by the arguments, as absolute paths, in their order. Add only offers
    /// files that exist, so an argument that names none is left out and kept in `missing`.
    static wxArrayString CommandLineFiles(const wxArrayString& arguments, wxArrayString& missing);

    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    /// Files a later start handed over, added to `dialog` as with Add and the window brought
    /// up; false (try later) while a batch runs or a box or dialog of the window is open.
    static bool TakeHandedOverFiles(CConverterDlg* dialog, const wxArrayString& files);

private:
    CAppLocale m_locale;
    std::unique_ptr<CInstanceChannel> m_channel;
    bool m_bHandedOver = false;
    CSkinLayer m_skin;
    DesktopCompletionActions m_completionActions;
    CConverterDlg* m_dialog = nullptr;
};
