// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/datetime.h>
#include <wx/textctrl.h>

/// Shows a time of day as hh:mm:ss. It only shows what it is given: it is read-only, and what
/// it holds is never read back from its text.
class CTimeField : public wxTextCtrl {
public:
    CTimeField(wxWindow* parent, wxWindowID id, const wxDateTime& time, const wxPoint& pos,
               const wxSize& size);

    void SetTime(const wxDateTime& time);
    const wxDateTime& GetTime() const { return m_time; }

private:
    wxDateTime m_time;
};
