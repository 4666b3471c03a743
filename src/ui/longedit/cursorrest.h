// Text cursors that blink only while the user is at work.
//
// Qt's line edits and text edits blink for as long as they have the focus:
// about six wake-ups a second for as long as the window is open. Once
// installed, the rest stops every text cursor's blinking after a few seconds
// without a key, a click or a focus change anywhere in the application,
// with the cursor shown, and starts it again at the next one. It works
// through the application's cursor flash time, which Qt's line edits and
// text edits follow at once: 0 while resting, the user's setting otherwise.
#pragma once

namespace korvane {

// Blinking stops this long after the last key, click or focus change; WCAG
// 2.2.2 asks for at most 5 s.
inline constexpr int kCursorRestMs = 5000;

// Installs the rest on the application, once; later calls do nothing. Every
// TLongLineEdit calls it when it is made, so a window with a field has it;
// a program may call it right after making its QApplication.
void RestCursorsWhenIdle();

// Whether the cursors rest now: no text control blinks.
bool CursorsResting();

// The rest delay, for tests that do not want to wait 5 s.
void SetCursorRestDelay(int ms);

}  // namespace korvane
