#include "app/startup.h"

#include <QApplication>

#include "app/guard.h"
#include "app/regional.h"
#include "numeric/checked.h"
#include "u_frmInfo.h"
#include "u_frmMain.h"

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
