// The start-up sequence and the run of the event loop.
#pragma once

namespace korvane {

// Runs Korvane: sets the arithmetic environment and the number format,
// creates both windows, shows the main window and dispatches events until
// the program is told to end. Returns the exit status: 0, or 1 when no
// window can open (no graphical session, or its display does not answer),
// which it says in one line on standard error before the GUI starts.
int RunKorvane(int argc, char** argv);

}  // namespace korvane
