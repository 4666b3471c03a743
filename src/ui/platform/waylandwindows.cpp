#include "ui/platform/waylandwindows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include "ui/platform/scaling.h"

namespace korvane {
namespace {

constexpr Qt::WindowStates kBigStates = Qt::WindowMaximized | Qt::WindowFullScreen;
constexpr int kTitleBarDesignHeight = 35;  // at 120 PPI, like every design value

bool HasFixedSize(const QWidget& w) { return w.minimumSize() == w.maximumSize(); }

// One filter for every fixed-size top-level. The widget keeps its fixed
// size, which layouts and resize() honour, but its QWindow's maximum is
// lifted, so that Qt obeys a maximised configure instead of clamping it. The
// window goes back to normal after its first frame in that state (the
// compositor sends the restoring configure only for a committed state); any
// other size while normal snaps back to the fixed size.
class TFixedSizeKeeper : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::Paint:
        RestoreAfterFrame(*widget->window());
        break;
      case QEvent::Show:
      case QEvent::Resize:
        // A message box fixes its size in its own showEvent, after this.
        if (widget->isWindow()) QTimer::singleShot(0, widget, [widget] { KeepFixed(*widget); });
        break;
      case QEvent::WindowStateChange:
        if (widget->isWindow() && HasFixedSize(*widget)) {
          restore_pending_ = (widget->windowState() & kBigStates) != 0 ? widget : nullptr;
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static void KeepFixed(QWidget& w) {
    if (!HasFixedSize(w)) return;
    if (QWindow* handle = w.windowHandle()) {
      const QSize unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      if (handle->maximumSize() != unlimited) handle->setMaximumSize(unlimited);
    }
    if ((w.windowState() & kBigStates) == 0 && w.size() != w.minimumSize()) {
      w.resize(w.minimumSize());
    }
  }

  void RestoreAfterFrame(QWidget& top) {
    if (restore_pending_ != &top) return;
    restore_pending_ = nullptr;
    if ((top.windowState() & kBigStates) == 0) return;
    // The frame being painted is committed before this zero timer runs.
    QTimer::singleShot(0, &top, [&top] { top.setWindowState(top.windowState() & ~kBigStates); });
  }

  QPointer<QWidget> restore_pending_;
};

class TTitleBar : public QWidget {
 public:
  TTitleBar(QWidget& window, TitleButtons buttons, int height) : QWidget(&window), window_(window) {
    setObjectName("TitleBar");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 4, 0);
    auto* title = new QLabel(window.windowTitle(), this);
    title->setObjectName("TitleBarTitle");
    connect(&window, &QWidget::windowTitleChanged, title, &QLabel::setText);
    row->addWidget(title, 1);
    if (buttons.testFlag(TitleButton::kMinimise)) {
      row->addWidget(MakeButton("TitleBarMinimise", QStringLiteral("\u2013"), "Minimise",
                                [this] { window_.showMinimized(); }));
    }
    if (buttons.testFlag(TitleButton::kClose)) {
      row->addWidget(MakeButton("TitleBarClose", QStringLiteral("\u2715"), "Close",
                                [this] { window_.close(); }));
    }
    window.installEventFilter(this);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && window_.windowHandle() != nullptr) {
      window_.windowHandle()->startSystemMove();
    }
  }
  // No double-click handler: a double-click on the bar maximises nothing.

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Resize) {
      setGeometry(0, 0, window_.width(), height());
    }
    return false;
  }

 private:
  template <typename Action>
  QToolButton* MakeButton(const char* name, const QString& glyph, const char* accessible,
                          Action action) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(glyph);
    button->setAccessibleName(accessible);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, action);
    return button;
  }

  QWidget& window_;
};

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

void KeepFixedSizesOnWayland() {
  if (!OnWayland()) return;
  QCoreApplication* application = QCoreApplication::instance();
  application->installEventFilter(new TFixedSizeKeeper(application));
}

void UseOwnTitleBarOnWayland(QWidget& window, TitleButtons buttons) {
  if (!OnWayland()) return;
  // The window type alone: with CustomizeWindowHint and any button hint,
  // Qt drops FramelessWindowHint again.
  window.setWindowFlags(window.windowType() | Qt::FramelessWindowHint);
  const int bar_height = TScaler::ForNewWindow()(kTitleBarDesignHeight);
  auto* bar = new TTitleBar(window, buttons, bar_height);
  if (window.layout() != nullptr) {
    QMargins margins = window.contentsMargins();
    margins.setTop(margins.top() + bar_height);
    window.setContentsMargins(margins);
  } else {
    for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (child != bar) child->move(child->pos() + QPoint(0, bar_height));
    }
  }
  if (HasFixedSize(window)) {
    window.setFixedSize(window.maximumWidth(), window.maximumHeight() + bar_height);
  }
  bar->setGeometry(0, 0, window.width(), bar_height);
}

}  // namespace korvane
