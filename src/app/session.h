// The start of Qt's platform, watched: without a window system that it can
// start on, Qt ends the program with an abort and a hint to reinstall it,
// which helps nobody.
#pragma once

#include <optional>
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

// What is wrong with the user's zoom, QT_SCALE_FACTOR, as one line, or
// nothing when it is unset or a number above 0 and at most kMaxScaleFactor.
// Asked before Qt reads it: Qt takes any number, and at 0 it opens no
// window and never ends, below 0 it crashes, and at 100 it makes a window
// of 32767 pixels a side that never answers.
inline constexpr double kMaxScaleFactor = 8.0;
std::optional<std::string> WhyScaleFactorIsWrong();

}  // namespace korvane
