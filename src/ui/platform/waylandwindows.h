// Fixed-size windows under Wayland. Qt's own client-side decoration draws
// minimise, maximise and close on every window, whatever its flags, and a
// maximised state must be obeyed exactly (xdg-shell): Qt clamps the size a
// compositor configures to the window's fixed size, and the compositor ends
// the program with a protocol error at its next frame. So on Wayland:
//  - the windows draw a title bar of their own with only the buttons they
//    have elsewhere (no maximise anywhere);
//  - a maximised or full-screen configure (a compositor's own shortcut) is
//    obeyed for the one frame the protocol asks, and the window then goes
//    back to its fixed size.
// Elsewhere these do nothing. Wayland lets no client place its windows: the
// compositor does, and the centring of the other platforms has no effect.
#pragma once

#include <QFlags>

class QWidget;

namespace korvane {

// Call once after the application object exists.
void KeepFixedSizesOnWayland();

enum class TitleButton { kMinimise = 0x1, kClose = 0x2 };
Q_DECLARE_FLAGS(TitleButtons, TitleButton)

// Replaces the platform's decoration of a top-level window by a title bar
// of its own with these buttons. The window grows by the bar, its contents
// (laid out, or placed by hand) move down by it, so the client area keeps its
// size. Call before the window is shown, after its fixed size is set.
void UseOwnTitleBarOnWayland(QWidget& window, TitleButtons buttons);

}  // namespace korvane

Q_DECLARE_OPERATORS_FOR_FLAGS(korvane::TitleButtons)
