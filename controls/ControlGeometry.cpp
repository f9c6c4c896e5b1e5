// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#include "ControlGeometry.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstring>

namespace ControlGeometry {

// Not clamped: a position outside the range gives a value below 0 or above 1, and an empty or
// inverted range returns 0 instead of dividing by zero.
double ProgressFraction(int pos, int lower, int upper) {
    if (lower >= upper) {
        return 0.0;
    }
    return static_cast<double>(pos - lower) / static_cast<double>(upper - lower);
}

// Integer arithmetic gives the exact truncation of extent * (pos - lower) / (upper - lower);
// the same product in floating point truncates 29 of 100 to 28.
static int TruncatedShare(long long extent, int pos, int lower, int upper) {
    if (lower >= upper) {
        return 0;
    }
    // Widening before subtracting keeps the span and the product from overflowing int.
    const long long span = static_cast<long long>(upper) - lower;
    // Division truncates toward zero, so a position below lower gives a negative share.
    return static_cast<int>(extent * (static_cast<long long>(pos) - lower) / span);
}

int ProgressFilled(int extent, int pos, int lower, int upper) {
    return TruncatedShare(extent, pos, lower, upper);
}

ProgressParts SplitProgress(const wxRect& client, int pos, int lower, int upper, bool vertical) {
    ProgressParts parts;
    if (vertical) {
        // Clamping keeps both rectangles non-negative for positions outside the range. Example:
        // client (0, 0, 20, 80) at 66 of 0..100 fills 5280 / 100 = 52, so done = (0, 28, 20, 52)
        // and rest = (0, 0, 20, 28).
        const int filled =
            std::clamp(ProgressFilled(client.height, pos, lower, upper), 0, client.height);
        const int y = client.y + client.height - filled;
        parts.done = wxRect(client.x, y, client.width, filled);
        parts.rest = wxRect(client.x, client.y, client.width, y - client.y);
    } else {
        const int filled =
            std::clamp(ProgressFilled(client.width, pos, lower, upper), 0, client.width);
        parts.done = wxRect(client.x, client.y, filled, client.height);
        parts.rest = wxRect(client.x + filled, client.y, client.width - filled, client.height);
    }
    return parts;
}

wxString ProgressCaption(const wxString& text, int pos, int lower, int upper) {
    // Stored text wins. Otherwise 2 of 0..3 gives 200 / 3 = 66, shown as "66%".
    if (!text.empty()) {
        return text;
    }
    return wxString::Format("%d%%", TruncatedShare(100, pos, lower, upper));
}

int CopyTextToBuffer(const wxString& text, char* buffer, int size) {
    // A null buffer or a size of zero or less writes nothing and returns 0.
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    const wxScopedCharBuffer utf8 = text.utf8_str();
    int count = std::min(static_cast<int>(utf8.length()), size - 1);
    // Never leave half of a multi-byte character at the end of the buffer.
    while (count > 0 && (static_cast<unsigned char>(utf8.data()[count]) & 0xC0) == 0x80) {
        --count;
    }
    std::memcpy(buffer, utf8.data(), static_cast<size_t>(count));
    buffer[count] = '\0';
    return count;
}

// x sums the widths of the columns to the left, so column must index widths. Rows above topRow get
// a y above headerHeight.
wxRect CellRect(const std::vector<int>& widths, int headerHeight, int rowHeight, int topRow,
                int row, int column) {
    int x = 0;
    for (int i = 0; i < column; ++i) {
        x += widths[static_cast<size_t>(i)];
    }
    return wxRect(x, headerHeight + (row - topRow) * rowHeight, widths[static_cast<size_t>(column)],
                  rowHeight);
}

wxRect RowRect(const std::vector<int>& widths, int headerHeight, int rowHeight, int topRow,
               int row) {
    int total = 0;
    for (int w : widths) {
        total += w;
    }
    return wxRect(0, headerHeight + (row - topRow) * rowHeight, total, rowHeight);
}

int ColumnAt(const std::vector<int>& widths, int x) {
    int left = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        // Spans are half-open, so an x on a boundary belongs to the right column, a zero-width
        // column is never hit, and an x outside all spans returns -1.
        if (x >= left && x < left + widths[i]) {
            return static_cast<int>(i);
        }
        left += widths[i];
    }
    return -1;
}

wxRect CheckBoxSquare(const wxRect& cell, bool hasText) {
    // Example: cell (0, 0, 40, 17) without text gives side 16 and left 20 - 8 - 1 = 11.
    const int side = cell.height - 1;
    const int left = hasText ? cell.x + 9 : cell.x + cell.width / 2 - side / 2 - 1;
    return wxRect(left, cell.y, side, side);
}

std::array<wxPoint, 7> TickStrokes(int x, int y) {
    // The strokes step down one pixel per column to the lowest at x + 5, then back up to x + 3.
    return {wxPoint(x + 9, y + 3), wxPoint(x + 8, y + 4), wxPoint(x + 7, y + 5),
            wxPoint(x + 6, y + 6), wxPoint(x + 5, y + 7), wxPoint(x + 4, y + 6),
            wxPoint(x + 3, y + 5)};
}

CellColours ApplySelectionColours(const CellColours& cell, bool selected, bool fullRowSelect,
                                  int column, bool focused, bool showSelAlways,
                                  const SelectionPalette& palette) {
    // Without full-row select only column 0 shows the selection.
    if (!selected || !(fullRowSelect || column == 0)) {
        return cell;
    }
    if (focused) {
        return {palette.highlightText, palette.highlight};
    }
    // When unfocused, the selection shows in button-face colours only with showSelAlways;
    // otherwise the cell looks unselected.
    if (showSelAlways) {
        return {palette.windowText, palette.buttonFace};
    }
    return cell;
}

int HeaderStateFor(int currentImage, int checkedRows, int rowCount) {
    if (currentImage == 0) {
        return 0;
    }
    // Zero rows count as all ticked and give 2.
    return checkedRows == rowCount ? 2 : 1;
}

wxRect HeaderItemRect(const std::vector<int>& widths, const std::vector<int>& order, int position,
                      int height) {
    // order maps a display position to an item index. Example: widths {50, 80, 30}, order {2, 0,
    // 1} and position 2 give x = 30 + 50 = 80 and width 80.
    int x = 0;
    for (int p = 0; p < position; ++p) {
        x += widths[static_cast<size_t>(order[static_cast<size_t>(p)])];
    }
    return wxRect(x, 0, widths[static_cast<size_t>(order[static_cast<size_t>(position)])], height);
}

wxRect HeaderImageRect(const wxRect& content, int imageWidth, int imageHeight) {
    const int top = content.y;
    const int bottom = content.y + content.height;
    // Integer halves centre the image vertically, and the width is clipped to the content. Content
    // y 2, height 16 and image height 16 give y = 20 / 2 - 8 = 2.
    return wxRect(content.x, (top + bottom) / 2 - imageHeight / 2,
                  std::min(content.width, imageWidth), imageHeight);
}

wxString OpenErrorText(int result) {
    wxString reason;
    switch (result) {
    case 0:
        reason = _("The operating system is out\nof memory or resources.");
        break;
    case 2:
        reason = _("The specified file was not found.");
        break;
    case 3:
        reason = _("The specified path was not found.");
        break;
    case 5:
        reason = _("The operating system denied\naccess to the specified file.");
        break;
    case 8:
        reason = _("There was not enough memory to complete the operation.");
        break;
    case 11:
        reason = _("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
        break;
    case 26:
        reason = _("A sharing violation occurred. ");
        break;
    case 27:
        reason = _("The filename association is\nincomplete or invalid.");
        break;
    case 28:
        reason = _("The DDE transaction could not\nbe completed because the request timed out.");
        break;
    case 29:
        reason = _("The DDE transaction failed.");
        break;
    case 30:
        reason = _("The DDE transaction could not\nbe completed because other DDE "
                   "transactions\nwere being processed.");
        break;
    case 31:
        reason = _("There is no application associated\nwith the given filename extension.");
        break;
    case 32:
        reason = _("The specified dynamic-link library was not found.");
        break;
    default:
        reason = wxString::Format(_("Unknown Error (%d) occurred."), result);
        break;
    }
    // Every reason follows the same heading and a blank line.
    return _("Unable to open hyperlink:\n\n") + reason;
}

} // namespace ControlGeometry
