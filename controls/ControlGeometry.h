// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// Geometry and text rules of the custom controls, kept free of windows so that painting,
// hit-testing and the tests share one definition. Rectangles follow wxRect: x, y, width, height.

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <array>
#include <vector>

namespace ControlGeometry {

// ---- captioned progress bar ----

/// The filled and the remaining part of a progress bar's client rectangle.
struct ProgressParts {
    wxRect done;
    wxRect rest;
};

/// Fraction of the range covered by the position; 0 for an empty range.
double ProgressFraction(int pos, int lower, int upper);

/// Filled extent in pixels: trunc(extent * fraction), never rounded.
int ProgressFilled(int extent, int pos, int lower, int upper);

/// Splits the client rectangle; a vertical bar fills from the bottom.
ProgressParts SplitProgress(const wxRect& client, int pos, int lower, int upper, bool vertical);

/// The caption shown across the bar: the stored text, or the truncated percentage "%d%%".
wxString ProgressCaption(const wxString& text, int pos, int lower, int upper);

/// Copies text into a fixed buffer the way a window-text read does: at most size - 1 bytes
/// plus the terminating zero, never splitting a UTF-8 sequence; returns the bytes copied.
int CopyTextToBuffer(const wxString& text, char* buffer, int size);

// ---- file list ----

/// Rectangle of one cell: columns side by side from x = 0, rows below the header.
wxRect CellRect(const std::vector<int>& widths, int headerHeight, int rowHeight, int topRow,
                int row, int column);

/// Bounds of a whole row over the total width of the columns.
wxRect RowRect(const std::vector<int>& widths, int headerHeight, int rowHeight, int topRow,
               int row);

/// Column whose horizontal span holds x, or -1.
int ColumnAt(const std::vector<int>& widths, int x);

/// The check box square inside a cell: 9 pixels from the left edge when the cell has text,
/// centred when it has none; its side is the cell height minus one.
wxRect CheckBoxSquare(const wxRect& cell, bool hasText);

/// Top pixels of the seven three-pixel strokes of the tick, relative to the box's left x
/// (after its one-pixel shift) and top y.
std::array<wxPoint, 7> TickStrokes(int x, int y);

/// Height of every tick stroke in pixels.
constexpr int kTickStrokeHeight = 3;

/// Colours of a cell after the selection rules.
struct CellColours {
    wxColour text;
    wxColour back;
};

/// System colours the selection rules read.
struct SelectionPalette {
    wxColour windowText;
    wxColour highlight;
    wxColour highlightText;
    wxColour buttonFace;
};

CellColours ApplySelectionColours(const CellColours& cell, bool selected, bool fullRowSelect,
                                  int column, bool focused, bool showSelAlways,
                                  const SelectionPalette& palette);

/// New header image of a column after its check boxes changed: 2 when every row is ticked,
/// else 1; a column without header box (image 0) keeps 0.
int HeaderStateFor(int currentImage, int checkedRows, int rowCount);

// ---- header ----

/// Rectangle of the header item shown at a display position.
wxRect HeaderItemRect(const std::vector<int>& widths, const std::vector<int>& order, int position,
                      int height);

/// Where the header draws an item's image inside the item rectangle shrunk by the spacing.
wxRect HeaderImageRect(const wxRect& content, int imageWidth, int imageHeight);

// ---- hyperlink ----

/// The text of the hyperlink's error box for a shell-style result code.
wxString OpenErrorText(int result);

} // namespace ControlGeometry
