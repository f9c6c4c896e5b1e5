#pragma once

#include "CSkinLayer.h"
#include "DesktopCompletionActions.h"

#include <wx/app.h>

#include <string>

class CConverterDlg;

/// The application: prepares the process (trace file, skin layer), shows the main window with
/// the files named on the command line added, and ends when the window ends.
class CConverterApp : public wxApp {
public:
    /// Whether this process can reach a graphical display; `missing` says what is not there.
    static bool HasDisplay(std::string& missing);
    /// The files named by the arguments, as absolute paths, in their order. Add only offers
    /// files that exist, so an argument that names none is left out and kept in `missing`.
    static wxArrayString CommandLineFiles(const wxArrayString& arguments, wxArrayString& missing);

    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnExit() override;

private:
    CSkinLayer m_skin;
    DesktopCompletionActions m_completionActions;
    CConverterDlg* m_dialog = nullptr;
};
