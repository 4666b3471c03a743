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
// Wayland lets no client place its windows: the
// compositor does, and the centring of the other platforms has no effect.

#include <wayland-client.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "ui/platform/backend.h"
#include "ui/platform/scaling.h"

namespace korvane {
namespace {

constexpr Qt::WindowStates kBigStates = Qt::WindowMaximized | Qt::WindowFullScreen;
constexpr int kTitleBarDesignHeight = 35;  // at 120 PPI, like every design value
// How long a close or the end waits at most for a window's frame to be
// presented; a compositor that shows the window presents it within a frame.
constexpr int kFrameWaitMs = 2000;
// The state the compositor last configured, kept on the QWindow: the
// widget's and the QWindow's own state change as soon as the program asks,
// before the compositor agrees.
constexpr char kConfiguredBig[] = "korvaneConfiguredBig";
// Set while the window waits to be taken back to normal.
constexpr char kRestoreAsked[] = "korvaneRestoreAsked";

bool HasFixedSize(const QWidget& w) { return w.minimumSize() == w.maximumSize(); }

// Whether the compositor draws title bars for the windows that ask for them
// (it offers zxdg_decoration_manager_v1). Asked once, over a connection of
// its own: Qt's connection is not reachable through public interfaces.
bool CompositorDrawsTitleBars() {
  static const bool offered = [] {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return false;
    bool found = false;
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
          if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
            *static_cast<bool*>(data) = true;
          }
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry* registry = wl_display_get_registry(display);
    if (registry != nullptr) {
      wl_registry_add_listener(registry, &listener, &found);
      if (wl_display_roundtrip(display) < 0) found = false;
      wl_registry_destroy(registry);
    }
    wl_display_disconnect(display);
    return found;
  }();
  return offered;
}

bool ConfiguredBig(const QWindow& window) { return window.property(kConfiguredBig).toBool(); }

// One filter for every top-level window on Wayland.
//
// Fixed size. A compositor that draws the title bars is told the fixed size
// as both minimum and maximum size, so that it offers no maximise and no
// resize and a tiling compositor floats the window. Where the program draws
// its own bar, the QWindow's maximum is lifted instead (the widget keeps its
// fixed size, which layouts and resize() honour): that compositor may still
// configure a maximised state, which xdg-shell asks to be obeyed exactly, and
// Qt would clamp it to the maximum. Either way a maximised or full-screen
// state goes back to normal after its first frame (the compositor sends the
// restoring configure only for a committed state). The window snaps back to
// its fixed size only while the compositor's configured state is normal, and
// only when Qt reports that state, in order: a zero timer could run after Qt
// has acknowledged a maximised configure but before it reports it.
//
// Frames in flight. Qt 6.4 hands a window's frame callback to a thread of
// its own, which destroys the callback without the lock with which the
// main thread destroys it when the window is hidden or deleted: a window
// torn down while its last frame is being presented aborts the program
// (wl_proxy_unref), crashes it or hangs it. So a window closes, and at the
// end every window is hidden, only once the compositor has presented its
// last frame: Qt delivers an update request only after that frame callback.
// Closes that come without a close event (a menu, a drop-down list, a tool
// tip) are not covered.
class TWaylandWindowKeeper : public QObject {
 public:
  TWaylandWindowKeeper(QObject* parent, bool lift_maximum)
      : QObject(parent), lift_maximum_(lift_maximum) {
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { HideWhenPresented(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched->isWindowType()) {
      WindowEvent(*static_cast<QWindow*>(watched), *event);
      return false;
    }
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
      case QEvent::Paint:
        RestoreAfterFrame(*widget->window());
        break;
      case QEvent::Show:
        // A message box fixes its size in its own showEvent, after this.
        if (widget->isWindow() && lift_maximum_) {
          LiftMaximum(*widget);
          QTimer::singleShot(0, widget, [widget] { LiftMaximum(*widget); });
        }
        break;
      case QEvent::Resize:
        if (widget->isWindow() && event->spontaneous()) SnapBack(*widget);
        break;
      case QEvent::Close:
        if (widget->isWindow()) return DeferClose(*widget, *event);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void WindowEvent(QWindow& window, QEvent& event) {
    switch (event.type()) {
      case QEvent::WindowStateChange:
        // xdg-shell has no minimised state: Qt reports a minimise request
        // as done at once, without the maximised state the compositor still
        // has configured. The window keeps the configured size until the
        // compositor configures another state; a frame of the fixed size
        // under a maximised configure ends the program (weston).
        if (event.spontaneous()) {
          const Qt::WindowStates states = window.windowStates();
          const bool big = (states & kBigStates) != 0 ||
                           (states.testFlag(Qt::WindowMinimized) && ConfiguredBig(window));
          window.setProperty(kConfiguredBig, big);
          if (QWidget* widget = WidgetOf(window)) {
            SnapBack(*widget);
            // A state that leaves the size as it was (a maximum Qt clamps
            // to) paints nothing by itself: the frame that commits the
            // state, after which it is undone.
            if (big && HasFixedSize(*widget)) widget->update();
          }
        }
        break;
      case QEvent::UpdateRequest:
        Presented(&window);
        break;
      case QEvent::Expose:
        // A window the compositor no longer shows gets no frame presented.
        if (!window.isExposed()) Presented(&window);
        break;
      default:
        break;
    }
  }

  static QWidget* WidgetOf(const QWindow& window) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->windowHandle() == &window) return w;
    }
    return nullptr;
  }

  static void LiftMaximum(QWidget& w) {
    if (!HasFixedSize(w)) return;
    if (QWindow* handle = w.windowHandle()) {
      const QSize unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      if (handle->maximumSize() != unlimited) handle->setMaximumSize(unlimited);
    }
  }

  static void SnapBack(QWidget& w) {
    QWindow* handle = w.windowHandle();
    if (handle == nullptr || !HasFixedSize(w) || ConfiguredBig(*handle)) return;
    if (w.size() != w.minimumSize()) w.resize(w.minimumSize());
  }

  // The state is undone once the compositor has presented a frame in it,
  // so that it has seen the state committed.
  void RestoreAfterFrame(QWidget& top) {
    QWindow* handle = top.windowHandle();
    if (handle == nullptr || !HasFixedSize(top) || !ConfiguredBig(*handle)) return;
    if (handle->property(kRestoreAsked).toBool()) return;
    handle->setProperty(kRestoreAsked, true);
    QPointer<QWindow> guard(handle);
    Await(*handle, [guard] {
      if (guard == nullptr) return;
      guard->setProperty(kRestoreAsked, false);
      if (ConfiguredBig(*guard)) guard->setWindowStates(guard->windowStates() & ~kBigStates);
    });
  }

  // A close of a shown window waits for its last frame: it is refused now,
  // and made again once the frame is presented. A dialog ends as it was
  // asked to, with the result it was given.
  bool DeferClose(QWidget& window, QEvent& event) {
    QWindow* handle = window.windowHandle();
    if (handle == nullptr || !window.isVisible() || !handle->isExposed()) return false;
    if (closing_.contains(&window)) return false;
    waiting_.removeAll(QPointer<QWindow>());  // windows destroyed meanwhile
    if (!waiting_.contains(handle)) {
      waiting_.append(handle);
      QPointer<QWidget> guard(&window);
      Await(*handle, [this, guard] {
        if (guard == nullptr || !guard->isVisible()) return;
        closing_.append(guard.data());
        if (auto* dialog = qobject_cast<QDialog*>(guard.data())) {
          dialog->done(dialog->result());
        } else {
          guard->close();
        }
        closing_.removeAll(guard.data());
      });
    }
    event.ignore();
    return true;
  }

  // Runs `then` once the compositor has presented the window's last frame
  // (or stopped showing the window), at most kFrameWaitMs from now.
  void Await(QWindow& window, std::function<void()> then) {
    const quint64 serial = ++serial_;
    pending_.push_back({QPointer<QWindow>(&window), serial, std::move(then)});
    window.requestUpdate();
    QTimer::singleShot(kFrameWaitMs, this, [this, serial] { Run(nullptr, serial); });
  }

  void Presented(QWindow* window) { Run(window, 0); }

  // Runs what waits for this window or has this serial, and what waited
  // for a window that is gone.
  void Run(QWindow* window, quint64 serial) {
    std::vector<std::function<void()>> ready;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->window == nullptr || (window != nullptr && it->window == window) ||
          it->serial == serial) {
        if (it->window != nullptr) waiting_.removeAll(it->window.data());
        ready.push_back(std::move(it->then));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    if (ready.empty()) return;
    // Qt's frame thread tells of the presented frame before it is done
    // with the window: it still holds the window's frame lock, and a window
    // deleted meanwhile hangs or crashes that thread. Asking for an update
    // takes the same lock, so once it returns the thread has let go.
    if (window != nullptr) window->requestUpdate();
    for (const std::function<void()>& then : ready) then();
  }

  // At the end, while the event loop can still run: every shown window is
  // hidden once its last frame is presented, so that none is torn down
  // with a frame in flight.
  void HideWhenPresented() {
    int left = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      QWindow* handle = w->windowHandle();
      if (handle == nullptr || !w->isVisible()) continue;
      if (!handle->isExposed()) {
        w->hide();
        continue;
      }
      ++left;
      QPointer<QWidget> guard(w);
      Await(*handle, [guard, &left] {
        --left;
        if (guard != nullptr) guard->hide();
      });
    }
    QEventLoop loop;
    while (left > 0) loop.processEvents(QEventLoop::WaitForMoreEvents);
  }

  struct TPending {
    QPointer<QWindow> window;
    quint64 serial;  // from 1
    std::function<void()> then;
  };

  const bool lift_maximum_;
  QList<QPointer<QWindow>> waiting_;  // windows whose close waits for a frame
  QList<QWidget*> closing_;
  std::vector<TPending> pending_;
  quint64 serial_ = 0;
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

class TWaylandBackend : public TPlatformBackend {
 public:
  void Install() override {
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(
        new TWaylandWindowKeeper(application, !CompositorDrawsTitleBars()));
  }

  int End(int status) override {
    std::fflush(nullptr);
    std::_Exit(status);
  }

  void ActivateAfterModal(QWidget& window) override {
    // Dropped with the window, its context.
    QTimer::singleShot(0, &window, [&window] {
      if (!window.isVisible()) return;
      const QWindow* handle = window.windowHandle();
      if (handle == nullptr || handle->handle() == nullptr || !handle->isExposed()) return;
      const QWindow* focus = QGuiApplication::focusWindow();
      if (focus == handle) return;
      // A window going or gone still holding the focus: the compositor
      // moves the keyboard itself once it is gone.
      if (focus != nullptr && (focus->handle() == nullptr || !focus->isVisible())) return;
      window.activateWindow();
    });
  }

  void SetTitleButtons(QWidget& window, TitleButtons buttons) override {
    // KWin's bar offers minimise on every window, also on one that closes
    // only, and no Wayland request says otherwise; but KWin draws its bar on
    // a frameless window too, so a bar of the window's own would be a second.
    if (CompositorDrawsTitleBars()) return;
    UseOwnTitleBar(window, buttons);
  }

 private:
  static void UseOwnTitleBar(QWidget& window, TitleButtons buttons) {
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
};

}  // namespace

std::unique_ptr<TPlatformBackend> MakeWaylandBackend() {
  return std::make_unique<TWaylandBackend>();
}

}  // namespace korvane
