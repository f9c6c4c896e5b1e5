// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// What a screen reader learns about a window: its name and role, and for the self-painted
// controls their content (a list's rows and cells, a bar's value and caption). The toolkit has
// no accessibility layer of its own here, so on GTK this talks to ATK on the native widgets;
// elsewhere the calls do nothing.

#include <wx/string.h>
#include <wx/window.h>

#include <functional>

namespace Accessible {

/// Roles this program gives; standard widgets keep the toolkit's own unless told otherwise.
enum class Role { Table, ProgressBar, Slider, Label, Link, Filler, Redundant };

/// The content of a table, read when a screen reader asks (on the UI thread).
struct TableSource {
    std::function<int()> rows;
    std::function<int()> columns;
    std::function<wxString(int column)> heading;
    std::function<wxString(int row, int column)> cell;
    /// -1 no check box, 0 unticked, 1 ticked.
    std::function<int(int row, int column)> check;
    /// The selected row or -1.
    std::function<int()> selected;
};

/// A value within a range, with the text shown for it.
struct ValueSource {
    std::function<double()> value;
    std::function<double()> minimum;
    std::function<double()> maximum;
    std::function<wxString()> text;
};

/// Exposes a self-painted window's rows and cells as a table (a child of the window).
void ExposeTable(wxWindow& window, TableSource source);
/// Exposes a self-painted window's value and its text (a child of the window) in a role.
void ExposeValue(wxWindow& window, Role role, ValueSource source);
/// Tells a listening screen reader that an exposed value or table changed.
void NotifyChanged(wxWindow& window);

/// Names a window, and what it exposes, for a screen reader.
void SetName(wxWindow& window, const wxString& name);
void SetRole(wxWindow& window, Role role);
/// Marks a window that only arranges others (a panel, a dialog's client area) so that a screen
/// reader passes over it.
void SetLayoutOnly(wxWindow& window);
/// Ties a control to the text label that names it (both directions).
void SetLabelledBy(wxWindow& control, wxWindow& label);

/// The name a screen reader is told for a window (empty when it has none).
wxString GetName(wxWindow& window);

} // namespace Accessible
