// How the error dialog and the notice box show their text, whatever its
// length.
//
// QMessageBox lays its whole text out in one label, wrapped at about 500
// pixels, and sizes itself to it: a message of 10,000 digits makes a box
// taller than the screen, its buttons off it, and one of 1 MB takes
// seconds and half a gigabyte to show. ShowMessageReadably leaves the exact
// text in the box's own label, so that QMessageBox::text() and the box's
// Ctrl+C copy stay exact, but hides that label: a hidden widget takes no
// room in the layout, and the box sizes itself cheaply. In its place stand
//   - a label with the message's first lines, each cut to the box's width
//     (a long user text elided in its middle), so the first line and the
//     lines that explain the buttons are always in view, and
//   - for a long message, below it, a read-only scrollable view of the whole
//     message in display lines of 1,000 characters, which lays out only the
//     lines in view.
// The program's messages quote the user's text at their start ("\"<text>\"
// is an invalid float"): the text between the opening double quote and the
// body's last one. It is shown between Unicode isolates (U+2068 ... U+2069),
// its control characters as spaces, so that right-to-left or override
// characters in it cannot reorder the rest of the line. All of this is
// display only.
#pragma once

class QMessageBox;

namespace korvane {

// Call once the box's icon and text are set (setIcon() builds the box's
// layout anew).
void ShowMessageReadably(QMessageBox& box);

}  // namespace korvane
