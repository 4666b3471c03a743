// What the windows, the dialogs and the start-up ask of the window system
// the program runs on. This is the one door to it: behind it, an X11, a
// Wayland and a Windows implementation (platform/x11/, platform/wayland/,
// platform/windows/), each built only where it applies, and chosen at run
// time by the platform Qt runs on. Where none applies (offscreen, a
// platform this build has no code for) every call does the neutral thing.
// Placement and scaling (placement.h, scaling.h) ask the same
// implementations for what they need of the window manager.
#pragma once

#include <QFlags>
#include <QtGlobal>
#include <optional>
#include <string>

#include "numeric/numbertext.h"

class QWidget;

namespace korvane {

// Before the application object exists.
//
// Why no window can open, as one line for the user (what is missing, or
// which display could not be opened), or nothing when one can. The
// platform is the one Qt will take: "-platform NAME" on the command line,
// else QT_QPA_PLATFORM, else Qt's default for this system; a list (a;b)
// falls back in turn. Under X11 the display (DISPLAY, or "-display NAME")
// is asked with a connection that is closed at once, under Wayland a
// listening socket (WAYLAND_DISPLAY, by default wayland-0, in
// XDG_RUNTIME_DIR unless it is a path). A platform that needs no display
// (offscreen, minimal, vnc, windows...) anywhere in the list: nothing is
// asked.
std::optional<std::string> WhyNoWindowCanOpen(int argc, const char* const* argv);

// The platform asked for: "-platform NAME", else QT_QPA_PLATFORM; empty for
// Qt's default.
std::string RequestedPlatform(int argc, const char* const* argv);

// Once the application object exists, before the first window: what the
// platform needs of the whole application (Wayland: the keeper of the fixed
// sizes; Windows: the watch for a change of the regional settings, which
// reaches the windows as QEvent::LocaleChange).
void InstallPlatformSupport();

// The buttons of a top-level window's title bar, no others: no maximise,
// whatever the platform would add. Call once, before the window is shown
// and after its fixed size is set (a title bar of the window's own, where
// the platform draws none, grows the window by its height).
enum class TitleButton { kMinimise = 0x1, kClose = 0x2 };
Q_DECLARE_FLAGS(TitleButtons, TitleButton)
void SetTitleButtons(QWidget& window, TitleButtons buttons);

// Gives a top-level window that is being shown the keyboard once it is on
// screen, where the window system would leave it inactive: Windows shows a
// tool window without activating it, so the keys would still go to the
// window below. Elsewhere the window manager activates a new window itself,
// and this does nothing. Call from the window's showEvent.
void ActivateOnShow(QWidget& window);

// Gives the keyboard back to a window once a modal window over it has
// closed (the error dialog, the notice box, the info window). Wayland: from
// the event loop, once the closed window is gone, and only to a window whose
// surface exists while no window half torn down holds the focus; Qt 6.4
// asks the compositor on behalf of the window that has the focus, and
// crashed on one whose surface was going (sway, after Return in the error
// dialog). Elsewhere at once.
void ActivateAfterModal(QWidget& window);

// The user's decimal and thousands separators as the platform keeps them
// (Windows: the regional settings with the user's own overrides; elsewhere
// Qt's system locale).
RegionalTexts PlatformRegionalTexts();

// Keys by their place. The code that QKeyEvent::nativeScanCode() gives for
// the key where the letter A (index 0) to Z (25) sits on a standard
// keyboard, whatever the layout puts there; and whether
// QKeyEvent::nativeVirtualKey() names the keypad's decimal or separator key.
quint32 LetterKeyScanCode(int index);
bool IsKeypadSeparatorKey(quint32 native_virtual_key);

// The program's last step, the windows gone and the application object
// still there. Wayland ends the process with this status at once, without
// Qt's teardown of its connection (Qt 6.4 can hang in it); elsewhere this
// returns the status.
int EndProcess(int status);

}  // namespace korvane

Q_DECLARE_OPERATORS_FOR_FLAGS(korvane::TitleButtons)
