#include "app/startup.h"

#include <QApplication>

#include "numeric/checked.h"
#include "u_frmInfo.h"
#include "u_frmMain.h"
#include "ui/guard.h"
#include "ui/regional.h"

namespace korvane {

int RunKorvane(int argc, char** argv) {
  QApplication application(argc, argv);
  InitArithmeticEnvironment();
  LoadNumberFormat();
  {
    TfrmMain main_window;  // runs FormCreate: start values and the first results
    TfrmInfo info_window;  // hidden until Info is pressed
    if (!IsEnding()) {
      main_window.show();
      QApplication::exec();
    }
  }
  return 0;
}

}  // namespace korvane
