// Shared helpers of the GUI tests: pinning the number format, creating and
// destroying the windows, answering the modal dialogs that a test provokes,
// and a few ways of looking at focus and input.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include <QRegularExpression>
#include <QTest>

#include "ui/controls/regional.h"
#include "ui/dialogs/ending.h"
#include "ui/dialogs/messageview.h"
#include "ui/platform/scaling.h"

namespace korvane::testing {

// Makes the regional source give these separator texts and loads them.
inline void PinFormat(char16_t decimal, char16_t thousands) {
  SetRegionalSource([decimal, thousands] {
    RegionalTexts texts;
    texts.decimal = std::u16string(1, decimal);
    texts.thousands = std::u16string(1, thousands);
    return texts;
  });
  LoadNumberFormat();
}

namespace detail {
inline QtMessageHandler g_next_message_handler = nullptr;
// The offscreen platform notes the window operations it lacks (size hints,
// raise() when a modal window closes); those notes say nothing about the
// program and are dropped, every other message goes on to the test log.
inline void DropPlatformNotes(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support "))) return;
  g_next_message_handler(type, context, message);
}
}  // namespace detail

// The start of a GUI test program (its initTestCase).
inline void BeginGuiTestProgram() {
  if (detail::g_next_message_handler == nullptr) {
    detail::g_next_message_handler = qInstallMessageHandler(detail::DropPlatformNotes);
  }
}

// The start of every GUI test: any warning fails it; no earlier Abort
// counts; the separators are "." and ",".
inline void BeginGuiTest() {
  QTest::failOnWarning(QRegularExpression(".*"));
  ResetEndingForTesting();
  PinFormat(u'.', u',');
}

// What a test leaves behind: a top-level window still visible, or an empty
// string. Undoes what a test may have overridden.
inline QString LeftBehind() {
  SetScalingPpiOverride(std::nullopt);
  ResetEndingForTesting();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) return w->metaObject()->className() + (" " + w->objectName());
  }
  return {};
}

// The fixture of a GUI test program: derive the test class from it and
// QtTest runs its initTestCase, init and cleanup. A test class adds what its
// tests start with in SetUpTest and takes it down in TearDownTest.
class GuiTestCase : public QObject {
  Q_OBJECT

 protected:
  // Runs after the common start of a test (BeginGuiTest).
  virtual void SetUpTest() {}
  // Undoes SetUpTest; returns what it finds left behind, or an empty string.
  virtual QString TearDownTest() { return {}; }

 private slots:
  void initTestCase();
  void init();
  void cleanup();
};

// Waits, serving events, until a condition holds (five seconds at most),
// then checks it as QVERIFY, QVERIFY2 or QCOMPARE would. These stand in for
// QTRY_VERIFY and friends, whose Qt 6.8 form narrows a 64-bit millisecond
// count to int in the caller's code, which -Wconversion rejects.
#define KORVANE_TRY_VERIFY(condition)                                                 \
  do {                                                                                \
    static_cast<void>(QTest::qWaitFor([&] { return static_cast<bool>(condition); })); \
    QVERIFY(condition);                                                               \
  } while (false)
#define KORVANE_TRY_VERIFY2(condition, message)                                       \
  do {                                                                                \
    static_cast<void>(QTest::qWaitFor([&] { return static_cast<bool>(condition); })); \
    QVERIFY2(condition, message);                                                     \
  } while (false)
#define KORVANE_TRY_COMPARE(actual, expected)                                   \
  do {                                                                          \
    static_cast<void>(QTest::qWaitFor([&] { return (actual) == (expected); })); \
    QCOMPARE(actual, expected);                                                 \
  } while (false)

// The objectName of the focus widget.
inline QString FocusName() {
  QWidget* focus = QApplication::focusWidget();
  return focus != nullptr ? focus->objectName() : QStringLiteral("<no focus>");
}

// The window-system route of a mouse click: through the window, where modal
// blocking applies, not straight into the widget.
inline void ClickThroughWindow(QWidget* widget) {
  QWidget* window = widget->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    widget->mapTo(window, widget->rect().center()));
}

// Ends a QApplication::exec() that the test's own events failed to end, so
// that a fault shows as a wrong exit code instead of a hung test.
class LoopWatchdog {
 public:
  explicit LoopWatchdog(int milliseconds = 10000) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    timer_.start(milliseconds);
  }

 private:
  QTimer timer_;
};

// What a modal dialog looked like when it was answered.
struct SeenDialog {
  QString objectName;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;  // left to right on the screen
  QString defaultButton;
  QString escapeButton;
  QString focusBeforeAnswer;
  QRect frame;    // where it stands on the screen
  QRect screen;   // the geometry of the screen it is on
  QString shown;  // the message as the box draws it
};

// Polls for application-modal dialogs and answers each one with a press of
// the button whose objectName is given (or runs a custom answer). Records
// every dialog it answered, or, for long runs, hands each to a check and
// keeps only the count. Stops when destroyed.
class ModalAnswerer : public QObject {
 public:
  explicit ModalAnswerer(QString button = "OK") : button_(std::move(button)) {
    // A window that is shown is looked at as soon as its event loop runs;
    // the timer catches what the show missed.
    qApp->installEventFilter(this);
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start();
  }
  void SetAnswer(std::function<void(QWidget*)> answer) { custom_ = std::move(answer); }
  // Each dialog goes to check when it is answered and is not kept.
  void CheckEachAndKeepNone(std::function<void(const SeenDialog&)> check) {
    check_ = std::move(check);
  }
  const QList<SeenDialog>& Seen() const { return seen_; }
  qsizetype Answered() const { return answered_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
      QTimer::singleShot(0, this, [this] { Poll(); });
    }
    return false;
  }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || modal == last_) return;
    last_ = modal;
    SeenDialog seen;
    seen.objectName = modal->objectName();
    seen.title = modal->windowTitle();
    if (QWidget* focus = QApplication::focusWidget()) seen.focusBeforeAnswer = focus->objectName();
    seen.frame = modal->frameGeometry();
    if (const QScreen* screen = modal->screen()) seen.screen = screen->geometry();
    if (auto* box = qobject_cast<TMessageBox*>(modal)) {
      seen.text = box->text();
      seen.icon = box->icon();
      if (const auto* head = box->findChild<QLabel*>("MessageHead")) seen.shown = head->text();
      // As they stand on the screen, left to right, not as the box lists them.
      if (box->layout() != nullptr) box->layout()->activate();
      QList<QAbstractButton*> buttons = box->buttons();
      std::stable_sort(buttons.begin(), buttons.end(), [box](const auto* a, const auto* b) {
        return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
      });
      for (const QAbstractButton* b : buttons) seen.buttons << b->text();
      if (box->defaultButton() != nullptr) seen.defaultButton = box->defaultButton()->text();
      if (box->escapeButton() != nullptr) seen.escapeButton = box->escapeButton()->text();
    }
    ++answered_;
    if (check_) {
      check_(seen);
    } else {
      seen_ << seen;
    }
    if (custom_) {
      custom_(modal);
      return;
    }
    if (auto* b = modal->findChild<QAbstractButton*>(button_)) {
      b->click();
    } else if (auto* box = qobject_cast<TMessageBox*>(modal)) {
      box->reject();
    } else {
      modal->close();
    }
  }

  QString button_;
  std::function<void(QWidget*)> custom_;
  std::function<void(const SeenDialog&)> check_;
  qsizetype answered_ = 0;
  QTimer timer_;
  QPointer<QWidget> last_;
  QList<SeenDialog> seen_;
};

}  // namespace korvane::testing
