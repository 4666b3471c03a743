// The program on a Wayland compositor (weston's headless backend, through
// scripts/desktop-session wayland), with Qt's own Wayland platform; the
// windows draw their own title bar there. A headless compositor takes no input from outside,
// so the probe inside the program acts: it presses Exit, and asks for the
// windows to be maximised the way the title bar's maximise button does.
#include <QtTest>

#include "korvane_run.h"

using korvane::desktop::KorvaneRun;

namespace {

// The messages with which Qt's Wayland platform reports a broken connection
// to the compositor, after which it ends the program.
bool ReportsConnectionError(const QString& errors) {
  return errors.contains("protocol error", Qt::CaseInsensitive) ||
         errors.contains("fatal error", Qt::CaseInsensitive) ||
         errors.contains("wayland-error", Qt::CaseInsensitive);
}

}  // namespace

class TestDesktopWayland : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void startsShowsAndExits();
  void maximiseChangesNothing_data();
  void maximiseChangesNothing();
};

void TestDesktopWayland::initTestCase() {
  if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("wayland") ||
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    QSKIP("needs a Wayland session: run through scripts/desktop-session wayland");
  }
}

void TestDesktopWayland::startsShowsAndExits() {
  KorvaneRun run("exit");
  QVERIFY(run.Start());
  const auto exposed = run.Next("exposed frmMain (\\d+)x(\\d+)");
  QVERIFY2(exposed, qPrintable("the main window never reached the screen"));
  // At the compositor's scale 1 the logical resolution is 96 PPI: a client
  // area of 490 x 405 below the 28 px title bar the window draws itself.
  QCOMPARE(exposed->captured(0), QString("exposed frmMain 490x433"));
  // That title bar offers minimise and close, and no maximise.
  QVERIFY(run.Control("TitleBarMinimise"));
  QVERIFY(run.Control("TitleBarClose"));
  QVERIFY(!run.Saw("control TitleBar(?!Minimise |Close ).*"));
  QVERIFY2(run.WaitForEnd(), qPrintable("Exit did not end the program"));
  QVERIFY2(run.ExitStatus() == QProcess::NormalExit && run.ExitCode() == 0,
           qPrintable(QStringLiteral("exit status %1").arg(run.ExitCode())));
  QVERIFY2(!ReportsConnectionError(run.Errors()), "see the program's output above");
}

void TestDesktopWayland::maximiseChangesNothing_data() {
  QTest::addColumn<QString>("window");
  // One window per run, so that one window's fault does not hide another's.
  QTest::newRow("main_window") << "frmMain";
  QTest::newRow("info_window") << "frmInfo";
  QTest::newRow("error_dialog") << "ErrorDialog";
}

void TestDesktopWayland::maximiseChangesNothing() {
  QFETCH(QString, window);
  KorvaneRun run("maximise:" + window);
  QVERIFY(run.Start());
  const bool ended = run.WaitForEnd(30000);
  QStringList faults;
  if (!ended) faults << "the program did not end after Exit";
  if (run.ExitStatus() != QProcess::NormalExit || run.ExitCode() != 0) {
    faults << QStringLiteral("exit status %1%2")
                  .arg(run.ExitCode())
                  .arg(run.ExitStatus() == QProcess::NormalExit ? "" : " (crashed)");
  }
  if (ReportsConnectionError(run.Errors()) || run.Saw("wayland-error.*")) {
    faults << "the connection to the compositor broke";
  }
  // The window's size before the request and after the compositor answered
  // it, both as the widget has it and as Qt's window has it.
  const QString size = QStringLiteral(" %1 (\\d+x\\d+) (\\S+) window (\\d+x\\d+)").arg(window);
  const auto before = run.Next("before" + size, 0);
  const auto after = run.Next("after" + size, 0);
  if (!before || !after) {
    faults << QStringLiteral("the program did not live to report the size %1 the request")
                  .arg(before ? "after" : "before");
  } else if (before->captured(1) != after->captured(1) ||
             before->captured(3) != after->captured(3)) {
    faults << QStringLiteral("%1 (window %2, %3) before, %4 (window %5, %6) after")
                  .arg(before->captured(1), before->captured(3), before->captured(2),
                       after->captured(1), after->captured(3), after->captured(2));
  }
  if (!run.Saw("exit .*")) faults << "the program did not get as far as Exit";
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

QTEST_GUILESS_MAIN(TestDesktopWayland)
#include "test_desktop_wayland.moc"
