// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

struct ConvertRequest;
struct TargetInfo;

// The encoder's command line, one text in a fixed order with fixed spacing:
// executable, token, input, audio options, volume, start, length, codec, "-y", output.

/// The clip length in whole seconds from two "hh:mm:ss" texts; a number that cannot be read
/// counts as 0, and a negative result is passed on unchanged.
int ClipLengthSeconds(const char* startTime, const char* endTime);

/// The seconds a "hh:mm:ss" text names, read as ClipLengthSeconds reads it; 0 for an empty text.
long long TimeTextSeconds(const char* text);

/// Whole seconds (cut) as "hh:mm:ss", the way the list shows times.
std::string ClockText(double seconds);

/// The whole conversion command line for `request`, reading `inputPath`, for `target`.
std::string BuildConvertCommandLine(const ConvertRequest& request, const std::string& appDir,
                                    const std::string& inputPath, const TargetInfo& target);

/// The information command line: executable, token, "-info" and the quoted path.
std::string BuildInfoCommandLine(const std::string& appDir, const std::string& path);

/// Appends `extension` to the text in `buffer` (1024 bytes are used), keeping it terminated within
/// them: nothing is appended when no terminator lies within them, and an extension that does not
/// fit is cut.
void AppendExtension(char* buffer, const char* extension);

/// The part of a command line that may be logged: from the first "-i" after the access token to
/// the end; empty when there is none.
std::string LoggableCommandTail(const std::string& commandLine);
