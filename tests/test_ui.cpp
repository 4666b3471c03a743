// The kit under the windows: the application title, the error dialog and
// the notice box, and the guard that every event passes.
#include <QAccessible>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>
#include <functional>
#include <memory>
#include <stdexcept>

#include "guitest.h"
#include "numeric/checked.h"
#include "numeric/errors.h"
#include "numeric/numbertext.h"
#include "ui/accessibility/accessibility.h"
#include "ui/controls/balloon.h"
#include "ui/controls/controls.h"
#include "ui/controls/focusring.h"
#include "ui/controls/plaintextbox.h"
#include "ui/controls/resultpalette.h"
#include "ui/dialogs/apptitle.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/guard.h"
#include "ui/dialogs/messageview.h"

using korvane::testing::ModalAnswerer;
using korvane::testing::PinFormat;
using korvane::testing::SeenDialog;

Q_DECLARE_METATYPE(std::function<void()>)
Q_DECLARE_METATYPE(std::function<void(QWidget*)>)

namespace {

// The executable of this test is tests/test_ui.
const QString kTitle = "test_ui";

const QString kZeroDivideBody =
    "Floating point division by zero.\r\n"
    "\r\n"
    "Press OK to ignore and risk data corruption.\r\n"
    "Press Abort to kill the program.";

// A window with one entry field whose text-change handler divides by zero
// when the text is 0, the way "Dipole at" does; it owns the dialogs.
class FieldWindow {
 public:
  FieldWindow() : field(new korvane::TLabeledEdit(&window, "field", "Field", kEntry)) {
    window.setObjectName("window");
    field->Place(korvane::TScaler(120), 100, 10, 100, 28);
    korvane::Bind(field, &QLineEdit::textChanged, &window, [this] {
      if (field->text() == "0") throw korvane::EZeroDivide();
      ++good_changes;
    });
    korvane::SetDialogOwner(&window);
  }

  static constexpr korvane::FieldKind kEntry = korvane::FieldKind::kEntry;
  QWidget window;
  korvane::TLabeledEdit* field;
  int good_changes = 0;
};

void PressOk(QWidget* modal) {
  auto* ok = modal->findChild<QAbstractButton*>("OK");
  QVERIFY(ok != nullptr);
  ok->click();
}

// Counts the message boxes that are shown, whether or not their event loop
// gets to run.
class ShownMessageBoxes : public QObject {
 public:
  ShownMessageBoxes() { qApp->installEventFilter(this); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<korvane::TMessageBox*>(watched) != nullptr)
      ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

}  // namespace

class TestUi : public korvane::testing::GuiTestCase {
  Q_OBJECT

 protected:
  // Not even a hidden top-level widget is left behind.
  QString TearDownTest() override {
    return QApplication::topLevelWidgets().isEmpty() ? QString()
                                                     : QStringLiteral("a top-level widget is left");
  }

 private slots:
  void applicationTitleFromPath_data();
  void applicationTitleFromPath();
  void errorDialogText_data();
  void errorDialogText();

  void dialogLooks_data();
  void dialogLooks();
  void textStandsWhereQtsBoxPutsIt_data();
  void textStandsWhereQtsBoxPutsIt();
  void dismissingReturns_data();
  void dismissingReturns();
  void focusReturnsToFieldAfterOk();
  void errorDialogIsAnAlertAndCopiesItsText();
  void errorDialogIsLabelledByItsMessage();
  void focusRingStandsOut_data();
  void focusRingStandsOut();

  void guardReportsEveryEscapingError_data();
  void guardReportsEveryEscapingError();
  void nestedHandlerErrorEndsOuterHandlerOnce();
  void modalLoopInsideHandlerReportsAtOnce();
  void handedBackErrorStaysWithItsHandler();

  void refusedKeyIsHinted_data();
  void refusedKeyIsHinted();
  void refusedInputMethodTextIsHinted();
  void keypadDecimalKeyTypesTheSeparator_data();
  void keypadDecimalKeyTypesTheSeparator();
  void keypadSeparatorIsUndoneAsTyping();

  // Last: it runs and ends an event loop of the application.
  void abortEndsEventLoopAndStopsHandlers();
};

// --- Application title ------------------------------------------------------

void TestUi::applicationTitleFromPath_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");

  const auto row = [](const char* tag, const QString& path, const QString& title) {
    QTest::newRow(tag) << path << title;
  };

  row("only_last_extension_goes", "antenna.calc.exe", "antenna.calc");
  row("no_extension", "antenna", "antenna");
  row("backslash_directories", "C:\\Ham\\tools\\korvane.exe", "korvane");
  row("slash_directories", "/usr/bin/korvane", "korvane");
  row("drive_colon_without_directory", "D:korvane.exe", "korvane");
  row("point_in_directory_only", "/opt/ko.rvane/bin/korvane", "korvane");
  row("leading_point_is_the_extension", ".hidden", "");
}

void TestUi::applicationTitleFromPath() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(QString::fromStdString(korvane::ApplicationTitleFromPath(path.toStdString())), title);
}

// --- The error dialog's text ------------------------------------------------

void TestUi::errorDialogText_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("body");

  const auto row = [](const char* tag, const QString& message, const QString& body) {
    QTest::newRow(tag) << message << body;
  };

  const QString tail =
      "\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program.";
  row("full_stop_added", "Floating point division by zero", kZeroDivideBody);
  row("invalid_float_message", "\"\" is an invalid float", "\"\" is an invalid float." + tail);
  row("full_stop_already_there", "Out of memory.", "Out of memory." + tail);
  row("two_full_stops_kept", "Wait..", "Wait.." + tail);
  row("empty_message_empty_first_line", "", tail);
}

void TestUi::errorDialogText() {
  QFETCH(QString, message);
  QFETCH(QString, body);
  QCOMPARE(QString::fromStdString(korvane::ErrorDialogText(message.toStdString())), body);
}

// --- The two dialogs --------------------------------------------------------

void TestUi::dialogLooks_data() {
  QTest::addColumn<std::function<void()>>("show");
  QTest::addColumn<QString>("objectName");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QMessageBox::Icon>("icon");
  QTest::addColumn<QStringList>("buttons");
  QTest::addColumn<QString>("defaultAndEscape");
  QTest::addColumn<bool>("overOwner");  // else centred on the screen

  const auto row = [](const char* tag, const std::function<void()>& show, const QString& objectName,
                      const QString& text, QMessageBox::Icon icon, const QStringList& buttons,
                      const QString& defaultAndEscape, bool overOwner) {
    QTest::newRow(tag) << show << objectName << text << icon << buttons << defaultAndEscape
                       << overOwner;
  };

  using Show = std::function<void()>;
  row("error_dialog", Show([] { korvane::ReportError("Floating point division by zero"); }),
      "ErrorDialog", kZeroDivideBody, QMessageBox::Critical, QStringList{"&OK", "Abort"}, "&OK",
      false);
  row("notice_box",
      Show([] { korvane::ShowNotice("The decimal separator is wrong! Please correct!"); }),
      "NoticeBox", "The decimal separator is wrong! Please correct!", QMessageBox::NoIcon,
      QStringList{"&OK"}, "&OK", true);
}

void TestUi::dialogLooks() {
  QFETCH(std::function<void()>, show);
  QFETCH(QString, objectName);
  QFETCH(QString, text);
  QFETCH(QMessageBox::Icon, icon);
  QFETCH(QStringList, buttons);
  QFETCH(QString, defaultAndEscape);
  QFETCH(bool, overOwner);

  // The owner away from the screen's centre, so that the two places differ,
  // and on the last screen, which is not the primary one when there are two.
  FieldWindow owner;
  const QRect last = QGuiApplication::screens().last()->geometry();
  owner.window.setGeometry(last.x() + 20, last.y() + 30, 300, 100);
  owner.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner.window));
  ModalAnswerer answerer("OK");
  show();
  QCOMPARE(answerer.Seen().size(), 1);
  const SeenDialog& seen = answerer.Seen().first();
  QCOMPARE(seen.objectName, objectName);
  // The executable's name, not the main window's caption.
  QCOMPARE(seen.title, kTitle);
  QCOMPARE(QString::fromStdString(korvane::ApplicationTitle()), kTitle);
  QCOMPARE(seen.text, text);
  QCOMPARE(seen.icon, icon);
  QCOMPARE(seen.buttons, buttons);
  QCOMPARE(seen.defaultButton, defaultAndEscape);
  QCOMPARE(seen.escapeButton, defaultAndEscape);
  // Drawn line by line as the body breaks it.
  QCOMPARE(seen.shown, QString(text).replace("\r\n", "\n"));
  QCOMPARE(seen.screen, last);
  const QRect area = overOwner ? owner.window.frameGeometry() : seen.screen;
  QCOMPARE(seen.frame.topLeft(),
           area.topLeft() + QPoint((area.width() - seen.frame.width()) / 2,
                                   (area.height() - seen.frame.height()) / 2));
  QVERIFY(!korvane::IsEnding());
}

// The box copies two of Qt's own message box's layout values, the gap
// between icon and text and the text's indent without an icon: its text
// starts where a QMessageBox with the same icon and text puts it, so a Qt
// that changes them fails here.
void TestUi::textStandsWhereQtsBoxPutsIt_data() {
  QTest::addColumn<QMessageBox::Icon>("icon");
  QTest::newRow("error_icon") << QMessageBox::Critical;
  QTest::newRow("no_icon") << QMessageBox::NoIcon;
}

void TestUi::textStandsWhereQtsBoxPutsIt() {
  QFETCH(QMessageBox::Icon, icon);
  const QString text = QStringLiteral("Floating point division by zero.");
  // The left edge of the label that shows text, in its box.
  auto text_left = [&text](QWidget& box) {
    box.show();
    box.adjustSize();
    QCoreApplication::processEvents();
    for (const QLabel* label : box.findChildren<QLabel*>()) {
      if (label->isVisible() && label->text().startsWith(text))
        return label->mapTo(&box, QPoint()).x();
    }
    return -1;
  };
  QMessageBox theirs(icon, QString(), text, QMessageBox::NoButton);
  theirs.addButton("&OK", QMessageBox::ActionRole);
  korvane::TMessageBox ours(nullptr, icon, text);
  ours.addButton("&OK");
  const int expected = text_left(theirs);
  QVERIFY(expected > 0);
  QCOMPARE(text_left(ours), expected);
}

void TestUi::dismissingReturns_data() {
  QTest::addColumn<bool>("error");  // the error dialog, or else the notice box
  QTest::addColumn<std::function<void(QWidget*)>>("answer");

  using Answer = std::function<void(QWidget*)>;
  const Answer ok = PressOk;
  const Answer enter = [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); };
  const Answer escape = [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); };
  const Answer close_box = [](QWidget* modal) { modal->close(); };
  // O alone, to the box's focus widget (OK): OK's mnemonic.
  const Answer mnemonic = [](QWidget* modal) { QTest::keyClick(modal->focusWidget(), Qt::Key_O); };
  for (const bool error : {true, false}) {
    const char* box = error ? "error_dialog" : "notice_box";
    QTest::addRow("%s_ok", box) << error << ok;
    QTest::addRow("%s_enter", box) << error << enter;
    QTest::addRow("%s_escape", box) << error << escape;
    QTest::addRow("%s_close_box", box) << error << close_box;
    QTest::addRow("%s_mnemonic_o", box) << error << mnemonic;
  }
}

void TestUi::dismissingReturns() {
  QFETCH(bool, error);
  QFETCH(std::function<void(QWidget*)>, answer);

  ModalAnswerer answerer;
  answerer.SetAnswer(answer);
  if (error) {
    korvane::ReportError("Floating point overflow");
  } else {
    korvane::ShowNotice("The decimal separator is wrong! Please correct!");
  }
  QCOMPARE(answerer.Seen().size(), 1);
  QVERIFY(!korvane::IsEnding());
}

void TestUi::focusReturnsToFieldAfterOk() {
  FieldWindow w;
  w.window.show();
  QVERIFY(QTest::qWaitForWindowActive(&w.window));
  w.field->setFocus();
  KORVANE_TRY_COMPARE(QApplication::focusWidget(), w.field);

  ModalAnswerer answerer;
  QWidget* owner = nullptr;
  answerer.SetAnswer([&owner](QWidget* modal) {
    owner = modal->parentWidget();
    PressOk(modal);
  });
  QTest::keyClick(w.field, '0');
  QCOMPARE(answerer.Seen().size(), 1);
  QCOMPARE(answerer.Seen().first().text, kZeroDivideBody);
  QCOMPARE(owner, &w.window);
  QCOMPARE(w.field->text(), "0");

  KORVANE_TRY_COMPARE(QApplication::focusWidget(), w.field);
  // The user goes on typing where the focus is.
  QTest::keyClick(static_cast<QWidget*>(nullptr), '7');
  QCOMPARE(w.field->text(), "07");
  QCOMPARE(w.good_changes, 1);
  QCOMPARE(answerer.Seen().size(), 1);
}

// --- The guard --------------------------------------------------------------

void TestUi::guardReportsEveryEscapingError_data() {
  QTest::addColumn<std::function<void()>>("scenario");
  QTest::addColumn<QString>("firstLine");  // null: any message

  const auto row = [](const char* tag, const std::function<void()>& scenario,
                      const QString& firstLine) { QTest::newRow(tag) << scenario << firstLine; };

  using Scenario = std::function<void()>;
  row("e_zero_divide", Scenario([] { korvane::Guarded([] { throw korvane::EZeroDivide(); }); }),
      "Floating point division by zero.");
  row("e_convert_error", Scenario([] {
        korvane::Guarded([] { throw korvane::EConvertError("\"x\" is an invalid float"); });
      }),
      "\"x\" is an invalid float.");
  row("std_runtime_error",
      Scenario([] { korvane::Guarded([] { throw std::runtime_error("not one of ours"); }); }),
      QString());
  row("not_an_exception_class", Scenario([] { korvane::Guarded([] { throw 42; }); }), QString());
  // The path of a real event: a signal into a slot bound through the guard.
  row("std_runtime_error_from_bound_signal", Scenario([] {
        QPushButton button;
        korvane::Bind(&button, &QPushButton::clicked, &button,
                      [] { throw std::runtime_error("not one of ours"); });
        button.click();
      }),
      QString());
}

void TestUi::guardReportsEveryEscapingError() {
  QFETCH(std::function<void()>, scenario);
  QFETCH(QString, firstLine);

  ModalAnswerer answerer("OK");
  scenario();  // an exception that got through would end the process here
  QCOMPARE(answerer.Seen().size(), 1);
  const SeenDialog& seen = answerer.Seen().first();
  QCOMPARE(seen.objectName, "ErrorDialog");
  if (!firstLine.isNull()) QCOMPARE(seen.text.split("\r\n").value(0), firstLine);
  QVERIFY(!korvane::IsEnding());
}

// A handler that another handler started through Qt (a field write whose
// text change runs a calculation) fails: the error ends the outer handler at
// that write and is reported once.
void TestUi::nestedHandlerErrorEndsOuterHandlerOnce() {
  FieldWindow w;
  ModalAnswerer answerer("OK");
  bool went_on = false;
  korvane::Guarded([&] {
    w.field->SetText("0");
    went_on = true;
  });
  QVERIFY(!went_on);
  QCOMPARE(answerer.Seen().size(), 1);
  QCOMPARE(answerer.Seen().first().text, kZeroDivideBody);

  // A write through Qt alone, with no check after it: the inner error is
  // reported once, when the outer handler ends.
  answerer.SetAnswer(PressOk);
  korvane::Guarded([&] {
    w.field->setText("1");
    w.field->setText("0");
  });
  QCOMPARE(answerer.Seen().size(), 2);

  // An outer handler that fails after such a write: the first error is the
  // one reported, once.
  korvane::Guarded([&] {
    w.field->setText("1");
    w.field->setText("0");
    throw korvane::EOverflow();
  });
  QCOMPARE(answerer.Seen().size(), 3);
  QCOMPARE(answerer.Seen().last().text, kZeroDivideBody);

  // Nothing is left over for the next handler.
  bool ran = false;
  korvane::Guarded([&] { ran = true; });
  QVERIFY(ran);
  QCOMPARE(answerer.Seen().size(), 3);
}

// An error handed back to a handler that then opens a modal box stays with
// that handler: the handlers that the box's own event loop runs know nothing
// of it, and it is reported when the handler that owns it ends.
void TestUi::handedBackErrorStaysWithItsHandler() {
  FieldWindow w;
  ModalAnswerer answerer;
  QStringList order;
  bool inner_ran = false;
  answerer.SetAnswer([&](QWidget* modal) {
    if (modal->objectName() == "NoticeBox") {
      QTimer::singleShot(0, modal, [&, modal] {
        korvane::Guarded([&] { inner_ran = true; });
        order << "notice answered";
        PressOk(modal);
      });
      return;
    }
    order << "error shown";
    PressOk(modal);
  });
  korvane::Guarded([&] {
    w.field->setText("1");
    w.field->setText("0");  // handed back, not raised here
    korvane::ShowNotice("The decimal separator is wrong! Please correct!");
    order << "outer handler went on";
  });
  QVERIFY(inner_ran);
  QCOMPARE(order, (QStringList{"notice answered", "outer handler went on", "error shown"}));
}

// A modal window opened by a handler runs its own event loop; the handlers
// its events start belong to the user, so their errors show at once.
void TestUi::modalLoopInsideHandlerReportsAtOnce() {
  FieldWindow w;
  ModalAnswerer answerer("OK");
  QStringList order;
  answerer.SetAnswer([&](QWidget* modal) {
    if (modal->objectName() != "NoticeBox") {
      order << "error shown";
      PressOk(modal);
      return;
    }
    // An event handled while the notice is open (from a timer of its own:
    // the answerer answers one dialog at a time).
    QTimer::singleShot(0, modal, [&w, &order, modal] {
      w.field->setText("0");
      order << "notice answered";
      PressOk(modal);
    });
  });
  korvane::Guarded([&] {
    korvane::ShowNotice("The decimal separator is wrong! Please correct!");
    order << "outer handler went on";
  });
  QCOMPARE(order, (QStringList{"error shown", "notice answered", "outer handler went on"}));
}

// --- Abort ------------------------------------------------------------------

void TestUi::abortEndsEventLoopAndStopsHandlers() {
  FieldWindow w;
  ModalAnswerer answerer("Abort");
  korvane::testing::LoopWatchdog watchdog;  // ends the loop with 99 should Abort not end it

  // A text change in the running program divides by zero.
  QTimer::singleShot(0, &w.window, [&w] { w.field->setText("0"); });
  const int status = QApplication::exec();

  QCOMPARE(status, 0);
  QVERIFY(korvane::IsEnding());
  QCOMPARE(answerer.Seen().size(), 1);
  QCOMPARE(answerer.Seen().first().text, kZeroDivideBody);

  // From now on no handler runs and no dialog shows.
  const ShownMessageBoxes shown;
  bool ran = false;
  korvane::Guarded([&ran] { ran = true; });
  QVERIFY(!ran);
  w.field->setText("1");
  QCOMPARE(w.good_changes, 0);
  korvane::ReportError("Floating point overflow");
  QCOMPARE(shown.Count(), 0);
}

// --- Entry filter -------------------------------------------------------------

namespace {

// A window with one field behind the entry filter, which lets digits, "."
// and the decimal separator through, and names the separator in its hint.
class FilterWindow {
 public:
  FilterWindow()
      : field(new korvane::TLabeledEdit(&window, "field", "Field", korvane::FieldKind::kEntry)) {
    window.setObjectName("window");
    field->Place(korvane::TScaler(120), 100, 10, 100, 28);
    auto* filter = new korvane::TKeyPressFilter(
        &window,
        [](QObject*, char& key) {
          const char decimal = korvane::CurrentNumberFormat().DecimalChar;
          if (key != '\b' && key != '.' && key != decimal && (key < '0' || key > '9')) key = 0;
        },
        [] { return "Digits and " + QString(QChar::fromLatin1(Decimal())); });
    field->installEventFilter(filter);
    field->setText("12");
  }
  static char Decimal() { return korvane::CurrentNumberFormat().DecimalChar; }
  bool Hinted() const {
    const korvane::TBalloon* balloon = korvane::TBalloon::Of(window);
    return balloon != nullptr && balloon->isVisible();
  }

  QWidget window;
  korvane::TLabeledEdit* field;
};

void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text,
           quint32 symbol = 0) {
  QKeyEvent down(QEvent::KeyPress, key, modifiers, 0, symbol, 0, text);
  QKeyEvent up(QEvent::KeyRelease, key, modifiers, 0, symbol, 0, text);
  QApplication::sendEvent(target, &down);
  QApplication::sendEvent(target, &up);
}

}  // namespace

void TestUi::refusedKeyIsHinted_data() {
  QTest::addColumn<QChar>("decimal");
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("after");  // the field's text, "12" before
  QTest::addColumn<bool>("hinted");

  const auto row = [](const char* tag, QChar decimal, int key, Qt::KeyboardModifiers modifiers,
                      const QString& text, const QString& after, bool hinted) {
    QTest::newRow(tag) << decimal << key << modifiers << text << after << hinted;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  row("letter", QChar('.'), int(Qt::Key_A), none, "a", "12", true);
  row("comma_where_the_point_is_the_separator", QChar('.'), int(Qt::Key_Comma), none, ",", "12",
      true);
  row("comma_where_it_is_the_separator", QChar(','), int(Qt::Key_Comma), none, ",", "12,", false);
  row("digit", QChar(','), int(Qt::Key_5), none, "5", "125", false);
  row("alt_letter", QChar('.'), int(Qt::Key_A), Qt::KeyboardModifiers(Qt::AltModifier), "a", "12",
      true);
  // The Russian layout's key at the US "." place, and a compose result.
  row("cyrillic_yu", QChar(','), 0x42e, none, QString::fromUtf8("ю"), "12", true);
  row("digit_and_letter_in_one_event", QChar('.'), int(Qt::Key_unknown), none, "1a", "121", true);
  row("backspace", QChar('.'), int(Qt::Key_Backspace), none, "\b", "1", false);
  row("ctrl_shift_shortcut", QChar('.'), int(Qt::Key_C), (Qt::ControlModifier | Qt::ShiftModifier),
      "\x03", "12", false);
  row("navigation", QChar('.'), int(Qt::Key_Left), none, "", "12", false);
  row("escape", QChar('.'), int(Qt::Key_Escape), none, "\x1b", "12", false);
}

void TestUi::refusedKeyIsHinted() {
  QFETCH(QChar, decimal);
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(QString, text);
  QFETCH(QString, after);
  QFETCH(bool, hinted);

  PinFormat(decimal.unicode(), decimal == '.' ? u',' : u'.');
  FilterWindow w;
  w.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  w.field->setFocus();
  Press(w.field, key, modifiers, text);
  QCOMPARE(w.field->text(), after);
  QCOMPARE(w.Hinted(), hinted);
  if (!hinted) return;
  const QString hint = "Digits and " + QString(decimal);
  QCOMPARE(korvane::TBalloon::Of(w.window)->text(), hint);
  // Below the field, which keeps the focus; and said to a screen reader.
  QCOMPARE(korvane::TBalloon::Of(w.window)->geometry().topLeft(),
           w.field->mapToGlobal(QPoint(0, w.field->height())));
  QCOMPARE(QApplication::focusWidget(), w.field);
  KORVANE_TRY_COMPARE(korvane::TAnnouncer::Of(w.window).Message(), hint);
}

void TestUi::refusedInputMethodTextIsHinted() {
  FilterWindow w;
  w.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window));
  w.field->setFocus();
  QInputMethodEvent accepted;
  accepted.setCommitString("3");
  QApplication::sendEvent(w.field, &accepted);
  QVERIFY(!w.Hinted());
  QInputMethodEvent refused;
  refused.setCommitString(QString::fromUtf8("4،"));  // the Arabic comma
  QApplication::sendEvent(w.field, &refused);
  QCOMPARE(w.field->text(), QString("1234"));
  QVERIFY(w.Hinted());
}

void TestUi::keypadDecimalKeyTypesTheSeparator_data() {
  QTest::addColumn<QChar>("decimal");
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<QString>("text");
  QTest::addColumn<quint32>("symbol");  // the X11 / Wayland key symbol; 0 offscreen
  QTest::addColumn<QString>("after");

  const auto row = [](const char* tag, QChar decimal, int key, Qt::KeyboardModifiers modifiers,
                      const QString& text, quint32 symbol, const QString& after) {
    QTest::newRow(tag) << decimal << key << modifiers << text << symbol << after;
  };
  const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
  const quint32 kp_decimal = 0xffae, kp_separator = 0xffac;
  row("point_shown_point_separator", QChar('.'), int(Qt::Key_Period), keypad, ".", kp_decimal,
      "12.");
  row("point_shown_comma_separator", QChar(','), int(Qt::Key_Period), keypad, ".", kp_decimal,
      "12,");
  row("comma_shown_point_separator", QChar('.'), int(Qt::Key_Comma), keypad, ",", kp_separator,
      "12.");
  row("comma_shown_comma_separator", QChar(','), int(Qt::Key_Comma), keypad, ",", kp_separator,
      "12,");
  row("point_shown_no_symbol", QChar(','), int(Qt::Key_Period), keypad, ".", 0U, "12,");
  row("arabic_decimal_shown", QChar(','), 0x66b, keypad, QString::fromUtf8("٫"), kp_decimal, "12,");
  row("keypad_digit", QChar(','), int(Qt::Key_5), keypad, "5", 0xffb5U, "125");
  // The main row's "." is typed as it is, and passes.
  row("main_row_point", QChar(','), int(Qt::Key_Period), Qt::KeyboardModifiers(Qt::NoModifier), ".",
      0x2eU, "12.");
}

void TestUi::keypadDecimalKeyTypesTheSeparator() {
  QFETCH(QChar, decimal);
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(QString, text);
  QFETCH(quint32, symbol);
  QFETCH(QString, after);

  PinFormat(decimal.unicode(), decimal == '.' ? u',' : u'.');
  FilterWindow w;
  Press(w.field, key, modifiers, text, symbol);
  QCOMPARE(w.field->text(), after);
  QVERIFY(!w.Hinted());
}

// The separator that the keypad key types in place of its own character is
// typing like any other: in a field holding a long text, one undo takes it
// out again and leaves the text as it was.
void TestUi::keypadSeparatorIsUndoneAsTyping() {
  PinFormat(u',', u'.');
  FilterWindow w;
  const QString long_text(30'000, u'7');
  w.field->setText(long_text);
  w.field->end(false);
  Press(w.field, Qt::Key_Period, Qt::KeypadModifier, ".", 0xffae);
  QCOMPARE(w.field->text(), long_text + ',');
  QTest::keyClick(w.field, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(w.field->text(), long_text);
}

// A screen reader is told it is an alert, named by its title, whose value
// is the message; Ctrl+C copies the exact text.
void TestUi::errorDialogIsAnAlertAndCopiesItsText() {
  QAccessible::setActive(true);
  QAccessible::Role role = QAccessible::NoRole;
  QString name;
  QString value;
  ModalAnswerer answerer;
  answerer.SetAnswer([&](QWidget* modal) {
    if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(modal)) {
      role = a->role();
      name = a->text(QAccessible::Name);
      value = a->text(QAccessible::Value);
    }
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(modal->focusWidget(), Qt::Key_C, Qt::ControlModifier);
    PressOk(modal);
  });
  korvane::ReportError("Floating point division by zero");
  QAccessible::setActive(false);
  QCOMPARE(answerer.Seen().size(), 1);
  QCOMPARE(role, QAccessible::AlertMessage);
  QCOMPARE(name, kTitle);
  QCOMPARE(value, kZeroDivideBody);
  QCOMPARE(QGuiApplication::clipboard()->text(), kZeroDivideBody);
}

// The alert is labelled by its message, which a screen reader speaks once
// and brailles with the alert: the text as written, without the isolates
// that guard the user's text on the screen.
void TestUi::errorDialogIsLabelledByItsMessage() {
  QStringList labels;
  QString head_text;
  QStringList head_labels;
  ModalAnswerer answerer;
  answerer.SetAnswer([&](QWidget* modal) {
    QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(modal);
    for (const auto& [label, relation] : alert->relations(QAccessible::Label)) {
      labels << label->text(QAccessible::Name);
      head_text = label->text(QAccessible::Name);
      for (const auto& [labelled, r] : label->relations(QAccessible::Labelled)) {
        head_labels << (labelled->object() == modal ? "alert" : "other");
      }
    }
    PressOk(modal);
  });
  korvane::ReportError("\"1.2.3\" is an invalid float.");
  QCOMPARE(labels.size(), 1);
  QVERIFY2(head_text.startsWith(u"\"1.2.3\" is an invalid float."), qPrintable(head_text));
  QVERIFY(!head_text.contains(QChar(0x2068)) && !head_text.contains(QChar(0x2069)));
  QCOMPARE(head_labels, QStringList{"alert"});
}

// The focus ring of a field, a combo box, a button and a text box: at
// least 2 pixels wide on every side, each of its pixels at least 3:1 from
// the same pixel unfocused, and its colour 3:1 from the window around it,
// in a light, a dark and a high-contrast palette.
void TestUi::focusRingStandsOut_data() {
  QTest::addColumn<QPalette>("palette");
  QPalette dark;
  for (auto [role, colour] : {std::pair{QPalette::Window, QColor(53, 53, 53)},
                              std::pair{QPalette::WindowText, QColor(230, 230, 230)},
                              std::pair{QPalette::Base, QColor(35, 35, 35)},
                              std::pair{QPalette::Text, QColor(230, 230, 230)},
                              std::pair{QPalette::Button, QColor(60, 60, 60)},
                              std::pair{QPalette::ButtonText, QColor(230, 230, 230)},
                              std::pair{QPalette::Highlight, QColor(42, 130, 218)}}) {
    dark.setColor(role, colour);
  }
  QPalette contrast;
  for (auto [role, colour] :
       {std::pair{QPalette::Window, QColor(Qt::black)},
        std::pair{QPalette::WindowText, QColor(Qt::white)},
        std::pair{QPalette::Base, QColor(Qt::black)}, std::pair{QPalette::Text, QColor(Qt::white)},
        std::pair{QPalette::Button, QColor(Qt::black)},
        std::pair{QPalette::ButtonText, QColor(Qt::white)},
        std::pair{QPalette::Highlight, QColor(26, 235, 255)}}) {
    contrast.setColor(role, colour);
  }
  QTest::newRow("light") << QApplication::style()->standardPalette();
  QTest::newRow("dark") << dark;
  QTest::newRow("high_contrast") << contrast;
}

void TestUi::focusRingStandsOut() {
  QFETCH(QPalette, palette);
  QWidget window;
  window.setPalette(palette);
  auto* field = new korvane::TLabeledEdit(&window, "field", "Field", korvane::FieldKind::kEntry);
  field->setGeometry(60, 10, 100, 28);
  field->setText("7.1");
  auto* box = new korvane::TComboBox(&window, "box", field->Caption(), {"96", "97"}, 1);
  box->setGeometry(60, 50, 60, 28);
  auto* button = new korvane::TButton(&window, "button", "Calculate!");
  button->setGeometry(60, 90, 100, 31);
  auto* text = new korvane::TPlainTextBox(&window);
  text->setGeometry(60, 130, 200, 60);
  text->setPlainText("The formulas");
  window.resize(280, 200);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // The application's style, once a widget exists.
  QVERIFY(qobject_cast<korvane::TFocusRingStyle*>(QApplication::style()) != nullptr);
  const QColor ring = korvane::FocusRingColour(palette);
  for (QColor around : {palette.color(QPalette::Window), palette.color(QPalette::Base),
                        palette.color(QPalette::Button)}) {
    QVERIFY2(korvane::ContrastRatio(ring, around) >= 3.0,
             qPrintable(ring.name() + " on " + around.name()));
  }
  for (QWidget* control : std::initializer_list<QWidget*>{field, box, button, text}) {
    window.setFocus();
    KORVANE_TRY_VERIFY(!control->hasFocus() &&
                       !(control->focusProxy() && control->focusProxy()->hasFocus()));
    const QImage before = control->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    KORVANE_TRY_VERIFY(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));
    const QImage after = control->grab().toImage();
    QCOMPARE(after.size(), before.size());
    const int width = korvane::FocusRingWidth(control);
    QVERIFY(width >= 2);
    // Every pixel of the band along the four edges, as wide as the ring.
    double least = 21.0;
    for (int y = 0; y < after.height(); ++y) {
      for (int x = 0; x < after.width(); ++x) {
        const bool band =
            x < width || y < width || x >= after.width() - width || y >= after.height() - width;
        if (!band) continue;
        least = std::min(
            least, korvane::ContrastRatio(QColor(after.pixel(x, y)), QColor(before.pixel(x, y))));
      }
    }
    QVERIFY2(least >= 3.0,
             qPrintable(control->metaObject()->className() + QString(": %1:1").arg(least)));
  }
}

QTEST_MAIN(TestUi)
#include "test_ui.moc"
