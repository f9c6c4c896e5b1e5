// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "WindowTexts.h"

#include "CXHeaderCtrl.h"
#include "TargetCodes.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <iterator>
#include <vector>

namespace {

// The texts that the window-free code fills in before the window shows them. Each placeholder
// stands for a value copied unchanged into the translation, in the same order.
const char* const kPatterns[] = {
    wxTRANSLATE("Encoding %ld percent complete.."),
    wxTRANSLATE("%s not exist!"),
    wxTRANSLATE("Convert fail! Please send the trace file \"%s\" to %s as the help page "
                "\"Reporting a problem\" explains.\nReason: %s"),
    wxTRANSLATE("Convert fail! Please send the trace file \"%s\" to %s as the help page "
                "\"Reporting a problem\" explains."),
    wxTRANSLATE("Convert fail! Please send the trace file \"%s\" to %s"),
    wxTRANSLATE("Vol:%d%%"),
};

// The whole texts of the window-free code that reach the window.
[[maybe_unused]] const char* const kBatchTexts[] = {
    wxTRANSLATE("Encoding..."),
    wxTRANSLATE("Complete"),
    wxTRANSLATE("Ready"),
    wxTRANSLATE("Failed"),
    wxTRANSLATE("Error"),
    wxTRANSLATE("Sorry,this program encounter a error,Please restart it again!"),
    wxTRANSLATE("Encoding Finish!"),
};

// The target tabs' captions, marked for the catalogue; the table of the targets holds them.
constexpr const char* kTabCaptions[] = {
    wxTRANSLATE("To MP3"),
    wxTRANSLATE("To WMA"),
    wxTRANSLATE("To AAC"),
    wxTRANSLATE("To M4A"),
};

constexpr bool SameText(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr bool MarksMatchTheTargets() {
    if (std::size(kTabCaptions) != std::size(kOfferedTargets)) {
        return false;
    }
    for (size_t i = 0; i < std::size(kTabCaptions); ++i) {
        if (!SameText(kTabCaptions[i], kOfferedTargets[i].szCaption)) {
            return false;
        }
    }
    return true;
}

static_assert(MarksMatchTheTargets(),
              "a target's tab caption changed: mark the new one for the catalogue here");

bool IsPlaceholder(const wxString& pattern, size_t at, size_t& length) {
    for (const char* placeholder : {"%ld", "%s", "%d"}) {
        const wxString text(placeholder);
        if (pattern.compare(at, text.length(), text) == 0) {
            length = text.length();
            return true;
        }
    }
    return false;
}

// A pattern cut into its fixed pieces, one more than its placeholders; "%%" becomes "%".
std::vector<wxString> Pieces(const wxString& pattern) {
    std::vector<wxString> pieces(1);
    for (size_t i = 0; i < pattern.length();) {
        size_t length = 0;
        if (pattern[i] == '%' && i + 1 < pattern.length() && pattern[i + 1] == '%') {
            pieces.back() += '%';
            i += 2;
        } else if (pattern[i] == '%' && IsPlaceholder(pattern, i, length)) {
            pieces.emplace_back();
            i += length;
        } else {
            pieces.back() += pattern[i];
            ++i;
        }
    }
    return pieces;
}

// The values of a text written from a pattern, or false when the text does not fit it. The
// pieces are found from the end: the values that come first (a path) are the ones that may hold
// what the pieces hold, the later ones (an address) are the program's own.
bool Match(const wxString& text, const std::vector<wxString>& pieces,
           std::vector<wxString>& values) {
    const wxString& first = pieces.front();
    const wxString& last = pieces.back();
    if (pieces.size() < 2 || text.length() < first.length() + last.length() ||
        !text.StartsWith(first) || !text.EndsWith(last)) {
        return false;
    }
    const wxString middle =
        text.Mid(first.length(), text.length() - first.length() - last.length());
    values.assign(pieces.size() - 1, wxString());
    size_t end = middle.length();
    for (size_t i = pieces.size() - 2; i > 0; --i) {
        const size_t at = end < pieces[i].length()
                              ? wxString::npos
                              : middle.rfind(pieces[i], end - pieces[i].length());
        if (at == wxString::npos) {
            return false;
        }
        values[i] = middle.Mid(at + pieces[i].length(), end - at - pieces[i].length());
        end = at;
    }
    values[0] = middle.Mid(0, end);
    return true;
}

wxString Fill(const wxString& pattern, const std::vector<wxString>& values) {
    const std::vector<wxString> pieces = Pieces(pattern);
    if (pieces.size() != values.size() + 1) {
        return wxString();
    }
    wxString text = pieces.front();
    for (size_t i = 0; i < values.size(); ++i) {
        text += values[i];
        text += pieces[i + 1];
    }
    return text;
}

void TranslateLabel(wxWindow& control) {
    const wxString label = control.GetLabel();
    const wxString translated = TranslatedText(label);
    if (translated != label) {
        control.SetLabel(translated);
    }
}

} // namespace

wxString TranslatedText(const wxString& english) {
    if (english.empty()) {
        return english;
    }
    const wxString whole = wxGetTranslation(english);
    if (whole != english) {
        return whole;
    }
    std::vector<wxString> values;
    for (const char* pattern : kPatterns) {
        const wxString source(pattern);
        if (Match(english, Pieces(source), values)) {
            const wxString translated = wxGetTranslation(source);
            const wxString filled = Fill(translated, values);
            return filled.empty() ? english : filled;
        }
    }
    return english;
}

wxString TranslatedText(const std::string& english) {
    return TranslatedText(wxString::FromUTF8(english));
}

void TranslateWindowTexts(wxWindow& window) {
    for (wxWindow* child : window.GetChildren()) {
        if (auto* header = dynamic_cast<CXHeaderCtrl*>(child)) {
            for (int i = 0; i < header->GetItemCount(); ++i) {
                header->SetItemText(i, TranslatedText(header->GetItemText(i)));
            }
        } else if (auto* book = dynamic_cast<wxBookCtrlBase*>(child)) {
            for (size_t i = 0; i < book->GetPageCount(); ++i) {
                book->SetPageText(i, TranslatedText(book->GetPageText(i)));
            }
        } else if (dynamic_cast<wxButton*>(child) || dynamic_cast<wxStaticText*>(child) ||
                   dynamic_cast<wxCheckBox*>(child)) {
            TranslateLabel(*child);
        }
        TranslateWindowTexts(*child);
    }
}
