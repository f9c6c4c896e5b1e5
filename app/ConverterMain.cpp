// The program's entry: refuses plainly to start without a display, then runs the application.
#include "CConverterApp.h"

#include <wx/init.h>

#include <cstdio>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CConverterApp);

int main(int argc, char** argv) {
    // Checked before the toolkit starts, which would otherwise fail with its own messages.
    std::string missing;
    if (!CConverterApp::HasDisplay(missing)) {
        std::fprintf(stderr, "Qel Audio Converter needs a graphical display (%s).\n",
                     missing.c_str());
        return 1;
    }
    const int result = wxEntry(argc, argv);
    return result < 0 ? 1 : result;
}
