#include "ui/platform/placement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QShowEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "ui/platform/x11frame.h"

namespace korvane {
namespace {

// A frame as a window manager draws it: not all zero, none negative (Qt
// reports nonsense margins for a window that is not mapped yet).
bool IsFrame(const QMargins& m) {
  return !m.isNull() && m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0;
}

// setGeometry() places the client area whatever Qt knows of the frame;
// move() would place the frame by margins that are none or stale before the
// window is mapped.
void Place(QWidget& window, const QRect& area, const QRect& bounds, const QMargins& frame) {
  window.setGeometry(
      QRect(CentredClientPosition(area, window.size(), frame, bounds), window.size()));
}

// Set on a window whose frame was asked for before it was shown.
constexpr char kFrameAsked[] = "korvaneFrameAsked";

// The best guess of the frame before the window is mapped, in logical pixels.
QMargins ExpectedFrame(QWidget& window) {
  QWindow* handle = window.windowHandle();
  if (handle != nullptr && !window.windowFlags().testFlag(Qt::FramelessWindowHint)) {
    // Asked early for the first showing; asked now for every later one.
    const bool asked = window.property(kFrameAsked).toBool() || SendX11FrameRequest(window.winId());
    window.setProperty(kFrameAsked, false);
    QMargins device;
    if (asked && AwaitX11FrameExtents(window.winId(), device, 200)) {
      const qreal ratio = handle->devicePixelRatio();
      return {qRound(device.left() / ratio), qRound(device.top() / ratio),
              qRound(device.right() / ratio), qRound(device.bottom() / ratio)};
    }
    if (const QMargins own = handle->frameMargins(); IsFrame(own)) return own;
  }
  // The same window manager most likely frames this one like the others;
  // a wrong guess is corrected once the window is mapped.
  for (QWindow* other : QGuiApplication::topLevelWindows()) {
    if (other == handle || !other->isExposed()) continue;
    if (const QMargins m = other->frameMargins(); IsFrame(m)) return m;
  }
  return {};
}

// Watches a window after it is shown: at its first Expose or Move once
// mapped, the window manager has framed it and Qt knows the real frame; if
// it differs from the one used, the window is placed again.
class TFrameCorrection : public QObject {
 public:
  explicit TFrameCorrection(QWidget& window) : QObject(&window), window_(window) {}

  static TFrameCorrection* Of(QWidget& window) {
    for (QObject* child : window.children()) {
      if (auto* correction = dynamic_cast<TFrameCorrection*>(child)) return correction;
    }
    return new TFrameCorrection(window);
  }

  void Arm(const QRect& area, const QRect& bounds, const QMargins& used) {
    area_ = area;
    bounds_ = bounds;
    used_ = used;
    armed_ = true;
    QWindow* handle = window_.windowHandle();
    if (handle != watched_) {
      if (watched_ != nullptr) watched_->removeEventFilter(this);
      watched_ = handle;
      if (handle != nullptr) handle->installEventFilter(this);
    }
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (!armed_ || (event->type() != QEvent::Expose && event->type() != QEvent::Move)) return false;
    if (watched_ == nullptr || !watched_->isExposed()) return false;
    const QMargins real = watched_->frameMargins();
    if (!IsFrame(real)) return false;
    armed_ = false;
    if (real != used_) Place(window_, area_, bounds_, real);
    return false;
  }

 private:
  QWidget& window_;
  QPointer<QWindow> watched_;
  QRect area_;
  QRect bounds_;
  QMargins used_;
  bool armed_ = false;
};

}  // namespace

QPoint CentredClientPosition(const QRect& area, const QSize& client, const QMargins& frame,
                             const QRect& bounds) {
  const int outer_width = client.width() + frame.left() + frame.right();
  const int outer_height = client.height() + frame.top() + frame.bottom();
  // Half the difference in whole pixels, as integer division gives it: a
  // window one pixel wider than the area stands at its left edge.
  int left = area.left() + (area.width() - outer_width) / 2;
  int top = area.top() + (area.height() - outer_height) / 2;
  if (bounds.isValid()) {
    // Inside as far as it fits; a window larger than the bounds keeps its
    // top left corner, title bar and all, inside them.
    left = std::max(std::min(left, bounds.right() + 1 - outer_width), bounds.left());
    top = std::max(std::min(top, bounds.bottom() + 1 - outer_height), bounds.top());
  }
  return {left + frame.left(), top + frame.top()};
}

void AskForFrameEarly(QWidget& window) {
  if (window.windowFlags().testFlag(Qt::FramelessWindowHint)) return;
  window.setProperty(kFrameAsked, SendX11FrameRequest(window.winId()));
}

void CentreOnShow(QWidget& window, const QShowEvent& event, const QRect& area,
                  const QRect& bounds) {
  if (event.spontaneous() || !window.isWindow()) return;
  const QMargins frame = ExpectedFrame(window);
  Place(window, area, bounds, frame);
  TFrameCorrection::Of(window)->Arm(area, bounds, frame);
}

}  // namespace korvane
