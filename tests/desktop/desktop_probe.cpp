// Runs inside the real program for the desktop tests, loaded with
// LD_PRELOAD, and reports on standard output, one line each, prefixed
// "probe: ":
//   shown|hidden NAME [WxH]      a window was shown or hidden (its client size)
//   exposed NAME WxH             a window is on the screen
//   control NAME X Y W H         a control of the main window, in its client area
//   focus NAME                   the keyboard focus moved
//   text NAME TEXT               a field's text changed
//   keydone KEY FOCUS [TEXT]     a key press has been handled; where the focus
//                                is then, and that field's text
//   menu ACTION|ACTION...        a menu was shown, with its actions' texts
//                                (a tab before a shortcut shown as " \t ")
//   dragmove NAME                a drag moved over a control (a text box's
//                                view counts as the box)
//   dropdone NAME                a drop on a control has been handled
// The input comes from outside (xdotool); the probe only watches. With
// KORVANE_DESKTOP_PROBE set to a drive it also acts, for Wayland, where no
// outside input reaches a headless compositor:
//   exit      wait for the main window, press Exit
//   hold      open the main window, the info window and the error dialog
//             in turn; with each one shown report
//               ready NAME WxH [OWN TITLE BAR BUTTONS] TITLE
//             and wait for a line on standard input before going on (the
//             test looks at the window from the compositor's side meanwhile);
//             then answer the dialogs and press Exit
//   exit-with:balloon|menu
//             open a note (a refused key in "Frequency") or the background's
//             context menu, and press Exit 50 ms later, with it still open
//   race:STATE:MS
//             ask for the main window to be maximised, MS ms later for STATE
//             (minimized as its title bar does, normal or fullscreen), then
//             let the compositor
//             answer for a second and press Exit
//   maximise[:NAME,...]
//             open the main window, the info window and the error dialog
//             in turn; ask the compositor to maximise each one named (all
//             without names) the way the title bar's maximise button does,
//             and report its size before and after:
//               before|after NAME WxH STATES window WxH
//             then answer the dialogs and press Exit
// A Wayland protocol error seen by the probe's own round trips is reported
// as "wayland-error ...". Nothing of it is part of the program.
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// --- The program's Wayland connection ----------------------------------------

extern "C" {
struct wl_display;
struct wl_event_queue;
struct wl_interface {
  const char* name;  // the first member of libwayland's struct
};
}

namespace {

wl_display* g_display = nullptr;
// Whether any window has had the keyboard (the compositor has one to give).
bool g_keyboard_seen = false;

void* WaylandSymbol(const char* name) {
  static void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
  return library != nullptr ? dlsym(library, name) : nullptr;
}

template <typename Function>
Function WaylandFunction(const char* name) {
  void* symbol = WaylandSymbol(name);
  Function function;
  static_assert(sizeof function == sizeof symbol);
  std::memcpy(&function, &symbol, sizeof function);
  return function;
}

}  // namespace

// Qt's Wayland plugin opens its connection through this; the probe keeps it
// to make round trips of its own. The program opens a short connection of
// its own too, to ask what the compositor offers: the probe keeps the one
// that stays open.
extern "C" __attribute__((visibility("default"))) wl_display* wl_display_connect(const char* name) {
  using Connect = wl_display* (*)(const char*);
  static const auto real = WaylandFunction<Connect>("wl_display_connect");
  wl_display* display = real != nullptr ? real(name) : nullptr;
  if (g_display == nullptr) g_display = display;
  return display;
}

extern "C" __attribute__((visibility("default"))) void wl_display_disconnect(wl_display* display) {
  using Disconnect = void (*)(wl_display*);
  static const auto real = WaylandFunction<Disconnect>("wl_display_disconnect");
  if (display == g_display) g_display = nullptr;
  if (real != nullptr) real(display);
}

namespace {

void Say(const QString& line) {
  std::fputs(("probe: " + line + "\n").toUtf8().constData(), stdout);
  std::fflush(stdout);
}

QString NameOf(const QObject* object) {
  if (object == nullptr) return QStringLiteral("<none>");
  return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                        : object->objectName();
}

QString SizeText(QSize size) {
  return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// A round trip to the compositor: every request made so far has been
// handled, and its answers are read; Qt dispatches them at its next turn of
// the event loop. The round trip runs on a queue of the probe's own, so that
// no event of Qt's is dispatched behind its back. False after a protocol
// error.
bool RoundTrip() {
  if (g_display == nullptr) return true;
  using CreateQueue = wl_event_queue* (*)(wl_display*);
  using Trip = int (*)(wl_display*, wl_event_queue*);
  using Error = int (*)(wl_display*);
  using ProtocolError = uint32_t (*)(wl_display*, const wl_interface**, uint32_t*);
  static const auto create_queue = WaylandFunction<CreateQueue>("wl_display_create_queue");
  static const auto trip = WaylandFunction<Trip>("wl_display_roundtrip_queue");
  static const auto error = WaylandFunction<Error>("wl_display_get_error");
  static const auto protocol = WaylandFunction<ProtocolError>("wl_display_get_protocol_error");
  if (create_queue == nullptr || trip == nullptr) return true;
  // Never destroyed: Qt disconnects the display at exit, and a queue
  // destroyed after that would touch freed memory.
  static wl_event_queue* const queue = create_queue(g_display);
  if (queue == nullptr || trip(g_display, queue) >= 0) return true;
  const int code = error(g_display);
  QString what = QStringLiteral("wayland-error %1 (%2)").arg(code).arg(std::strerror(code));
  if (code == EPROTO) {
    const wl_interface* interface = nullptr;
    uint32_t id = 0;
    const uint32_t number = protocol(g_display, &interface, &id);
    what += QStringLiteral(": protocol error %1 on %2@%3")
                .arg(number)
                .arg(interface != nullptr ? interface->name : "?")
                .arg(id);
  }
  Say(what);
  return false;
}

QWidget* TopLevel(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
  }
  return nullptr;
}

void Press(QWidget* window, const char* name) {
  if (window == nullptr) return;
  if (auto* button = window->findChild<QAbstractButton*>(name)) button->click();
}

// --- Watching ------------------------------------------------------------------

class Watcher : public QObject {
 public:
  explicit Watcher(QObject* parent) : QObject(parent) {
    connect(qApp, &QApplication::focusChanged, this,
            [](QWidget*, QWidget* now) { Say("focus " + NameOf(now)); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [](QWindow* window) {
      if (window != nullptr) g_keyboard_seen = true;
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
        if (auto* w = qobject_cast<QWidget*>(watched); w != nullptr && w->isWindow()) {
          const bool shown = event->type() == QEvent::Show;
          Say((shown ? "shown " : "hidden ") + NameOf(w) +
              (shown ? " " + SizeText(w->size()) : ""));
          if (shown && w->objectName() == QLatin1String("frmMain")) WatchMain(w);
          if (auto* menu = qobject_cast<QMenu*>(w); shown && menu != nullptr) {
            QStringList texts;
            for (const QAction* action : menu->actions()) {
              if (!action->isSeparator()) texts << action->text().replace('\t', " \\t ");
            }
            Say("menu " + texts.join('|'));
          }
        }
        break;
      case QEvent::Expose:
        if (auto* window = qobject_cast<QWindow*>(watched); window != nullptr) {
          const bool exposed = window->isExposed();
          if (exposed != exposed_.contains(window)) {
            if (exposed) {
              exposed_.push_back(window);
            } else {
              exposed_.removeAll(window);
            }
            const QString name = NameOf(watched).remove(QRegularExpression("Window$"));
            Say((exposed ? "exposed " : "unexposed ") + name + " " + SizeText(window->size()));
          }
        }
        break;
      case QEvent::KeyPress:
        // Each key press reaches the top-level QWindow once; what it did is
        // done when the event loop runs again.
        if (watched->isWindowType()) {
          const int key = static_cast<QKeyEvent*>(event)->key();
          QTimer::singleShot(0, this, [key] {
            QWidget* focus = QApplication::focusWidget();
            QString line = QStringLiteral("keydone 0x%1 %2").arg(key, 0, 16).arg(NameOf(focus));
            if (auto* edit = qobject_cast<QLineEdit*>(focus)) line += " " + edit->text();
            Say(line);
          });
        }
        break;
      case QEvent::DragMove:
      case QEvent::Drop: {
        QObject* control = watched;
        if (control->objectName().startsWith(QLatin1String("qt_scrollarea"))) {
          control = control->parent();
        }
        const QString name = NameOf(control);
        if (event->type() == QEvent::DragMove) {
          Say("dragmove " + name);
        } else {
          QTimer::singleShot(0, this, [name] { Say("dropdone " + name); });
        }
        break;
      }
      default:
        break;
    }
    return false;
  }

 private:
  void WatchMain(QWidget* main) {
    if (watched_main_ == main) return;
    watched_main_ = main;
    const qreal ratio = main->devicePixelRatioF();
    const auto device = [ratio](int v) { return qRound(v * ratio); };
    for (QWidget* control : main->findChildren<QWidget*>()) {
      if (qobject_cast<QLineEdit*>(control) == nullptr &&
          qobject_cast<QAbstractButton*>(control) == nullptr) {
        continue;
      }
      const QPoint at = control->mapTo(main, QPoint(0, 0));
      Say(QStringLiteral("control %1 %2 %3 %4 %5")
              .arg(NameOf(control))
              .arg(device(at.x()))
              .arg(device(at.y()))
              .arg(device(control->width()))
              .arg(device(control->height())));
      if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        connect(edit, &QLineEdit::textChanged, this,
                [edit](const QString& text) { Say("text " + NameOf(edit) + " " + text); });
      }
    }
  }

  QPointer<QWidget> watched_main_;
  QList<QWindow*> exposed_;
};

// --- Driving (Wayland) ---------------------------------------------------------

// A list of steps run one per timer tick; a step returns false to be run
// again at the next tick. A step that waits too long ends the program with
// status 3, which no ordinary ending gives.
class Script : public QObject {
 public:
  using Step = std::function<bool()>;
  explicit Script(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  }
  void Add(const QString& what, Step step) { steps_.push_back({what, std::move(step)}); }
  void Start() { timer_.start(10); }

 private:
  void Tick() {
    if (next_ >= steps_.size()) {
      timer_.stop();
      return;
    }
    if (steps_[next_].second()) {
      ++next_;
      ticks_ = 0;
    } else if (++ticks_ > 1000) {
      Say("timeout waiting for: " + steps_[next_].first);
      timer_.stop();
      QCoreApplication::exit(3);
    }
  }

  QTimer timer_;
  std::vector<std::pair<QString, Step>> steps_;
  std::size_t next_ = 0;
  int ticks_ = 0;
};

QWidget* ModalNamed(const char* name) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || modal->objectName() != QLatin1String(name)) return nullptr;
  return modal;
}

QString StatesText(Qt::WindowStates states) {
  QStringList names;
  if (states.testFlag(Qt::WindowMaximized)) names << "maximized";
  if (states.testFlag(Qt::WindowFullScreen)) names << "fullscreen";
  if (states.testFlag(Qt::WindowMinimized)) names << "minimized";
  return names.isEmpty() ? QStringLiteral("normal") : names.join('+');
}

// Waits until the window is exposed, then lets the compositor answer
// everything asked so far.
void AddWaitExposed(Script& script, const QString& name, const std::function<QWidget*()>& find) {
  script.Add("exposed " + name, [find] {
    QWidget* w = find();
    return w != nullptr && w->windowHandle() != nullptr && w->windowHandle()->isExposed();
  });
  // A compositor with a keyboard (KWin, mutter) gives each new window the
  // keyboard, which a person's first click or key needs: there the probe
  // acts on a window only once it has it. (Qt 6.4 crashes when the keyboard
  // reaches a window already closed and a window then asks to be activated;
  // nobody closes a window that fast.)
  script.Add("active " + name, [find] {
    QWidget* w = find();
    return !g_keyboard_seen ||
           (w != nullptr && QGuiApplication::focusWindow() == w->windowHandle());
  });
  script.Add("round trip", [] {
    RoundTrip();
    return true;
  });
}

// Asks for the window to be maximised the way Qt's title bar does, and
// reports its size before and after. Between the request and the report, a
// few event-loop turns each with a round trip: the compositor's answer is
// received, applied and committed, and the compositor has judged the commit.
void AddMaximise(Script& script, const QString& name, const std::function<QWidget*()>& find,
                 const QStringList& targets) {
  if (!targets.isEmpty() && !targets.contains(name)) return;
  auto report = [find, name](const char* when) {
    QWidget* w = find();
    if (w == nullptr) {
      Say(QStringLiteral("%1 %2 gone").arg(when, name));
      return;
    }
    Say(QStringLiteral("%1 %2 %3 %4 window %5")
            .arg(when, name, SizeText(w->size()), StatesText(w->windowHandle()->windowStates()),
                 SizeText(w->windowHandle()->size())));
  };
  auto size_before = std::make_shared<QSize>();
  script.Add("before " + name, [report, find, size_before] {
    report("before");
    *size_before = find()->size();
    return true;
  });
  script.Add("maximise " + name, [find] {
    QWindow* window = find()->windowHandle();
    window->setWindowStates(window->windowStates() | Qt::WindowMaximized);
    return true;
  });
  // At least five turns; then, while the window is not back at its size
  // and state, up to two seconds more: a compositor may answer in steps.
  auto turns = std::make_shared<int>(0);
  script.Add("settle " + name, [turns, find, size_before] {
    RoundTrip();
    if (++*turns < 5) return false;
    QWidget* w = find();
    const bool back = w == nullptr || (w->size() == *size_before && w->windowHandle() != nullptr &&
                                       w->windowHandle()->windowStates() == Qt::WindowNoState);
    return back || *turns >= 200;
  });
  script.Add("after " + name, [report] {
    report("after");
    return true;
  });
  // Back to normal, so the next window opens over a window of its own size.
  script.Add("restore " + name, [find] {
    if (QWidget* w = find(); w != nullptr) w->windowHandle()->setWindowStates(Qt::WindowNoState);
    RoundTrip();
    return true;
  });
}

// Lines read from standard input so far, and taken by the steps.
int g_lines_read = 0;
int g_lines_taken = 0;

void ReadInputLines() {
  auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      notifier->setEnabled(false);
      return;
    }
    g_lines_read += static_cast<int>(std::count(buffer, buffer + n, '\n'));
  });
}

// Reports the shown window and waits for the test to let it go on.
void AddHold(Script& script, const QString& name, const std::function<QWidget*()>& find) {
  script.Add("ready " + name, [find, name] {
    QWidget* w = find();
    if (w == nullptr) return false;
    // The buttons of the window's own title bar, where it draws one.
    QStringList bar;
    for (const QWidget* button : w->findChildren<QWidget*>(QRegularExpression("^TitleBar.+"))) {
      if (button->objectName() != QLatin1String("TitleBarTitle")) bar << button->objectName();
    }
    bar.sort();
    Say(QStringLiteral("ready %1 %2 [%3] %4")
            .arg(name, SizeText(w->size()), bar.join(','), w->windowTitle()));
    return true;
  });
  script.Add("a line on standard input", [] {
    if (g_lines_taken >= g_lines_read) return false;
    ++g_lines_taken;
    return true;
  });
}

void StartDrive(const QString& drive) {
  const QStringList targets = drive.section(':', 1).split(',', Qt::SkipEmptyParts);
  auto* script = new Script(qApp);
  const auto main = [] { return TopLevel("frmMain"); };
  const auto info = [] { return TopLevel("frmInfo"); };
  const auto error = [] { return ModalNamed("ErrorDialog"); };
  const bool hold = drive == "hold";
  if (hold) ReadInputLines();
  const auto at = [&script, &targets, hold](const QString& name,
                                            const std::function<QWidget*()>& find) {
    if (hold) {
      AddHold(*script, name, find);
    } else {
      AddMaximise(*script, name, find, targets);
    }
  };
  AddWaitExposed(*script, "frmMain", main);
  if (drive.startsWith("maximise") || hold) {
    at("frmMain", main);
    // Each dialog runs its own event loop; it is opened from a timer so the
    // script's ticks go on inside it.
    script->Add("open frmInfo", [main] {
      QTimer::singleShot(0, qApp, [main] { Press(main(), "Button4"); });
      return true;
    });
    AddWaitExposed(*script, "frmInfo", info);
    at("frmInfo", info);
    script->Add("close frmInfo", [info] {
      if (QWidget* w = info()) w->close();
      return info() == nullptr;
    });
    script->Add("provoke ErrorDialog", [main] {
      QTimer::singleShot(0, qApp, [main] {
        if (QWidget* w = main()) w->findChild<QLineEdit*>("leDipoleFrq")->setText("0");
      });
      return true;
    });
    AddWaitExposed(*script, "ErrorDialog", error);
    at("ErrorDialog", error);
    script->Add("answer ErrorDialog", [error] {
      if (QWidget* w = error()) Press(w, "OK");
      return error() == nullptr;
    });
  }
  if (drive.startsWith("race:")) {
    const QString state = drive.section(':', 1, 1);
    const int ms = drive.section(':', 2, 2).toInt();
    auto since = std::make_shared<QElapsedTimer>();
    script->Add("maximise", [main, since] {
      main()->windowHandle()->setWindowStates(Qt::WindowMaximized);
      since->start();
      return true;
    });
    script->Add("then " + state, [main, since, ms, state] {
      if (since->elapsed() < ms) return false;
      // As the window's own title bar minimises it.
      if (state == "minimized") {
        main()->showMinimized();
      } else {
        main()->windowHandle()->setWindowStates(state == "fullscreen" ? Qt::WindowFullScreen
                                                                      : Qt::WindowNoState);
      }
      since->start();
      return true;
    });
    script->Add("a second", [since] {
      RoundTrip();
      return since->elapsed() >= 1000;
    });
  }
  if (drive.startsWith("exit-with:")) {
    const QString what = drive.section(':', 1);
    script->Add("open " + what, [main, what] {
      QWidget* w = main();
      if (w == nullptr) return false;
      if (what == "balloon") {
        QWidget* field = w->findChild<QLineEdit*>("leFreq");
        field->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QCoreApplication::sendEvent(field, &press);
      } else {
        // The menu runs a loop of its own; the script's ticks go on in it.
        QTimer::singleShot(0, w, [w] {
          QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(4, 4),
                                 w->mapToGlobal(QPoint(4, 4)));
          QCoreApplication::sendEvent(w, &menu);
        });
      }
      return true;
    });
    auto since = std::make_shared<QElapsedTimer>();
    script->Add("shown " + what, [since, what] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        const bool popup = what == "balloon" ? w->objectName() == QLatin1String("Balloon")
                                             : qobject_cast<QMenu*>(w) != nullptr;
        if (popup && w->isVisible()) {
          Say("popup " + what);
          since->start();
          return true;
        }
      }
      return false;
    });
    script->Add("50 ms", [since] { return since->elapsed() >= 50; });
  }
  script->Add("exit", [main] {
    if (QWidget* w = main()) Say("exit " + SizeText(w->size()));
    Press(main(), "Button3");
    return true;
  });
  script->Start();
}

// A crash of the program shows its stack on standard error, which the tests
// print with the program's output. Only async-signal-safe calls, then the
// signal's own end.
void ReportCrash(int signal_number) {
  static const char head[] = "probe: crashed; the stack:\n";
  (void)!write(STDERR_FILENO, head, sizeof head - 1);
  void* frames[64];
  backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void ReportCrashes() {
  void* frame = nullptr;
  backtrace(&frame, 1);  // loads the unwinder now, not inside the handler
  for (const int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    std::signal(signal_number, ReportCrash);
  }
}

void StartProbe() {
  ReportCrashes();
  qApp->installEventFilter(new Watcher(qApp));
  const QString drive = qEnvironmentVariable("KORVANE_DESKTOP_PROBE");
  if (drive == "exit" || drive.startsWith("exit-with:") || drive.startsWith("race:") ||
      drive == "hold" || drive.startsWith("maximise")) {
    StartDrive(drive);
  }
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
