// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The program's entry: answers --help and --version on the terminal, refuses plainly to start
// without a display, then runs the application.
#include "CConverterApp.h"
#include "ChildProcess.h"
#include "QelVersion.h"

#include <wx/init.h>

#include <cstdio>
#include <cstring>
#include <string>

wxIMPLEMENT_APP_NO_MAIN(CConverterApp);

namespace {

// Answers --help and --version on the terminal, without a display. Returns true when it did. Every
// other argument is a file to add (a file of one of these names is given as ./--help).
bool AnsweredInformationOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("qel-audio-converter %s (Qel Audio Converter)\n", QEL_VERSION);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "Usage: qel-audio-converter [FILE...]\n"
                "Converts audio and video files to MP3, WMA, AAC or M4A, one after another, in a\n"
                "window. The FILEs are added to the window's list as if chosen with Add.\n"
                "\n"
                "  -h, --help     show this help and end\n"
                "      --version  show the version and end\n"
                "\n"
                "Settings: ~/.config/qel-audio-converter/option.ini; trace of the encoder runs:\n"
                "~/.local/state/qel-audio-converter/qel.dbg (beside the program instead when its\n"
                "folder can be written, as in a build).\n");
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (AnsweredInformationOption(argc, argv)) {
        return 0;
    }
    // Checked before the toolkit starts, which would otherwise fail with its own messages.
    std::string missing;
    if (!CConverterApp::HasDisplay(missing)) {
        std::fprintf(stderr, "Qel Audio Converter needs a graphical display (%s).\n",
                     missing.c_str());
        return 1;
    }
    // The engine writes the quit key to encoders that may have just exited.
    IgnoreBrokenPipes();
    const int result = wxEntry(argc, argv);
    return result < 0 ? 1 : result;
}
