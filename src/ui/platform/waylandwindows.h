// Fixed-size windows under Wayland. Where the compositor draws title bars
// (it offers zxdg_decoration_manager_v1: KWin, Sway, labwc...), the windows
// use them and tell it their fixed size as minimum and maximum, so that it
// offers no maximise and no resize (KWin's bar offers minimise on every
// window, also on those that close only). Elsewhere (mutter, weston) Qt's
// own client-side decoration would draw minimise, maximise and close on
// every window, whatever its flags, so the windows draw a title bar of their
// own with only the buttons they have elsewhere. Either way:
//  - a maximised or full-screen configure (a compositor's own shortcut) is
//    obeyed for the one frame the protocol asks, and the window then goes
//    back to its fixed size;
//  - a window closes, and at the end every window is hidden, only once the
//    compositor has presented its last frame (Qt 6.4 tears down a window
//    with a frame in flight unsafely).
// Elsewhere these do nothing. Wayland lets no client place its windows: the
// compositor does, and the centring of the other platforms has no effect.
#pragma once

#include <QFlags>

class QWidget;

namespace korvane {

// Call once after the application object exists.
void KeepFixedSizesOnWayland();

// The program's last step, the windows gone and the application object
// still there: on Wayland it ends the process with this status at once,
// without Qt's teardown of its connection, in which Qt 6.4 can hang (its
// reading threads wait on each other) or abort; the compositor frees what
// the program had when the connection closes. Elsewhere returns the status.
int EndOnWayland(int status);

enum class TitleButton { kMinimise = 0x1, kClose = 0x2 };
Q_DECLARE_FLAGS(TitleButtons, TitleButton)

// Where the compositor draws no title bars: replaces the platform's
// decoration of a top-level window by a title bar of its own with these
// buttons. The window grows by the bar, its contents
// (laid out, or placed by hand) move down by it, so the client area keeps its
// size. Call before the window is shown, after its fixed size is set.
void UseOwnTitleBarOnWayland(QWidget& window, TitleButtons buttons);

}  // namespace korvane

Q_DECLARE_OPERATORS_FOR_FLAGS(korvane::TitleButtons)
