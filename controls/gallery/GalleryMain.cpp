// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
// The controls gallery: shows every custom control with sample content.
//   qel-controls-gallery [--screenshot FILE.png]
// With --screenshot the gallery saves a picture of its window after it has painted and quits.

#include "CGalleryFrame.h"

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/image.h>

/// Application object of the controls gallery.
class CGalleryApp : public wxApp {
public:
    void OnInitCmdLine(wxCmdLineParser& parser) override {
        wxApp::OnInitCmdLine(parser);
        parser.AddOption("", "screenshot",
                         "save a picture of the window to this PNG file and quit");
    }
    bool OnCmdLineParsed(wxCmdLineParser& parser) override {
        parser.Found("screenshot", &m_strScreenshot);
        return wxApp::OnCmdLineParsed(parser);
    }
    bool OnInit() override {
        if (!wxApp::OnInit()) {
            return false;
        }
        wxImage::AddHandler(new wxPNGHandler);
        auto* frame = new CGalleryFrame(m_strScreenshot);
        frame->Show();
        return true;
    }

private:
    wxString m_strScreenshot;
};

wxIMPLEMENT_APP(CGalleryApp);
