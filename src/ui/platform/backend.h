// The implementations behind platform.h, placement.h and scaling.h: one
// class, with an X11, a Wayland and a Windows form, each compiled only
// where it applies (KORVANE_PLATFORM_X11, _WAYLAND, _WINDOWS). Only the
// platform room includes this.
#pragma once

#include <QMargins>
#include <QRect>
#include <memory>
#include <string>

#include "ui/platform/platform.h"

class QWidget;

namespace korvane {

class TPlatformBackend {
 public:
  virtual ~TPlatformBackend() = default;

  // InstallPlatformSupport().
  virtual void Install() {}
  // SetTitleButtons().
  virtual void SetTitleButtons(QWidget& /*window*/, TitleButtons /*buttons*/) {}
  // Asks the window manager for the frame it will give a created window
  // that is not mapped yet; false where it cannot be asked.
  virtual bool SendFrameRequest(QWidget& /*window*/) { return false; }
  // Waits at most timeout_ms for the answer, in device pixels.
  virtual bool AwaitFrameExtents(QWidget& /*window*/, QMargins& /*extents*/, int /*timeout_ms*/) {
    return false;
  }
  // The frame the window manager has set on a shown window, read afresh, in
  // device pixels; false where the platform's own report is to be used.
  virtual bool ReadFrameExtents(const QWidget& /*window*/, QMargins& /*extents*/) { return false; }
  // A window without a minimise button is about to be mapped: make the
  // window manager offer close alone.
  virtual void OfferOnlyClose(QWidget& /*window*/) {}
  // A fixed-size window was placed here (client rectangle): where it is to
  // go back to, should the window manager maximise it or make it full screen.
  virtual void KeepHome(QWidget& /*window*/, const QRect& /*client*/) {}
  // ActivateOnShow().
  virtual void ActivateOnShow(QWidget& /*window*/) {}
  // EndProcess().
  virtual int End(int status) { return status; }
  // ActivateAfterModal().
  virtual void ActivateAfterModal(QWidget& window);
  // PlatformRegionalTexts().
  virtual RegionalTexts RegionalSeparators();
  // LetterKeyScanCode() and IsKeypadSeparatorKey(). By default the codes of
  // X11 and Wayland (evdev codes + 8, keysyms), which offscreen key events
  // carry too.
  virtual quint32 LetterScanCode(int index);
  virtual bool IsKeypadSeparator(quint32 native_virtual_key);
};

// The implementation for the platform Qt runs on; the neutral one before the
// application object exists and where this build has none.
TPlatformBackend& Backend();

#ifdef KORVANE_PLATFORM_X11
std::unique_ptr<TPlatformBackend> MakeX11Backend();
// Whether the X11 display answers a connection, closed at once.
bool CanOpenX11Display(const std::string& display);
#endif
#ifdef KORVANE_PLATFORM_WAYLAND
std::unique_ptr<TPlatformBackend> MakeWaylandBackend();
#endif
#ifdef KORVANE_PLATFORM_WINDOWS
std::unique_ptr<TPlatformBackend> MakeWindowsBackend();
#endif

}  // namespace korvane
