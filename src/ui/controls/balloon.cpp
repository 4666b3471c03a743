#include "ui/controls/balloon.h"

#include "ui/accessibility/accessibility.h"
#include "ui/platform/scaling.h"

namespace korvane {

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
  hide_timer_.setSingleShot(true);
  hide_timer_.setInterval(kShownMs);
  connect(&hide_timer_, &QTimer::timeout, this, &QWidget::hide);
}

TBalloon* TBalloon::Of(const QWidget& window) {
  return window.findChild<TBalloon*>(QString(), Qt::FindDirectChildrenOnly);
}

void TBalloon::ShowAt(QWidget& anchor, const QString& text) {
  QWidget& window = *anchor.window();
  TBalloon* balloon = Of(window);
  if (balloon == nullptr) balloon = new TBalloon(window);
  balloon->setText(text);
  balloon->adjustSize();
  QPoint at;
  if (&anchor == &window) {
    at = window.mapToGlobal(window.rect().center()) - balloon->rect().center();
  } else {
    at = anchor.mapToGlobal(QPoint(0, anchor.height()));
  }
  balloon->move(at);
  balloon->show();
  balloon->raise();
  balloon->hide_timer_.start();
  TAnnouncer::Of(window).Say(text);
}

}  // namespace korvane
