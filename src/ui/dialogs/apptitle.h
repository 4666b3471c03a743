// The application title that both message boxes carry: the running
// executable's file name without its directory and its last extension.
#pragma once

#include <string>
#include <string_view>

namespace korvane {

// The file name begins after the last backslash, slash or colon; the title
// stops before its last "." (the whole name when it has none).
std::string ApplicationTitleFromPath(std::string_view path);

// The title of this process, from the path of its executable.
std::string ApplicationTitle();

}  // namespace korvane
