/*
 * Runs the shared GUI test start once per program and per test, then fails any test that leaves a
 * report or a visible window behind.
 */
#include "guitest.h"

#include "numeric/checked.h"

namespace korvane::testing {

void GuiTestCase::initTestCase() {
  BeginGuiTestProgram();
  InitArithmeticEnvironment();
}

void GuiTestCase::init() {
  BeginGuiTest();
  SetUpTest();
}

void GuiTestCase::cleanup() {
  QString left = TearDownTest();
  // TearDownTest's own report takes precedence; the common check runs only when it returns
  // nothing.
  if (left.isEmpty()) left = LeftBehind();
  QVERIFY2(left.isEmpty(), qPrintable(left));
}

}  // namespace korvane::testing
