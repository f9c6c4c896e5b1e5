// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// The window's texts in the user's language. Texts of the window-free code (the batch driver
// and its host calls) arrive in English, whole or filled in from a pattern, and are translated
// where the window shows them; the controls' captions are translated once they are created.

#include <wx/string.h>

#include <string>

class wxWindow;

/// An English text of the program in the user's language: a text of the catalogue as it is, or
/// one filled in from a pattern of the catalogue ("%s not exist!") with its values kept. A text
/// the catalogue does not know, and the empty text, stay as they are.
wxString TranslatedText(const std::string& english);
wxString TranslatedText(const wxString& english);

/// Translates the captions of a window's controls, its own and those of every control in it:
/// buttons, labels, check boxes, tab captions and the file list's column headers. The items of
/// drop-down lists are left alone: the channel list is sorted, and its index is its meaning.
void TranslateWindowTexts(wxWindow& window);
