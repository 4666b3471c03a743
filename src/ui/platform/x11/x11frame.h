// What the placement asks of X11 window managers: the frame request, a
// window's state as the window manager has set it, and the type that gets a
// window close alone; the only code that speaks xcb is behind it.
#pragma once

#include <QMargins>

namespace korvane {

// X11 only: asks the window manager for the frame extents that it will give
// a created window that is not mapped yet (_NET_REQUEST_FRAME_EXTENTS);
// false on other platforms and where the window manager does not take the
// request (or did not answer it before). Then waits at most timeout_ms for
// the answer, in device pixels.
bool SendX11FrameRequest(unsigned long window_id);
bool AwaitX11FrameExtents(unsigned long window_id, QMargins& extents, int timeout_ms);

// X11 only: the frame extents the window manager has set on the window,
// read afresh, in device pixels; false where there are none.
bool ReadX11FrameExtents(unsigned long window_id, QMargins& extents);

// X11 only: whether the window manager has the window maximised (either
// way) or full screen now, read afresh (Qt learns of it a little later).
bool X11InBigState(unsigned long window_id);

// X11 only: asks the window manager to take the window out of full screen
// and out of both maximised states, as a pager would, whatever Qt believes
// the window's state to be.
void RequestX11NormalState(unsigned long window_id);

// X11 only: announces a window without a minimise button so that the window
// manager offers close alone (and neither minimise nor maximise) where the
// size hints and Motif hints alone do not get it there. Call before the
// window is mapped.
void OfferOnlyCloseOnX11(unsigned long window_id);

}  // namespace korvane
