// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright 2026 Qel Audio Converter developers
#pragma once

#include <string>

/// The full path of the running program's own executable, or an empty text when it is unknown.
std::string GetExecutablePath();

/// The platform's path separator.
constexpr char kPathSeparator = '/';
