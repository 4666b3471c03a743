// Whether the program can open a window at all, asked before the GUI
// library starts: without a graphical session, Qt ends the program with an
// abort and a hint to reinstall it, which helps nobody.
#pragma once

#include <optional>
#include <string>

namespace korvane {

// Why no window can open, as one line for the user (what is missing, or
// which display could not be opened), or nothing when one can. The
// platform is the one Qt will take: "-platform NAME" on the command line,
// else QT_QPA_PLATFORM, else Qt's default, which tries Wayland and then
// X11; a list (a;b) falls back in turn. X11 is asked for its display
// (DISPLAY, or "-display NAME") with a connection that is closed at once,
// Wayland for a listening socket (WAYLAND_DISPLAY, by default wayland-0,
// in XDG_RUNTIME_DIR unless it is a path). A platform that needs no
// display (offscreen, minimal, vnc...) anywhere in the list: nothing is
// asked.
std::optional<std::string> WhyNoWindowCanOpen(int argc, const char* const* argv);

// Watches the start of Qt's platform, from construction to Started(), for
// what the check above cannot see (a display that answers but a platform
// plugin that will not start on it, a platform name Qt does not know).
// Qt's messages meanwhile are held back; if Qt gives up, which it does
// with a fatal message and an abort, the user gets one line instead,
// "<program>: no window can open: ...", and the program exits with status
// 1. Started() hands the held messages on as they came and stops watching.
class TPlatformStartWatch {
 public:
  // program: the name the line starts with; request: the platform asked
  // for (empty: Qt's default).
  TPlatformStartWatch(std::string program, std::string request);
  ~TPlatformStartWatch();
  TPlatformStartWatch(const TPlatformStartWatch&) = delete;
  TPlatformStartWatch& operator=(const TPlatformStartWatch&) = delete;

  void Started();

 private:
  bool watching_ = true;
};

// The platform asked for: "-platform NAME", else QT_QPA_PLATFORM; empty
// for Qt's default.
std::string RequestedPlatform(int argc, const char* const* argv);

}  // namespace korvane
