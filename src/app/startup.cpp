#include "app/startup.h"

#include <QApplication>

#include "numeric/checked.h"
#include "u_frmInfo.h"
#include "u_frmMain.h"
#include "ui/controls/regional.h"
#include "ui/dialogs/guard.h"
#include "ui/platform/placement.h"
#include "ui/platform/scaling.h"
#include "ui/platform/waylandwindows.h"

namespace korvane {

int RunKorvane(int argc, char** argv) {
  DeclareResolutionAware();
  QApplication application(argc, argv);
  // The Wayland app id and the name that desktops match the installed menu
  // entry by.
  QGuiApplication::setDesktopFileName("org.korvane.Korvane");
  KeepFixedSizesOnWayland();
  InitArithmeticEnvironment();
  LoadNumberFormat();
  {
    TfrmMain main_window;  // runs FormCreate: start values and the first results
    // Its native window, still hidden; the window manager works out its
    // frame while the info window is built.
    AskForFrameEarly(main_window);
    TfrmInfo info_window;  // hidden until Info is pressed
    if (!IsEnding()) {
      main_window.show();
      QApplication::exec();
    }
  }
  return EndOnWayland(0);
}

}  // namespace korvane
