#include <xcb/xcb.h>

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "ui/platform/backend.h"
#include "ui/platform/x11/x11frame.h"

namespace korvane {
namespace {

bool HasFixedSize(const QWidget& w) { return w.minimumSize() == w.maximumSize(); }

constexpr Qt::WindowStates kBigStates = Qt::WindowMaximized | Qt::WindowFullScreen;

// X11 window managers may maximise a fixed-size window or make it full
// screen whatever its size hints say (fluxbox maximises it; xfwm4, fluxbox
// and openbox make it full screen), and undoing that is left to the client.
// The window asks to be normal again at once and goes back to its size and
// its place: where it was put or, after the user moved it, where it was
// left. Nothing else of what the window manager does is undone.
class TX11SizeKeeper : public QObject {
 public:
  explicit TX11SizeKeeper(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
  }

  static TX11SizeKeeper* Of(QWidget& window) {
    for (QObject* child : window.children()) {
      if (auto* keeper = dynamic_cast<TX11SizeKeeper*>(child)) return keeper;
    }
    return new TX11SizeKeeper(window);
  }

  void Home(const QRect& client) {
    home_ = client;
    corrections_ = 0;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_) return false;
    switch (event->type()) {
      case QEvent::WindowStateChange:
      case QEvent::Move:
      case QEvent::Resize:
        // Looked at once the events of this batch are in: the window
        // manager's new state and its new geometry come as separate events.
        if (!check_pending_) {
          check_pending_ = true;
          QTimer::singleShot(0, this, [this] { Check(); });
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // Enough for a window manager that takes a few steps to give the place
  // back; never a fight with one that insists.
  static constexpr int kMaxCorrections = 8;

  void Check() {
    check_pending_ = false;
    if (!window_.isVisible() || !HasFixedSize(window_) || !home_.isValid()) return;
    const Qt::WindowStates state = window_.windowState();
    if ((state & kBigStates) != 0) {
      returning_ = true;
      corrections_ = 0;
      window_.setWindowState(state & ~kBigStates);
      return;
    }
    if ((state & Qt::WindowMinimized) != 0) return;
    const QRect now = window_.geometry();
    if (returning_) {
      // Back from a big state: until the window manager has it at its
      // size and place again.
      if (now == home_) {
        returning_ = false;
      } else if (corrections_ < kMaxCorrections) {
        ++corrections_;
        window_.setGeometry(home_);
      }
      return;
    }
    // Moved at its own size while normal: by the user, or by the window
    // manager keeping it on its desktop. It belongs there now.
    if (now.size() == window_.minimumSize() && !X11InBigState(window_.winId())) home_ = now;
  }

  QWidget& window_;
  QRect home_;
  int corrections_ = 0;
  bool returning_ = false;
  bool check_pending_ = false;
};

class TX11Backend : public TPlatformBackend {
 public:
  bool SendFrameRequest(QWidget& window) override { return SendX11FrameRequest(window.winId()); }
  bool AwaitFrameExtents(QWidget& window, QMargins& extents, int timeout_ms) override {
    return AwaitX11FrameExtents(window.winId(), extents, timeout_ms);
  }
  bool ReadFrameExtents(const QWidget& window, QMargins& extents) override {
    return ReadX11FrameExtents(window.winId(), extents);
  }
  void OfferOnlyClose(QWidget& window) override { OfferOnlyCloseOnX11(window.winId()); }
  void KeepHome(QWidget& window, const QRect& client) override {
    TX11SizeKeeper::Of(window)->Home(client);
  }
};

}  // namespace

std::unique_ptr<TPlatformBackend> MakeX11Backend() { return std::make_unique<TX11Backend>(); }

bool CanOpenX11Display(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const bool connected = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return connected;
}

}  // namespace korvane
