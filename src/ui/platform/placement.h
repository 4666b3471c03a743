// Where windows open: each is placed by its outer rectangle, the window
// manager's frame included, every time it is shown.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

class QShowEvent;
class QWidget;

namespace korvane {

// Centres a top-level window's outer rectangle on area. When bounds is valid
// the outer rectangle is then moved inside it as far as it fits (its top
// left corner stays inside, so the title bar is never off the screen). It
// then lies wholly on the monitors, or is moved onto one (OntoMonitors).
// Call it at the end of the window's showEvent. A spontaneous show (a window
// restored from the task bar) keeps its place. Otherwise the window is placed
// with the frame it will have: asked of the window manager before the window
// is mapped where the platform allows (X11), else the frame of a window
// already shown; if the window manager then frames it differently, it is
// placed once more as soon as that is known.
// On X11 a fixed-size window also goes back to its size and place at once
// when the window manager maximises it or makes it full screen (some do,
// whatever its size hints say), and a window without a minimise button is
// announced so that the window manager offers it close alone.
void CentreOnShow(QWidget& window, const QShowEvent& event, const QRect& area,
                  const QRect& bounds = {});

// Where the client area lies when the outer rectangle of a window with this
// client size and frame is centred on area and kept inside bounds (when
// valid). The offset from the area's top left is half the difference of
// the sizes, in whole pixels (the quotient of integer division). With
// monitors listed, the outer rectangle is then kept on them (OntoMonitors).
QPoint CentredClientPosition(const QRect& area, const QSize& client, const QMargins& frame,
                             const QRect& bounds = {}, const QList<QRect>& monitors = {});

// Where an outer rectangle goes on a desktop of several monitors, whose
// spanned rectangle may have holes: where it is when it lies wholly on the
// monitors (across several, too); otherwise moved by as little as possible
// onto the monitor nearest its centre (of equally near ones the first
// listed). One larger than that monitor keeps its top left corner, and so
// its title bar, on it. With no monitor listed it stays where it is.
QRect OntoMonitors(const QRect& outer, const QList<QRect>& monitors);

// A shown window's outer rectangle as the window manager frames it now. On
// X11 its frame extents are read afresh: Qt's own frame margins can be
// stale for a while after the window manager framed or moved it, and a
// window centred on a rectangle from them opens off by half the title bar.
// Elsewhere frameGeometry().
QRect OuterGeometry(const QWidget& window);

// From now on, whenever the monitors change (one added, removed or changed
// in size), every shown window that then does not lie wholly on the
// monitors is moved onto the nearest one (OntoMonitors), so that it and the
// dialogs that open over it can be seen. Once per program, after the
// application object exists.
void KeepWindowsOnMonitors();

// Creates the window's native window now, still hidden, and asks the window
// manager for its frame, so that the answer is in when the window is first
// shown: the time it takes is spent while the program builds on. Nothing
// where the platform has no such request.
void AskForFrameEarly(QWidget& window);

}  // namespace korvane
