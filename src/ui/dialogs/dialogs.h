// The error dialog and the notice box. Both are modal over every window of
// the application, carry the application title, and give the active window
// and the keyboard focus back when they close.
#pragma once

#include <string>

class QWidget;

namespace korvane {

// The window that owns both message boxes (the application's main window).
// It is held weakly: once it is destroyed the boxes have no owner.
void SetDialogOwner(QWidget* owner);

// The body of the error dialog: the message with a full stop added when it
// has none, an empty line, and the two lines that explain the buttons.
std::string ErrorDialogText(const std::string& message);

// Shows the error dialog. OK, Enter, Escape and the close box return; Abort
// ends the program (EndProgram) before returning.
void ReportError(const std::string& message) noexcept;

// Shows a plain message with one OK button, and returns when it is closed.
void ShowNotice(const std::string& text);

}  // namespace korvane
