// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <memory>
#include <string>
#include <vector>

class wxLocale;

/// The user's language for the window: the locale of the environment for texts, dates and the
/// toolkit's own dialogs, with numbers kept in the C locale (they go into option.ini and the
/// encoder's command line), and the program's message catalogue.
class CAppLocale {
public:
    /// The name of the program's catalogue (<prefix>/<lang>/LC_MESSAGES/<name>.mo).
    static constexpr const char* kCatalogName = "qel-audio-converter";

    CAppLocale();
    ~CAppLocale();
    CAppLocale(const CAppLocale&) = delete;
    CAppLocale& operator=(const CAppLocale&) = delete;

    /// Takes the language of the environment and loads the catalogue from beside the program
    /// (a build: <appFolder>locale) or from the installed tree (<prefix>/share/locale, the
    /// application folder being <prefix>/lib/qel-audio-converter/). False when the
    /// environment's locale is not available here: the program then stays in English.
    bool Init(const std::string& appFolder);
    /// Whether a catalogue of the program was found for the language.
    bool CatalogLoaded() const { return m_bCatalogLoaded; }

    /// The folders searched for catalogues, in their order.
    static std::vector<std::string> CatalogFolders(const std::string& appFolder);

private:
    std::unique_ptr<wxLocale> m_locale;
    bool m_bCatalogLoaded = false;
};
