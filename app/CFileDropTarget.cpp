// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "CFileDropTarget.h"

bool CFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& paths) {
    return m_receiver && m_receiver(paths);
}
