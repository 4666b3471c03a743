// The application shell around the handlers: the application title, the
// error dialog and the notice box, and the guard that every event passes.
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <functional>
#include <memory>
#include <stdexcept>

#include "ui/apptitle.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "guitest.h"
#include "numeric/checked.h"
#include "numeric/errors.h"
#include "u_frmMain.h"

using korvane::testing::ModalAnswerer;
using korvane::testing::PinFormat;
using korvane::testing::SeenDialog;

Q_DECLARE_METATYPE(std::function<void()>)
Q_DECLARE_METATYPE(std::function<void(QWidget*)>)

namespace {

// The executable of this test is tests/test_app.
const QString kTitle = "test_app";

const QString kZeroDivideBody =
    "Floating point division by zero.\r\n"
    "\r\n"
    "Press OK to ignore and risk data corruption.\r\n"
    "Press Abort to kill the program.";

// The offscreen platform warns that it cannot propagate the size hints of a
// dialog; that note is dropped, every other message goes on to the test log.
QtMessageHandler g_next_handler = nullptr;
void DropSizeHintNote(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message == "This plugin does not support propagateSizeHints()") return;
  g_next_handler(type, context, message);
}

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
    if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched) != nullptr) ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

}  // namespace

class TestApp : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void applicationTitleFromPath_data();
  void applicationTitleFromPath();
  void errorDialogText_data();
  void errorDialogText();

  void dialogLooks_data();
  void dialogLooks();
  void dismissingReturns_data();
  void dismissingReturns();
  void focusReturnsToFieldAfterOk();

  void guardReportsEveryEscapingError_data();
  void guardReportsEveryEscapingError();

  // Last: it runs and ends an event loop of the application.
  void abortEndsEventLoopAndStopsHandlers();
};

void TestApp::initTestCase() {
  g_next_handler = qInstallMessageHandler(DropSizeHintNote);
  korvane::InitArithmeticEnvironment();
}

void TestApp::init() {
  QTest::failOnWarning(QRegularExpression(".*"));
  korvane::ResetEndingForTesting();
  PinFormat(u'.', u',');
}

void TestApp::cleanup() {
  korvane::ResetEndingForTesting();
  QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// --- Application title ------------------------------------------------------

void TestApp::applicationTitleFromPath_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");

  QTest::newRow("only_last_extension_goes") << "antenna.calc.exe"
                                            << "antenna.calc";
  QTest::newRow("no_extension") << "antenna"
                                << "antenna";
  QTest::newRow("backslash_directories") << "C:\\Ham\\tools\\korvane.exe"
                                         << "korvane";
  QTest::newRow("slash_directories") << "/usr/bin/korvane"
                                     << "korvane";
  QTest::newRow("drive_colon_without_directory") << "D:korvane.exe"
                                                 << "korvane";
  QTest::newRow("point_in_directory_only") << "/opt/ko.rvane/bin/korvane"
                                           << "korvane";
  QTest::newRow("leading_point_is_the_extension") << ".hidden"
                                                  << "";
}

void TestApp::applicationTitleFromPath() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(QString::fromStdString(korvane::ApplicationTitleFromPath(path.toStdString())), title);
}

// --- The error dialog's text ------------------------------------------------

void TestApp::errorDialogText_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("body");

  const QString tail =
      "\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program.";
  QTest::newRow("full_stop_added") << "Floating point division by zero" << kZeroDivideBody;
  QTest::newRow("invalid_float_message") << "\"\" is an invalid float"
                                         << "\"\" is an invalid float." + tail;
  QTest::newRow("full_stop_already_there") << "Out of memory."
                                           << "Out of memory." + tail;
  QTest::newRow("two_full_stops_kept") << "Wait.."
                                       << "Wait.." + tail;
  QTest::newRow("empty_message_empty_first_line") << "" << tail;
}

void TestApp::errorDialogText() {
  QFETCH(QString, message);
  QFETCH(QString, body);
  QCOMPARE(QString::fromStdString(korvane::ErrorDialogText(message.toStdString())), body);
}

// --- The two dialogs --------------------------------------------------------

void TestApp::dialogLooks_data() {
  QTest::addColumn<std::function<void()>>("show");
  QTest::addColumn<QString>("objectName");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QMessageBox::Icon>("icon");
  QTest::addColumn<QStringList>("buttons");
  QTest::addColumn<QString>("defaultAndEscape");

  using Show = std::function<void()>;
  QTest::newRow("error_dialog") << Show([] {
    korvane::ReportError("Floating point division by zero");
  }) << "ErrorDialog" << kZeroDivideBody
                                << QMessageBox::Critical << QStringList{"&OK", "Abort"} << "&OK";
  QTest::newRow("notice_box") << Show([] {
    korvane::ShowNotice("The decimal separator is wrong! Please correct!");
  }) << "NoticeBox"
                              << "The decimal separator is wrong! Please correct!"
                              << QMessageBox::NoIcon << QStringList{"&OK"} << "&OK";
}

void TestApp::dialogLooks() {
  QFETCH(std::function<void()>, show);
  QFETCH(QString, objectName);
  QFETCH(QString, text);
  QFETCH(QMessageBox::Icon, icon);
  QFETCH(QStringList, buttons);
  QFETCH(QString, defaultAndEscape);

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
  QVERIFY(!korvane::IsEnding());
}

void TestApp::dismissingReturns_data() {
  QTest::addColumn<bool>("error");  // the error dialog, or else the notice box
  QTest::addColumn<std::function<void(QWidget*)>>("answer");

  using Answer = std::function<void(QWidget*)>;
  const Answer ok = PressOk;
  const Answer enter = [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); };
  const Answer escape = [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); };
  const Answer close_box = [](QWidget* modal) { modal->close(); };
  for (const bool error : {true, false}) {
    const char* box = error ? "error_dialog" : "notice_box";
    QTest::addRow("%s_OK", box) << error << ok;
    QTest::addRow("%s_Enter", box) << error << enter;
    QTest::addRow("%s_Escape", box) << error << escape;
    QTest::addRow("%s_close_box", box) << error << close_box;
  }
}

void TestApp::dismissingReturns() {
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

void TestApp::focusReturnsToFieldAfterOk() {
  korvane::TfrmMain window;
  window.show();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  window.leDipoleFrq->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), window.leDipoleFrq);

  ModalAnswerer answerer;
  QWidget* owner = nullptr;
  answerer.SetAnswer([&owner](QWidget* modal) {
    owner = modal->parentWidget();
    PressOk(modal);
  });
  window.leDipoleFrq->selectAll();
  QTest::keyClick(window.leDipoleFrq, '0');
  QCOMPARE(answerer.Seen().size(), 1);
  QCOMPARE(answerer.Seen().first().text, kZeroDivideBody);
  QCOMPARE(owner, &window);
  QCOMPARE(window.leDipoleFrq->text(), "0");
  QCOMPARE(window.leDipoleLen->text(), "39.297");

  QTRY_COMPARE(QApplication::focusWidget(), window.leDipoleFrq);
  // The user goes on typing where the focus is: 07 MHz.
  QTest::keyClick(static_cast<QWidget*>(nullptr), '7');
  QCOMPARE(window.leDipoleFrq->text(), "07");
  QCOMPARE(window.leDipoleLen->text(), "20.771");
  QCOMPARE(answerer.Seen().size(), 1);
}

// --- The guard --------------------------------------------------------------

void TestApp::guardReportsEveryEscapingError_data() {
  QTest::addColumn<std::function<void()>>("scenario");
  QTest::addColumn<QString>("firstLine");  // null: any message

  using Scenario = std::function<void()>;
  QTest::newRow("EZeroDivide") << Scenario([] {
    korvane::Guarded([] { throw korvane::EZeroDivide(); });
  }) << "Floating point division by zero.";
  QTest::newRow("EConvertError") << Scenario([] {
    korvane::Guarded([] { throw korvane::EConvertError("\"x\" is an invalid float"); });
  }) << "\"x\" is an invalid float.";
  QTest::newRow("std_runtime_error")
      << Scenario([] { korvane::Guarded([] { throw std::runtime_error("not one of ours"); }); })
      << QString();
  QTest::newRow("not_an_exception_class")
      << Scenario([] { korvane::Guarded([] { throw 42; }); }) << QString();
  // The path of a real event: a signal into a slot bound through the guard.
  QTest::newRow("std_runtime_error_from_bound_signal") << Scenario([] {
    QPushButton button;
    korvane::Bind(&button, &QPushButton::clicked, &button,
                  [] { throw std::runtime_error("not one of ours"); });
    button.click();
  }) << QString();
}

void TestApp::guardReportsEveryEscapingError() {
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

// --- Abort ------------------------------------------------------------------

void TestApp::abortEndsEventLoopAndStopsHandlers() {
  korvane::TfrmMain window;
  ModalAnswerer answerer("Abort");
  // Ends the loop with another status should Abort not end it.
  QTimer fallback;
  fallback.setSingleShot(true);
  connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  fallback.start(30000);

  // A text change in the running program divides by zero.
  QTimer::singleShot(0, &window, [&window] { window.leDipoleFrq->setText("0"); });
  const int status = QApplication::exec();
  fallback.stop();

  QCOMPARE(status, 0);
  QVERIFY(korvane::IsEnding());
  QCOMPARE(answerer.Seen().size(), 1);
  QCOMPARE(answerer.Seen().first().text, kZeroDivideBody);

  // From now on no handler runs and no dialog shows.
  const ShownMessageBoxes shown;
  bool ran = false;
  korvane::Guarded([&ran] { ran = true; });
  QVERIFY(!ran);
  window.leDipoleFrq->setText("");  // would report an invalid number
  window.leDipoleFrq->setText("7");
  QCOMPARE(window.leDipoleLen->text(), "39.297");
  korvane::ReportError("Floating point overflow");
  QCOMPARE(shown.Count(), 0);
}

QTEST_MAIN(TestApp)
#include "test_app.moc"
