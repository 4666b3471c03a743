#include "ui/platform/placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <limits>

#include "ui/platform/backend.h"

namespace korvane {
namespace {

// A frame as a window manager draws it: not all zero, none negative (Qt
// reports nonsense margins for a window that is not mapped yet).
bool IsFrame(const QMargins& m) {
  return !m.isNull() && m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0;
}

// The monitors of the desktop the window is on (a single screen's when the
// platform reports no others).
QList<QRect> Monitors(const QWidget& window) {
  QList<QRect> monitors;
  const QScreen* screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return monitors;
  for (const QScreen* sibling : screen->virtualSiblings()) monitors << sibling->geometry();
  return monitors;
}

void KeepHome(QWidget& window, const QRect& client);

// setGeometry() places the client area whatever Qt knows of the frame;
// move() would place the frame by margins that are none or stale before the
// window is mapped.
void Place(QWidget& window, const QRect& area, const QRect& bounds, const QMargins& frame) {
  const QRect client(CentredClientPosition(area, window.size(), frame, bounds, Monitors(window)),
                     window.size());
  window.setGeometry(client);
  KeepHome(window, client);
}

// Set on a window whose frame was asked for before it was shown.
constexpr char kFrameAsked[] = "korvaneFrameAsked";

// The best guess of the frame before the window is mapped, in logical pixels.
QMargins ExpectedFrame(QWidget& window) {
  QWindow* handle = window.windowHandle();
  if (handle != nullptr && !window.windowFlags().testFlag(Qt::FramelessWindowHint)) {
    // Asked early for the first showing; asked now for every later one.
    const bool asked = window.property(kFrameAsked).toBool() || Backend().SendFrameRequest(window);
    window.setProperty(kFrameAsked, false);
    QMargins device;
    // The answer is in within milliseconds, but a window manager on a busy
    // machine has taken over 200 ms, and a window placed by a guess jumps
    // once it is framed (openbox at 144 PPI: 13 px, half its title bar).
    if (asked && Backend().AwaitFrameExtents(window, device, 600)) {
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

void KeepHome(QWidget& window, const QRect& client) { Backend().KeepHome(window, client); }

// Squared distance from a point to the nearest pixel of a rectangle; 0
// inside it. 64-bit: screen coordinates squared do not fit in an int.
long long DistanceSquared(const QPoint& p, const QRect& r) {
  const long long dx = p.x() < r.left()    ? r.left() - p.x()
                       : p.x() > r.right() ? p.x() - r.right()
                                           : 0;
  const long long dy = p.y() < r.top()      ? r.top() - p.y()
                       : p.y() > r.bottom() ? p.y() - r.bottom()
                                            : 0;
  return dx * dx + dy * dy;
}

// Inside as far as it fits along one axis; one longer than the range keeps
// its start inside it.
int Within(int start, int length, int first, int last) {
  return std::max(std::min(start, last + 1 - length), first);
}

}  // namespace

QRect OntoMonitors(const QRect& outer, const QList<QRect>& monitors) {
  if (monitors.isEmpty()) return outer;
  QRegion uncovered(outer);
  for (const QRect& monitor : monitors) uncovered -= QRegion(monitor);
  if (uncovered.isEmpty()) return outer;
  const QPoint centre = outer.center();
  const QRect* nearest = &monitors.front();
  long long best = std::numeric_limits<long long>::max();
  for (const QRect& monitor : monitors) {
    if (const long long d = DistanceSquared(centre, monitor); d < best) {
      best = d;
      nearest = &monitor;
    }
  }
  return QRect(QPoint(Within(outer.left(), outer.width(), nearest->left(), nearest->right()),
                      Within(outer.top(), outer.height(), nearest->top(), nearest->bottom())),
               outer.size());
}

QPoint CentredClientPosition(const QRect& area, const QSize& client, const QMargins& frame,
                             const QRect& bounds, const QList<QRect>& monitors) {
  const int outer_width = client.width() + frame.left() + frame.right();
  const int outer_height = client.height() + frame.top() + frame.bottom();
  // Half the difference in whole pixels, as integer division gives it: a
  // window one pixel wider than the area stands at its left edge.
  int left = area.left() + (area.width() - outer_width) / 2;
  int top = area.top() + (area.height() - outer_height) / 2;
  if (bounds.isValid()) {
    // Inside as far as it fits; a window larger than the bounds keeps its
    // top left corner, title bar and all, inside them.
    left = Within(left, outer_width, bounds.left(), bounds.right());
    top = Within(top, outer_height, bounds.top(), bounds.bottom());
  }
  const QRect outer = OntoMonitors(QRect(left, top, outer_width, outer_height), monitors);
  return {outer.left() + frame.left(), outer.top() + frame.top()};
}

QRect OuterGeometry(const QWidget& window) {
  QMargins device;
  const QWindow* handle = window.windowHandle();
  if (handle == nullptr || !window.isVisible() || !Backend().ReadFrameExtents(window, device)) {
    return window.frameGeometry();
  }
  const qreal ratio = handle->devicePixelRatio();
  return window.geometry().marginsAdded(
      QMargins(qRound(device.left() / ratio), qRound(device.top() / ratio),
               qRound(device.right() / ratio), qRound(device.bottom() / ratio)));
}

namespace {

void MoveLostWindows() {
  QList<QRect> monitors;
  for (const QScreen* screen : QGuiApplication::screens()) monitors << screen->geometry();
  if (monitors.isEmpty()) return;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->isMinimized() || w->windowType() == Qt::ToolTip ||
        w->windowType() == Qt::Popup) {
      continue;
    }
    const QRect outer = OuterGeometry(*w);
    const QRect onto = OntoMonitors(outer, monitors);
    if (onto == outer) continue;
    w->move(w->pos() + (onto.topLeft() - outer.topLeft()));
  }
}

// Once the monitors have settled: a change comes as several notices.
void MoveLostWindowsSoon() {
  static bool pending = false;
  if (pending) return;
  pending = true;
  QTimer::singleShot(0, qApp, [] {
    pending = false;
    MoveLostWindows();
  });
}

void WatchScreen(QScreen* screen) {
  QObject::connect(screen, &QScreen::geometryChanged, qApp, [] { MoveLostWindowsSoon(); });
}

}  // namespace

void KeepWindowsOnMonitors() {
  static bool installed = false;
  if (installed || qApp == nullptr) return;
  installed = true;
  for (QScreen* screen : QGuiApplication::screens()) WatchScreen(screen);
  QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, [](QScreen* screen) {
    WatchScreen(screen);
    MoveLostWindowsSoon();
  });
  QObject::connect(qApp, &QGuiApplication::screenRemoved, qApp,
                   [](QScreen*) { MoveLostWindowsSoon(); });
}

void AskForFrameEarly(QWidget& window) {
  if (window.windowFlags().testFlag(Qt::FramelessWindowHint)) return;
  window.setProperty(kFrameAsked, Backend().SendFrameRequest(window));
}

void CentreOnShow(QWidget& window, const QShowEvent& event, const QRect& area,
                  const QRect& bounds) {
  if (event.spontaneous() || !window.isWindow()) return;
  if (window.windowType() != Qt::Window &&
      !window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint)) {
    Backend().OfferOnlyClose(window);
  }
  const QMargins frame = ExpectedFrame(window);
  Place(window, area, bounds, frame);
  TFrameCorrection::Of(window)->Arm(area, bounds, frame);
}

}  // namespace korvane
