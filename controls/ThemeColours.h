// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// Colour rules for dark desktop themes, kept free of windows so that the controls and the tests
// share one definition. Contrast follows the WCAG formulas: relative luminance of sRGB colours
// and the ratio (L1 + 0.05) / (L2 + 0.05) of the lighter to the darker one.

#include <wx/colour.h>

#include <vector>

namespace ThemeColours {

/// The contrast every text and mark of the controls keeps against its background in a dark
/// theme.
constexpr double kMinContrast = 4.5;

/// Relative luminance of an opaque colour, 0 (black) to 1 (white).
double RelativeLuminance(const wxColour& colour);

/// Contrast ratio of two colours, 1 (equal) to 21 (black and white); symmetric.
double ContrastRatio(const wxColour& a, const wxColour& b);

/// True when a background is dark: white text stands out from it more than black does.
bool IsDark(const wxColour& background);

/// The first candidate with at least kMinContrast against the background; when none has it,
/// black or white, whichever contrasts more (always at least 4.58:1). Invalid candidates are
/// skipped.
wxColour Readable(const wxColour& background, const std::vector<wxColour>& candidates);

/// The colour a control draws a text or mark in: on a light background the control's own
/// colour, as designed; on a dark one the control's colour only when it is readable there,
/// else the first readable of the theme's candidates (see Readable).
wxColour ForBackground(const wxColour& own, const wxColour& background,
                       const std::vector<wxColour>& themeCandidates);

} // namespace ThemeColours
