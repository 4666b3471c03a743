// The start of Qt's platform, watched: without a window system that it can
// start on, Qt ends the program with an abort and a hint to reinstall it,
// which helps nobody.
#pragma once

#include <string>

namespace korvane {

// Watches the start of Qt's platform, from construction to Started(), for
// what WhyNoWindowCanOpen (ui/platform/platform.h) cannot see (a display that answers but a
// platform plugin that will not start on it, a platform name Qt does not know). Qt's messages
// meanwhile are held back; if Qt gives up, which it does with a fatal message and an abort, the
// user gets one line instead,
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

}  // namespace korvane
