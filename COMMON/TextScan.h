// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

// Small, overflow-safe stand-ins for the scanf conversions the engine reads the encoder's
// output with. They accept what "%d" accepts and clamp instead of overflowing.

/// Skips blanks (space, tab, CR, LF, VT, FF) at `p`.
const char* SkipSpaces(const char* p);

/// Skips one blank-separated word ("%*s"); null when there is none.
const char* SkipWord(const char* p);

/// Reads an integer as "%d" does (leading blanks, optional sign, at least one digit); the value
/// is clamped to the int range. Returns the position after it, or null when nothing was read.
const char* ScanInt(const char* p, int* value);

/// Matches a literal: blanks in `literal` match any run of blanks (also none) in the text; every
/// other character must match exactly. Returns the position after it, or null.
const char* MatchLiteral(const char* p, const char* literal);
