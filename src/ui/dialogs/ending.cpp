/*
 * Holds the process-wide ending flag, which EndProgram sets before asking the event loops to exit.
 */
#include "ui/dialogs/ending.h"

#include <QCoreApplication>

namespace korvane {
namespace {
bool g_ending = false;
}

bool IsEnding() { return g_ending; }

void EndProgram() {
  g_ending = true;
  QCoreApplication::exit(0);
}

void ResetEndingForTesting() { g_ending = false; }

}  // namespace korvane
