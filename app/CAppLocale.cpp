// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CAppLocale.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <clocale>

CAppLocale::CAppLocale() = default;

CAppLocale::~CAppLocale() = default;

std::vector<std::string> CAppLocale::CatalogFolders(const std::string& appFolder) {
    std::vector<std::string> folders;
    folders.push_back(appFolder + "locale");
    wxFileName installed(wxString::FromUTF8(appFolder + "../../share/locale/"));
    installed.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    folders.push_back(installed.GetPath().utf8_string());
    return folders;
}

bool CAppLocale::Init(const std::string& appFolder) {
    for (const std::string& folder : CatalogFolders(appFolder)) {
        wxLocale::AddCatalogLookupPathPrefix(wxString::FromUTF8(folder));
    }
    m_locale = std::make_unique<wxLocale>();
    bool set = false;
    {
        // A locale the machine lacks is no error worth a box: the window stays in English.
        wxLogNull quiet;
        set = m_locale->Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
        m_bCatalogLoaded = m_locale->AddCatalog(kCatalogName);
    }
    // Numbers are written for machines: the encoder's command line ("-ab 128.00k"), the
    // settings file and the probe's figures read the decimal point whatever the language.
    std::setlocale(LC_NUMERIC, "C");
    return set;
}
