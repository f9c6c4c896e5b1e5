#pragma once

#include <string>

/// The file filter of the Add dialog, in the "description|patterns|...||" form, blanks included.
extern const char kAddFileFilter[];

/// The same filter as the toolkit's file dialog reads it on this platform: the descriptions as
/// written, each pattern without the blanks around it (a pattern " *.mov" would match no file)
/// and no empty pair for the closing "||".
std::string ToolkitWildcard(const std::string& filter);
