// Start-up probe for the start-up comparison. It prints
//   ready <peak resident KiB> <CPU µs> <loaded> <application> <now> <blocked>
// (the CPU time is the user and system time of all the process's threads so
// far; Linux splits the two only by sampling, so they are reported as one;
// the next three are CLOCK_MONOTONIC nanoseconds: when the program's own
// static initialisation ran, that is, once it was loaded and linked; when the
// application object was being constructed; and the moment of the report;
// the last is the nanoseconds the main thread spent blocked since it was
// loaded, neither running nor waiting for a CPU)
// and ends the program at one of two moments, chosen by the variable
// KORVANE_PROBE_AT:
//   (unset)  the first pass of the event loop, after the window was shown;
//   expose   the first Expose event that finds a top-level window exposed,
//            that is, once the window system has mapped the main window
//            (under X11: the server mapped it and Qt has read the Expose),
//            before Qt paints it.
// With KORVANE_PROBE_DUMP set, it first writes every top-level widget tree to
// stderr (Qt class, geometry, state, font, text), so that two programs that
// claim to build the same window can be compared line by line. Linked only
// into the benchmark builds of the programs.
#pragma once

#include <sys/resource.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "procstatus.h"

namespace korvane::bench {

inline long long MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// The calling thread's time on a CPU and waiting for one, in ns, since it
// started (/proc/thread-self/schedstat); 0 when it cannot be read.
struct RunTimes {
  long long on_cpu = 0;
  long long runnable = 0;
};
inline RunTimes ThreadRunTimes() {
  RunTimes times;
  if (std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
    if (std::fscanf(f, "%lld %lld", &times.on_cpu, &times.runnable) != 2) times = {};
    std::fclose(f);
  }
  return times;
}

inline const long long g_loaded_ns = MonotonicNs();
inline const RunTimes g_loaded_run = ThreadRunTimes();
inline long long g_application_ns = 0;

// The nearest Qt class of a widget: a program's own control classes count
// as the Qt widget kind they are made of.
inline const char* QtKind(const QWidget& w) {
  const QMetaObject* meta = w.metaObject();
  while (meta->superClass() != nullptr && meta->className()[0] != 'Q') meta = meta->superClass();
  return meta->className();
}

inline void DumpWidget(const QWidget& w, int depth) {
  const QRect g = w.geometry();
  std::fprintf(stderr, "%*s%s %d,%d %dx%d%s%s font=%s/%d", depth * 2, "", QtKind(w), g.x(), g.y(),
               g.width(), g.height(), w.isHidden() ? " hidden" : "",
               w.isEnabled() ? "" : " disabled", qUtf8Printable(w.font().family()),
               w.font().pixelSize());
  if (w.isWindow()) {
    std::fprintf(stderr, " flags=0x%x min=%dx%d max=%dx%d title=\"%s\"",
                 static_cast<unsigned>(w.windowFlags().toInt()), w.minimumWidth(),
                 w.minimumHeight(), w.maximumWidth(), w.maximumHeight(),
                 qUtf8Printable(w.windowTitle()));
  }
  QString text;
  if (const auto* label = qobject_cast<const QLabel*>(&w)) text = label->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(&w)) text = edit->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) text = button->text();
  if (const auto* box = qobject_cast<const QGroupBox*>(&w)) text = box->title();
  if (const auto* combo = qobject_cast<const QComboBox*>(&w)) {
    text = QString::number(combo->count()) + " items, " + combo->currentText();
  }
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&w)) {
    text = QString::number(memo->toPlainText().size()) + " characters";
  }
  if (!text.isEmpty()) std::fprintf(stderr, " \"%s\"", qUtf8Printable(text));
  std::fputc('\n', stderr);
  for (const QObject* child : w.children()) {
    if (child->isWidgetType()) DumpWidget(*static_cast<const QWidget*>(child), depth + 1);
  }
}

inline void Report() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  if (std::getenv("KORVANE_PROBE_DUMP") != nullptr) {
    for (const QWidget* top : QApplication::topLevelWidgets()) {
      if (top->parentWidget() == nullptr) DumpWidget(*top, 0);
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto us = [](const timeval& t) { return t.tv_sec * 1000000L + t.tv_usec; };
  // The main thread's time off the CPU and not waiting for one since it was
  // loaded: a sleep, a wait for another thread or process, a read. The
  // machine's load leaves it as it is, where it lengthens the whole start.
  const long long now = MonotonicNs();
  const RunTimes run = ThreadRunTimes();
  const long long blocked = (now - g_loaded_ns) - (run.on_cpu - g_loaded_run.on_cpu) -
                            (run.runnable - g_loaded_run.runnable);
  std::printf("ready %ld %ld %lld %lld %lld %lld\n", support::PeakResidentKiB(),
              us(usage.ru_utime) + us(usage.ru_stime), g_loaded_ns, g_application_ns, now, blocked);
  std::fflush(stdout);
  QCoreApplication::exit(0);
}

class ExposeProbe : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && watched->isWindowType()) {
      const auto* window = static_cast<const QWindow*>(watched);
      if (window->isTopLevel() && window->isExposed()) Report();
    }
    return false;
  }
};

// Runs as the application object is constructed.
inline void ArmStartupProbe() {
  g_application_ns = MonotonicNs();
  const char* at = std::getenv("KORVANE_PROBE_AT");
  if (at != nullptr && qstrcmp(at, "expose") == 0) {
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new ExposeProbe(application));
    return;
  }
  // The zero timer fires at the first pass of the first event loop, after
  // the window has been shown.
  QTimer::singleShot(0, [] { Report(); });
}

}  // namespace korvane::bench
