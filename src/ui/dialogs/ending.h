// Whether the program is on its way out. One owner for the flag: the guard,
// the dialogs and the controls all ask here.
#pragma once

namespace korvane {

// True once the user has chosen Abort: no handler runs any more, no dialog
// shows, and every event loop is on its way out.
bool IsEnding();

// Ends the program: marks it as ending and asks every event loop to exit
// with status 0.
void EndProgram();

// Tests only: forget an earlier EndProgram.
void ResetEndingForTesting();

}  // namespace korvane
