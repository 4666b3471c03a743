// What the long-text benchmarks and the cost gates share: the text they put
// in a field, a message-box answerer that waits for the box to paint, and
// the CPU time of the calling thread.
#pragma once

#include <time.h>

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include "ui/dialogs/messageview.h"

namespace korvane::bench {

// A number-like text of n characters.
inline QString Digits(qsizetype n) {
  QString s(n, u'1');
  for (qsizetype i = 0; i < n; i += 7) s[i] = QChar(u'0' + static_cast<int>(i % 10));
  return s;
}

// The CPU time the calling thread has used, in seconds. Other processes on
// the machine do not add to it, as they add to wall-clock time.
inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Answers every message box with OK as soon as it has painted, so that a
// dialog's time runs until the user could have seen it.
class TAnswerOnPaint : public QObject {
 public:
  TAnswerOnPaint() { qApp->installEventFilter(this); }
  int Answered() const { return answered_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<korvane::TMessageBox*>(watched);
    if (box == nullptr) return false;
    if (event->type() == QEvent::Show) shown_ = box;
    if (event->type() == QEvent::Paint && box == shown_) {
      shown_ = nullptr;
      if (auto* ok = box->findChild<QPushButton*>("OK")) {
        QTimer::singleShot(0, ok, &QPushButton::click);
        ++answered_;
      }
    }
    return false;
  }

 private:
  QObject* shown_ = nullptr;  // shown and not painted yet
  int answered_ = 0;
};

}  // namespace korvane::bench
