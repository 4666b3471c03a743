#include "app/startup.h"

#include <QApplication>
#include <cstdio>
#include <string>

#include "app/options.h"
#include "app/session.h"
#include "app/translations.h"
#include "numeric/checked.h"
#include "u_frmInfo.h"
#include "u_frmMain.h"
#include "ui/controls/regional.h"
#include "ui/dialogs/guard.h"
#include "ui/platform/placement.h"
#include "ui/platform/platform.h"
#include "ui/platform/scaling.h"

namespace korvane {

int RunKorvane(int argc, char** argv) {
  const std::string name = ProgramName(argc, argv);
  if (const auto why = WhyScaleFactorIsWrong()) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), why->c_str());
    return 1;
  }
  if (const auto why = WhyNoWindowCanOpen(argc, argv)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), why->c_str());
    return 1;
  }
  DeclareResolutionAware();
  TPlatformStartWatch watch(name, RequestedPlatform(argc, argv));
  QApplication application(argc, argv);
  watch.Started();
  LoadQtTranslations();
  // The Wayland app id and the name that desktops match the installed menu
  // entry by.
  QGuiApplication::setDesktopFileName("org.korvane.Korvane");
  InstallPlatformSupport();
  InitArithmeticEnvironment();
  LoadNumberFormat();
  {
    TfrmMain main_window;  // runs FormCreate: start values and the first results
    // Its native window, still hidden; the window manager works out its
    // frame while the info window is built.
    AskForFrameEarly(main_window);
    // Hidden until Info is pressed; owned by the main window as the window
    // system sees it (transient for it, its Wayland parent), so that it
    // opens over it and never behind it.
    TfrmInfo info_window(&main_window);
    if (!IsEnding()) {
      main_window.show();
      QApplication::exec();
    }
  }
  return EndProcess(0);
}

}  // namespace korvane
