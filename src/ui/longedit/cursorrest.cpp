/*
 * Stops the text cursors blinking once the user has been idle for a delay. One filter on the whole
 * application restarts a timer on each key, input-method, mouse-press, double-click or focus-in
 * event. When the timer fires, it saves the style hints' cursor flash time and sets it to zero;
 * the next such event puts the saved time back. RestCursorsWhenIdle creates the single instance,
 * owned by the application, and only for a GUI application. SetCursorRestDelay creates it if
 * needed and restarts the countdown with the new delay.
 */
#include "ui/longedit/cursorrest.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>
#include <QTimerEvent>

namespace korvane {
namespace {

class TCursorRest : public QObject {
 public:
  explicit TCursorRest(QCoreApplication& app) : QObject(&app) {
    app.installEventFilter(this);
    // Starts the first countdown, so cursors rest even if no input ever arrives.
    Wake();
  }
  TCursorRest(const TCursorRest&) = delete;
  TCursorRest& operator=(const TCursorRest&) = delete;

  bool Resting() const { return resting_; }
  void SetDelay(int ms) {
    delay_ms_ = ms;
    Wake();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::InputMethod:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::FocusIn:
        Wake();
        break;
      default:
        break;
    }
    // The filter only watches: it returns the base result, so every event still reaches its
    // target.
    return QObject::eventFilter(watched, event);
  }

  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() != rest_.timerId()) {
      QObject::timerEvent(event);
      return;
    }
    rest_.stop();
    QStyleHints* hints = QGuiApplication::styleHints();
    // Read just before zeroing it, so Wake restores whatever flash time was in force when the rest
    // began.
    working_flash_ms_ = hints->cursorFlashTime();
    resting_ = true;
    hints->setCursorFlashTime(0);  // the cursor stays shown
  }

 private:
  // The blinking goes on (or again) and the rest is due delay_ms_ from now.
  void Wake() {
    if (resting_) {
      resting_ = false;
      QGuiApplication::styleHints()->setCursorFlashTime(working_flash_ms_);
    }
    rest_.start(delay_ms_, this);
  }

  QBasicTimer rest_;
  int delay_ms_ = kCursorRestMs;
  // Meaningful only while resting_ is true.
  int working_flash_ms_ = 0;
  bool resting_ = false;
};

QPointer<TCursorRest>& Instance() {
  // Becomes null if the application destroys the object, so a later RestCursorsWhenIdle creates a
  // new one.
  static QPointer<TCursorRest> rest;
  return rest;
}

}  // namespace

void RestCursorsWhenIdle() {
  if (Instance() != nullptr || QCoreApplication::instance() == nullptr) return;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
  Instance() = new TCursorRest(*QCoreApplication::instance());
}

bool CursorsResting() { return Instance() != nullptr && Instance()->Resting(); }

void SetCursorRestDelay(int ms) {
  RestCursorsWhenIdle();
  if (Instance() != nullptr) Instance()->SetDelay(ms);
}

}  // namespace korvane
