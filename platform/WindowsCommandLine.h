// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>
#include <vector>

// The encoder command line is built as one text, the way the program has always passed it to the
// system. These two functions are the bridge to an argument vector: quoting a single argument so
// that it survives the split unchanged, and splitting a whole line with the usual Windows rules
// (double quotes group, backslashes are literal unless they precede a double quote).

/// Encloses `text` in double quotes so that SplitCommandLine gives it back exactly. For text
/// without double quotes and without trailing backslashes the result is just quote, text, quote.
std::string QuoteArgument(const std::string& text);

/// Splits a command line into arguments by the Windows command-line rules.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
