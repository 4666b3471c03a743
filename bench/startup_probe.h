// Start-up probe for the start-up comparison: at the first pass of the event
// loop it prints "ready <peak resident KiB>" and ends the program. Linked only
// into the benchmark builds of the programs.
#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "procstatus.h"

namespace korvane::bench {

// Runs as the application object is constructed; the zero timer fires at the
// first pass of the first event loop, after the window has been shown.
inline void ArmStartupProbe() {
  QTimer::singleShot(0, [] {
    std::printf("ready %ld\n", support::PeakResidentKiB());
    std::fflush(stdout);
    QCoreApplication::exit(0);
  });
}

}  // namespace korvane::bench
