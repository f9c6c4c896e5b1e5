// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/dialog.h>

class CLinkLabel;

/// The About box (template 100): the icon, the version, a line about the program and the two
/// web links of the home page and the support page.
class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* parent);

    static constexpr const char* kHomePageAddress = "https://qel-audio.example.org/";
    static constexpr const char* kSupportAddress = "https://qel-audio.example.org/support";

    CLinkLabel* HomePageLink() const { return m_homePage; }
    CLinkLabel* SupportLink() const { return m_support; }

private:
    void OnInitDialog();

    CLinkLabel* m_homePage = nullptr;
    CLinkLabel* m_support = nullptr;
};
