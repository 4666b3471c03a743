// The frame request of the X11 window managers, for the placement; the only
// code that speaks xcb is behind it.
#pragma once

#include <QMargins>

namespace korvane {

// X11 only: asks the window manager for the frame extents that it will give
// a created window that is not mapped yet (_NET_REQUEST_FRAME_EXTENTS);
// false on other platforms and where the window manager does not take the
// request. Then waits at most timeout_ms for the answer, in device pixels.
bool SendX11FrameRequest(unsigned long window_id);
bool AwaitX11FrameExtents(unsigned long window_id, QMargins& extents, int timeout_ms);

}  // namespace korvane
