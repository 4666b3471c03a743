#include "ui/controls/balloon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <limits>
#include <vector>

#include "ui/accessibility/accessibility.h"
#include "ui/platform/scaling.h"

namespace korvane {
namespace {

constexpr char kLastText[] = "korvaneLastBalloonText";

// Whether a widget is a control the user reads or works: what a balloon
// must not hide.
bool IsControl(const QWidget& w) {
  if (const auto* label = qobject_cast<const QLabel*>(&w)) {
    return !label->text().isEmpty() || !label->pixmap().isNull();
  }
  return qobject_cast<const QLineEdit*>(&w) != nullptr ||
         qobject_cast<const QComboBox*>(&w) != nullptr ||
         qobject_cast<const QAbstractButton*>(&w) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(&w) != nullptr ||
         qobject_cast<const QStatusBar*>(&w) != nullptr;
}

QRect GlobalRect(const QWidget& w) { return {w.mapToGlobal(QPoint(0, 0)), w.size()}; }

// The rectangles of the window's visible controls, in global coordinates,
// but the anchor's and those inside it.
std::vector<QRect> ControlRects(const QWidget& window, const QWidget& anchor) {
  std::vector<QRect> rects;
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    if (w->isWindow() || !w->isVisible() || !IsControl(*w)) continue;
    if (w == &anchor || anchor.isAncestorOf(w)) continue;
    rects.push_back(GlobalRect(*w));
  }
  return rects;
}

// How far apart two rectangles lie, squared: 0 when they touch or overlap.
double Apart(const QRect& a, const QRect& b) {
  const double dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
  const double dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
  return dx * dx + dy * dy;
}

// The top left corner for a balloon of size `size` that overlaps none of
// `avoid`, lies inside `area`, and is nearest to `own` (the control it
// speaks of); of places as near, the one nearest to `wanted`. The nearest
// free place lies where an edge of the balloon meets an edge of a control,
// of the area or of `own`, or at the wanted coordinate itself. Without
// any, wanted. cover_own: the balloon may lie over `own`.
QPoint FreePlace(QPoint wanted, QSize size, const QRect& own, bool cover_own,
                 const std::vector<QRect>& avoid, const QRect& area, int gap) {
  std::vector<int> xs = {wanted.x(),
                         area.left(),
                         area.right() + 1 - size.width(),
                         own.x(),
                         own.x() + own.width() - size.width(),
                         own.x() + own.width() + gap,
                         own.x() - size.width() - gap};
  std::vector<int> ys = {wanted.y(), area.top(), area.bottom() + 1 - size.height(),
                         own.y() + own.height() + gap, own.y() - size.height() - gap};
  for (const QRect& r : avoid) {
    xs.push_back(r.x() + r.width() + gap);
    xs.push_back(r.x() - size.width() - gap);
    xs.push_back(r.x());
    ys.push_back(r.y() + r.height() + gap);
    ys.push_back(r.y() - size.height() - gap);
  }
  QPoint best = wanted;
  std::pair<double, double> best_distance(std::numeric_limits<double>::infinity(), 0.0);
  for (const int x : xs) {
    for (const int y : ys) {
      const QRect place(QPoint(x, y), size);
      if (!area.contains(place) || (!cover_own && place.intersects(own))) continue;
      if (std::any_of(avoid.begin(), avoid.end(),
                      [&](const QRect& r) { return r.intersects(place); })) {
        continue;
      }
      const double dx = x - wanted.x();
      const double dy = y - wanted.y();
      const std::pair<double, double> distance(Apart(place, own), dx * dx + dy * dy);
      if (distance < best_distance) {
        best_distance = distance;
        best = {x, y};
      }
    }
  }
  return best;
}

}  // namespace

TBalloon::TBalloon(QWidget& window) : QLabel(&window) {
  setObjectName("Balloon");
  // A window of its own above the parent, which takes no focus: a key typed
  // while it shows still goes to the field.
  setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setForegroundRole(QPalette::ToolTipText);
  setBackgroundRole(QPalette::ToolTipBase);
  setAutoFillBackground(true);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setMargin(TScaler::ForNewWindow()(4));
  window.installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this] {
    if (!fresh_) Go();
  });
}

TBalloon* TBalloon::Of(const QWidget& window) {
  return window.findChild<TBalloon*>(QString(), Qt::FindDirectChildrenOnly);
}

QString TBalloon::LastOf(const QWidget& window) { return window.property(kLastText).toString(); }

void TBalloon::ShowAt(QWidget& anchor, const QString& text) {
  QWidget& window = *anchor.window();
  TBalloon* balloon = Of(window);
  if (balloon == nullptr) balloon = new TBalloon(window);
  window.setProperty(kLastText, text);
  if (auto* status = window.findChild<QStatusBar*>()) status->showMessage(text);
  balloon->anchor_ = &anchor;
  balloon->setText(text);
  balloon->adjustSize();
  balloon->Place();
  balloon->show();
  balloon->raise();
  if (!balloon->watching_) {
    qApp->installEventFilter(balloon);
    balloon->watching_ = true;
  }
  balloon->fresh_ = true;
  QMetaObject::invokeMethod(
      balloon, [balloon] { balloon->fresh_ = false; }, Qt::QueuedConnection);
  TAnnouncer::Of(window).Say(text);
}

void TBalloon::Place() {
  const QWidget* anchor = anchor_;
  if (anchor == nullptr) return;
  const QWidget& window = *parentWidget();
  // On the window's screen; without one, anywhere around the window.
  const QScreen* screen = window.screen();
  const QRect area = screen != nullptr ? screen->availableGeometry()
                                       : window.frameGeometry().adjusted(-1000, -1000, 1000, 1000);
  QPoint wanted;
  if (anchor == &window) {
    wanted = window.mapToGlobal(window.rect().center()) - rect().center();
  } else {
    wanted = anchor->mapToGlobal(QPoint(0, anchor->height()));
  }
  const int gap = TScaler::ForNewWindow()(2);
  // A note of the whole window lies over it, near its middle, where no
  // control is.
  const bool of_window = anchor == &window;
  const QRect own = of_window ? QRect(wanted, size()) : GlobalRect(*anchor);
  move(FreePlace(wanted, size(), own, of_window, ControlRects(window, *anchor), area, gap));
}

void TBalloon::Go() {
  if (isVisible()) hide();
}

void TBalloon::hideEvent(QHideEvent* event) {
  QLabel::hideEvent(event);
  if (watching_) {
    qApp->removeEventFilter(this);
    watching_ = false;
  }
}

bool TBalloon::eventFilter(QObject* watched, QEvent* event) {
  if (!isVisible()) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      if (!fresh_) Go();
      break;
    case QEvent::Move:
      if (watched == parentWidget()) Place();
      break;
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
      if (watched == parentWidget() || watched == anchor_) Go();
      break;
    case QEvent::WindowStateChange:
      if (watched == parentWidget() && parentWidget()->isMinimized()) Go();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace korvane
