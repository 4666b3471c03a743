// Helpers of the tests that build Korvane's two windows.
#pragma once

#include <QString>
#include <QTest>

#include "guitest.h"
#include "u_frmInfo.h"
#include "u_frmMain.h"

namespace korvane::testing {

// Both windows, made anew (their constructors set frmMain and frmInfo).
inline void CreateWindows() {
  delete frmInfo;
  delete frmMain;
  new TfrmMain;
  new TfrmInfo;
}

// Shows the main window and waits until it is on the screen.
inline bool ShowMainWindow() {
  frmMain->show();
  return QTest::qWaitForWindowExposed(frmMain);
}

// Destroys both windows and undoes what a test may have overridden. Returns
// what is left behind (a window reference still set, a top-level window
// still visible), or an empty string.
inline QString DestroyWindows() {
  delete frmInfo;
  delete frmMain;
  if (frmMain != nullptr || frmInfo != nullptr) return "a window reference is still set";
  return LeftBehind();
}

// The fixture of the window test programs: each test starts with both
// windows made anew, and ends with both destroyed and nothing left behind.
class WindowTestCase : public GuiTestCase {
 protected:
  void SetUpTest() override { CreateWindows(); }
  QString TearDownTest() override { return DestroyWindows(); }
};

}  // namespace korvane::testing
