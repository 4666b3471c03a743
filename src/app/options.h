// The two options that every program answers, asked before anything else
// is done: no display, no Qt, nothing of the window.
#pragma once

#include <optional>
#include <string>

namespace korvane {

// Answers "--help" (or "-h") and "--version" on standard output when the
// command line holds one, the first one given, and returns the exit
// status: 0, or 1 when the answer could not be written (a full disk, a
// closed pipe), which it says on standard error. Returns nothing for any
// other command line, which Qt then reads as ever (-platform, -style,
// -reverse...); a value of one of Qt's options, as in "-qwindowtitle
// --help", is no option of ours.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv);

// The name the program's own messages start with: argv[0] without its
// folder (and on Windows without ".exe"); "korvane" when there is none.
std::string ProgramName(int argc, const char* const* argv);

}  // namespace korvane
