// Where windows open: each is placed by its outer rectangle, the window
// manager's frame included, every time it is shown.
#pragma once

#include <QMargins>
#include <QRect>

class QShowEvent;
class QWidget;

namespace korvane {

// Centres a top-level window's outer rectangle on area. When bounds is valid
// the outer rectangle is then moved inside it as far as it fits (its top
// left corner stays inside, so the title bar is never off the screen).
// Call it at the end of the window's showEvent. A spontaneous show (a window
// restored from the task bar) keeps its place. Otherwise the window is placed
// with the frame it will have: asked of the window manager before the window
// is mapped where the platform allows (X11), else the frame of a window
// already shown; if the window manager then frames it differently, it is
// placed once more as soon as that is known.
void CentreOnShow(QWidget& window, const QShowEvent& event, const QRect& area,
                  const QRect& bounds = {});

// Where the client area lies when the outer rectangle of a window with this
// client size and frame is centred on area and kept inside bounds (when
// valid). The offset from the area's top left is half the difference of
// the sizes, in whole pixels (the quotient of integer division).
QPoint CentredClientPosition(const QRect& area, const QSize& client, const QMargins& frame,
                             const QRect& bounds = {});

// Creates the window's native window now, still hidden, and asks the window
// manager for its frame, so that the answer is in when the window is first
// shown: the time it takes is spent while the program builds on. Nothing
// where the platform has no such request.
void AskForFrameEarly(QWidget& window);

}  // namespace korvane
