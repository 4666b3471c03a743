/*
 * Reads the command line for help or version without touching Qt, writes the answer, and reports
 * whether the write succeeded. Request walks the arguments in order and stops at the first one it
 * recognises. It steps over the value of any Qt option that takes one, so a window title reading
 * --help is not mistaken for a request. ProgramName strips the folder from argv[0] for the usage
 * line and the error messages.
 */
#include "app/options.h"

#include <cctype>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "korvane_version.h"

namespace korvane {
namespace {

// Qt's options that take the next argument as their value (QGuiApplication
// and QApplication, X11 included). Qt also reads them with two dashes.
constexpr std::array<std::string_view, 16> kQtOptionsWithValue = {
    "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",  "-qmljsdebugger",
    "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-display", "-geometry",
    "-style",           "-stylesheet",         "-session",       "-name",    "-title",
    "-visual"};

enum class TRequest { kNone, kHelp, kVersion };

// Example: for "korvane -qwindowtitle --help", i=1 matches -qwindowtitle, ++i skips --help, and
// the result is kNone.
TRequest Request(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
    if (arg == "--help" || arg == "-h") return TRequest::kHelp;
    if (arg == "--version") return TRequest::kVersion;
    std::string_view qt = arg;
    // Qt also takes two dashes, so --display is compared as -display.
    if (qt.substr(0, 2) == "--") qt.remove_prefix(1);
    for (std::string_view option : kQtOptionsWithValue) {
      if (qt == option) {
        // If the option is the last argument, stepping past argc just ends the loop.
        ++i;  // its value
        break;
      }
    }
  }
  return TRequest::kNone;
}

std::string HelpText(const std::string& program) {
  return "Usage: " + program +
         " [OPTION]...\n"
         "Wire antenna calculator for radio amateurs: one window that works out the\n"
         "length of a half-wave dipole, the diameter of a wire from its AWG gauge, and\n"
         "how far from the driven wire to place a parasitic element or an extra\n"
         "resonator.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "\n"
         "Qt's own options apply as well, such as -platform NAME, -display NAME,\n"
         "-style NAME and -reverse. The window needs a graphical session (X11 or\n"
         "Wayland). More in the manual page: man korvane\n";
}

}  // namespace

std::string ProgramName(int argc, const char* const* argv) {
  std::string name = argc > 0 && argv[0] != nullptr ? argv[0] : "korvane";
#ifdef _WIN32
  // With no separator, find_last_of gives npos and npos + 1 wraps to 0, so nothing is erased.
  name.erase(0, name.find_last_of("/\\") + 1);
  // The comparison ignores case, so KORVANE.EXE becomes KORVANE; a four-character name such as
  // .exe is left whole.
  if (name.size() > 4) {
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".exe") name.resize(name.size() - 4);
  }
#else
  name.erase(0, name.find_last_of('/') + 1);
#endif
  // A path ending in a separator leaves an empty name, which falls back too.
  return name.empty() ? "korvane" : name;
}

std::optional<int> AnswerCommandLine(int argc, const char* const* argv) {
  const TRequest request = Request(argc, argv);
  if (request == TRequest::kNone) return std::nullopt;
  const std::string program = ProgramName(argc, argv);
  const std::string text = request == TRequest::kHelp
                               ? HelpText(program)
                               : std::string("korvane ") + KORVANE_VERSION + "\n";
  // errno is cleared so that a failure which sets none is reported without a reason, not with a
  // stale one.
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // fflush runs in every case, so output that fails only when flushed, such as into a closed pipe,
  // still counts as a failure.
  if (std::fflush(stdout) != 0 || !written) {
    const int error = errno;
    std::fprintf(stderr, "%s: the %s could not be written%s%s\n", program.c_str(),
                 request == TRequest::kHelp ? "help" : "version", error != 0 ? ": " : "",
                 error != 0 ? std::strerror(error) : "");
    return 1;
  }
  return 0;
}

}  // namespace korvane
