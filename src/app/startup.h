// The start-up sequence and the run of the event loop.
#pragma once

namespace korvane {

// Runs Korvane: sets the arithmetic environment and the number format,
// creates both windows, shows the main window and dispatches events until
// the program is told to end. Returns the exit status, always 0.
int RunKorvane(int argc, char** argv);

}  // namespace korvane
