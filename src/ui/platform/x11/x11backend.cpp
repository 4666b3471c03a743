#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ui/platform/backend.h"
#include "ui/platform/x11/x11frame.h"

namespace korvane {
namespace {

bool HasFixedSize(const QWidget& w) { return w.minimumSize() == w.maximumSize(); }

constexpr Qt::WindowStates kBigStates = Qt::WindowMaximized | Qt::WindowFullScreen;

// X11 window managers may maximise a fixed-size window or make it full
// screen whatever its size hints say (fluxbox maximises it; xfwm4, fluxbox
// and openbox make it full screen), and another program may resize it
// (icewm and i3 grant that), and undoing that is left to the client. The
// window asks to be normal again at once and goes back to its size and its
// place: where it was put or, after the user moved it, where it was left.
//
// A burst of requests (i3 takes three quick full-screen requests one after
// the other) can end with the window in a big state that Qt has not caught
// up with: Qt believes it normal, since it asked for that, and asking Qt
// again sends nothing. So once the window manager has been quiet for a
// moment the keeper reads the state the window manager has set and, should
// it still be big or the size wrong, asks the window manager itself. It
// corrects at most a few times at once and then once per quiet moment:
// never a fight with a window manager that insists.
class TX11SizeKeeper : public QObject {
 public:
  explicit TX11SizeKeeper(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
    settle_.setSingleShot(true);
    settle_.setInterval(kQuietMs);
    connect(&settle_, &QTimer::timeout, this, [this] { Settle(); });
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
    settles_ = 0;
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
        if (home_.isValid()) settle_.start();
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
  // How long the window manager is to be quiet before the keeper reads
  // what it has set.
  static constexpr int kQuietMs = 250;
  // Quiet moments in a row that end with a correction, at most.
  static constexpr int kMaxSettles = 4;
  // How long after a big state a move is taken for its end, not the user's.
  static constexpr int kBurstMs = 1000;

  // Not before the window is mapped: while the window manager frames a new
  // window, Qt reports where the window is in its frame, and where the
  // frame is before it is placed (openbox: 1,26, then 0,0, then a size of
  // 100 x 30, each for a moment). Taken for the user's move, or put right
  // at that place, it would leave the window in the top left corner.
  bool Keeping() const {
    const QWindow* handle = window_.windowHandle();
    return window_.isVisible() && handle != nullptr && handle->isExposed() &&
           HasFixedSize(window_) && home_.isValid() &&
           (window_.windowState() & Qt::WindowMinimized) == 0;
  }

  void Check() {
    check_pending_ = false;
    if (!Keeping()) return;
    const Qt::WindowStates state = window_.windowState();
    if ((state & kBigStates) != 0) {
      returning_ = true;
      corrections_ = 0;
      settles_ = 0;
      last_big_.start();
      window_.setWindowState(state & ~kBigStates);
      return;
    }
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
    if (now.size() != window_.minimumSize()) {
      // Resized by another program: back to its size and place.
      if (corrections_ < kMaxCorrections) {
        ++corrections_;
        window_.setGeometry(QRect(home_.topLeft(), window_.minimumSize()));
      }
      return;
    }
    // Moved at its own size while normal: by the user, or by the window
    // manager keeping it on its desktop. It belongs there now; but not
    // while a burst of big states may still be ending, where a window
    // manager lets go of the window anywhere (i3 at 0,0).
    if (X11InBigState(window_.winId())) return;
    if (last_big_.isValid() && last_big_.elapsed() < kBurstMs) {
      if (now != home_) returning_ = true;
      return;
    }
    home_ = now;
  }

  // The window manager has been quiet: what it has set now stands.
  void Settle() {
    if (!Keeping()) return;
    corrections_ = 0;
    const bool big = X11InBigState(window_.winId());
    const bool wrong_size = window_.size() != window_.minimumSize();
    if (!big && !wrong_size) {
      settles_ = 0;
      return;
    }
    if (++settles_ > kMaxSettles) return;
    if (big) {
      returning_ = true;
      last_big_.start();
      RequestX11NormalState(window_.winId());
    } else {
      window_.setGeometry(QRect(home_.topLeft(), window_.minimumSize()));
    }
  }

  QWidget& window_;
  QRect home_;
  int corrections_ = 0;
  int settles_ = 0;
  bool returning_ = false;
  bool check_pending_ = false;
  QTimer settle_;
  QElapsedTimer last_big_;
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
