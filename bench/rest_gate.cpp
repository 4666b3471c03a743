// The rest gate: the real program at rest. Runs Korvane's own start-up
// (RunKorvane, both windows, on whatever platform QT_QPA_PLATFORM names),
// and once the main window is exposed pastes a long text into the focused
// field as a user would (Ctrl+V), waits until the text cursor has stopped
// blinking, and then counts for a span of seconds
//   - the timer events that reach any object of the program, and
//   - the wake-ups of every thread of the process (/proc/self/task/*/status:
//     voluntary context switches, each one a sleep that something ended;
//     involuntary ones, the thread preempted while it ran, are shown too),
// less the one wake-up that ends the span, which is the gate's own. A
// program at rest has neither. The exit status is 0 when it held, 1 when
// not (or the program's own when that is not 0).
//
// Environment: KORVANE_REST_SECONDS (the span, default 20),
// KORVANE_REST_CHARS (the text pasted, default 4,000,000; 0 pastes nothing),
// KORVANE_REST_SETTLE_MS (from the paste to the span, default the cursor's
// rest delay and 1.5 s).
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QBasicTimer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "app/startup.h"
#include "longtext.h"
#include "ui/longedit/cursorrest.h"

namespace {

int g_status = 1;  // until the span has been measured and held

long EnvNumber(const char* name, long fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtol(value, nullptr, 10) : fallback;
}

struct ThreadCounts {
  std::string name;
  long voluntary = 0;
  long involuntary = 0;
};

// Every thread of the process now, by its id.
std::map<int, ThreadCounts> Threads() {
  std::map<int, ThreadCounts> threads;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile status(tasks.filePath(id) + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly)) continue;
    ThreadCounts counts;
    for (const QByteArray& line : status.readAll().split('\n')) {
      const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
      if (line.startsWith("Name:")) counts.name = value.toStdString();
      if (line.startsWith("voluntary_ctxt_switches:")) counts.voluntary = value.toLong();
      if (line.startsWith("nonvoluntary_ctxt_switches:")) counts.involuntary = value.toLong();
    }
    threads[id.toInt()] = counts;
  }
  return threads;
}

double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

class TRestGate : public QObject {
 public:
  TRestGate()
      : seconds_(EnvNumber("KORVANE_REST_SECONDS", 20)),
        chars_(EnvNumber("KORVANE_REST_CHARS", 4'000'000)),
        settle_ms_(EnvNumber("KORVANE_REST_SETTLE_MS", korvane::kCursorRestMs + 1500)) {
    qApp->installEventFilter(this);
    deadline_.start(60'000, this);  // the window never showed, or the span never ended
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == this) return false;
    if (event->type() == QEvent::Timer) ++timer_events_;
    if (event->type() == QEvent::Expose && !exposed_ && watched->isWindowType()) {
      const auto* window = static_cast<const QWindow*>(watched);
      if (window->isTopLevel() && window->isExposed()) {
        exposed_ = true;
        step_.start(500, this);  // the focus arrives with the activation
      }
    }
    return false;
  }

  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() == deadline_.timerId()) {
      std::printf("rest          %s: FAILED\n",
                  exposed_ ? "the span did not end" : "the main window was never exposed");
      Finish();
    } else if (event->timerId() == step_.timerId()) {
      step_.stop();
      if (!pasted_) {
        Paste();
      } else if (!measuring_) {
        Begin();
      } else {
        End();
      }
    }
  }

 private:
  void Paste() {
    pasted_ = true;
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
      std::printf("rest          no field has the focus: FAILED\n");
      Finish();
      return;
    }
    if (chars_ > 0) {
      QGuiApplication::clipboard()->setText(korvane::bench::Digits(chars_));
      for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QCoreApplication::sendEvent(focus, &key);
      }
      const auto* field = qobject_cast<const QWidget*>(focus);
      if (field != nullptr && field->property("text").toString().size() < chars_) {
        std::printf("rest          the paste did not go in: FAILED\n");
        Finish();
        return;
      }
    }
    step_.start(static_cast<int>(settle_ms_), this);
  }

  void Begin() {
    measuring_ = true;
    timer_events_ = 0;
    before_ = Threads();
    cpu_ms_ = ProcessCpuMs();
    step_.start(static_cast<int>(seconds_ * 1000), this);
  }

  void End() {
    const double cpu_ms = ProcessCpuMs() - cpu_ms_;
    const std::map<int, ThreadCounts> after = Threads();
    const int timers = timer_events_;
    const std::string name = QGuiApplication::platformName().toStdString();
    const char* platform = name.c_str();
    long wake_ups = 0;
    long preempted = 0;
    std::string detail;
    for (const auto& [id, counts] : after) {
      const auto was = before_.find(id);
      const ThreadCounts start = was != before_.end() ? was->second : ThreadCounts{};
      long voluntary = counts.voluntary - start.voluntary;
      if (id == getpid()) --voluntary;  // the end of the span
      const long involuntary = counts.involuntary - start.involuntary;
      wake_ups += voluntary;
      preempted += involuntary;
      detail += (detail.empty() ? "" : ", ") + counts.name + " " + std::to_string(voluntary) + "+" +
                std::to_string(involuntary);
    }
    const std::string span = std::to_string(seconds_) + " s";
    const bool timers_ok = timers == 0;
    const bool wake_ups_ok = wake_ups == 0;
    std::printf("rest (%s) timer events in %s, a field holding %ld characters %6d  bound 0  %s\n",
                platform, span.c_str(), chars_, timers, timers_ok ? "ok" : "FAILED");
    std::printf(
        "rest (%s) wake-ups of its %zu threads in %s %6ld  bound 0  %s  (%s woken+preempted; "
        "%.1f ms of CPU)\n",
        platform, after.size(), span.c_str(), wake_ups, wake_ups_ok ? "ok" : "FAILED",
        detail.c_str(), cpu_ms);
    std::fflush(stdout);
    g_status = timers_ok && wake_ups_ok ? 0 : 1;
    Finish();
  }

  void Finish() {
    std::fflush(stdout);
    step_.stop();
    deadline_.stop();
    qApp->removeEventFilter(this);
    QCoreApplication::quit();
  }

  const long seconds_;
  const long chars_;
  const long settle_ms_;
  QBasicTimer deadline_;
  QBasicTimer step_;
  bool exposed_ = false;
  bool pasted_ = false;
  bool measuring_ = false;
  int timer_events_ = 0;
  double cpu_ms_ = 0;
  std::map<int, ThreadCounts> before_;
};

void ArmRestGate() { new TRestGate; }

}  // namespace
Q_COREAPP_STARTUP_FUNCTION(ArmRestGate)

int main(int argc, char** argv) {
  const int status = korvane::RunKorvane(argc, argv);
  return status != 0 ? status : g_status;
}
