#pragma once

#include <string>

/// The folder of the program's executable, ending in the path separator. "option.ini",
/// "qel.dbg", "qel.avs" and "acm.exe" live there.
std::string GetAppFolder();
