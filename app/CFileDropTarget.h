// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <wx/dnd.h>

#include <functional>

/// Takes files dropped on a window and hands their paths to a receiver, which answers whether
/// it took them.
class CFileDropTarget : public wxFileDropTarget {
public:
    using Receiver = std::function<bool(const wxArrayString& paths)>;

    explicit CFileDropTarget(Receiver receiver) : m_receiver(std::move(receiver)) {}

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& paths) override;

private:
    Receiver m_receiver;
};
