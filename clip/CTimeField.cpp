// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CTimeField.h"

CTimeField::CTimeField(wxWindow* parent, wxWindowID id, const wxDateTime& time, const wxPoint& pos,
                       const wxSize& size)
    : wxTextCtrl(parent, id, wxEmptyString, pos, size, wxTE_READONLY | wxTE_RIGHT) {
    SetTime(time);
}

void CTimeField::SetTime(const wxDateTime& time) {
    m_time = time;
    // ChangeValue, unlike SetValue, raises no text event, and the stored m_time, not the shown
    // text, is what GetTime returns.
    ChangeValue(time.Format("%H:%M:%S"));
}
