#pragma once

#include <string>

/// The full path of the running program's own executable, or an empty text when it is unknown.
std::string GetExecutablePath();

/// The platform's path separator.
constexpr char kPathSeparator = '/';
