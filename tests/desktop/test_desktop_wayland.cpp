// The program on a Wayland compositor (scripts/desktop-session wayland:
// weston's headless backend, KWin's virtual one or mutter's headless one),
// with Qt's own Wayland platform. Under KWin the windows have KWin's title
// bars; elsewhere every window draws its own. A headless compositor takes no
// input from outside, so the probe inside the program acts: it presses Exit,
// and asks for the windows to be maximised the way Qt's own title bar's
// maximise button does. Under KWin a KWin script, loaded over D-Bus, reads what KWin makes of
// each window and asks for maximise and full screen as KWin's own commands.
#include <QtTest>

#include "korvane_run.h"

using korvane::desktop::KorvaneRun;
using korvane::desktop::PollUntil;
using korvane::desktop::RunTool;

namespace {

QString Compositor() {
  const QString name = qEnvironmentVariable("KORVANE_COMPOSITOR");
  return name.isEmpty() ? QStringLiteral("weston") : name;
}

// The compositors here that draw title bars (zxdg_decoration_manager_v1).
bool DrawsTitleBars() {
  return Compositor() == QLatin1String("kwin") || Compositor() == QLatin1String("sway");
}

// The messages with which Qt's Wayland platform reports a broken connection
// to the compositor, after which it ends the program.
bool ReportsConnectionError(const QString& errors) {
  return errors.contains("protocol error", Qt::CaseInsensitive) ||
         errors.contains("fatal error", Qt::CaseInsensitive) ||
         errors.contains("wayland-error", Qt::CaseInsensitive);
}

// What KWin makes of one window.
struct TKWinWindow {
  bool no_border = false;
  bool maximizable = false;
  bool resizeable = false;
  bool full_screen = false;
  QSize frame;
};

// Runs a KWin script over D-Bus; it gets `caption` (the window's title) and
// `say(text)`, which reaches KWin's log. Returns what it said, or nullopt
// when it did not run.
std::optional<QStringList> RunKWinScript(const QString& caption, const QString& body,
                                         QString* why) {
  static int runs = 0;
  const QString token =
      QStringLiteral("korvane-%1-%2").arg(QCoreApplication::applicationPid()).arg(++runs);
  QTemporaryDir dir;
  QFile file(dir.filePath(token + ".js"));
  if (!file.open(QIODevice::WriteOnly)) return std::nullopt;
  const QByteArray quoted =
      QJsonDocument(QJsonArray{caption}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
  file.write("const caption = " + quoted + ";\n" + "function say(text) { print(\"" +
             token.toUtf8() + " \" + text); }\n" + body.toUtf8() + "\nsay(\"end\");\n");
  file.close();
  const QStringList call = {"--session", "--print-reply", "--dest=org.kde.KWin", "/Scripting"};
  if (!RunTool("dbus-send",
               call + QStringList{"org.kde.kwin.Scripting.loadScript", "string:" + file.fileName(),
                                  "string:" + token},
               why) ||
      !RunTool("dbus-send", call + QStringList{"org.kde.kwin.Scripting.start"}, why)) {
    return std::nullopt;
  }
  QFile log(qEnvironmentVariable("KORVANE_COMPOSITOR_LOG"));
  QStringList said;
  const QString prefix = "js: " + token + " ";
  const bool ended = PollUntil([&] {
    said.clear();
    if (!log.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n');
    log.close();
    for (const QString& line : lines) {
      if (line.startsWith(prefix)) said << line.mid(prefix.size());
    }
    return said.contains("end");
  });
  RunTool("dbus-send",
          call + QStringList{"org.kde.kwin.Scripting.unloadScript", "string:" + token});
  if (!ended) {
    if (why != nullptr) *why = "the KWin script said nothing: " + said.join(" | ");
    return std::nullopt;
  }
  said.removeAll("end");
  return said;
}

std::optional<TKWinWindow> KWinWindow(const QString& caption, QString* why) {
  const auto said = RunKWinScript(caption, R"(
    for (const w of workspace.clientList()) {
      if (w.caption !== caption) continue;
      say([w.noBorder, w.maximizable, w.resizeable, w.fullScreen,
           w.frameGeometry.width, w.frameGeometry.height].join(" "));
    })",
                                  why);
  if (!said) return std::nullopt;
  if (said->size() != 1) {
    if (why != nullptr)
      *why = QStringLiteral("KWin has %1 windows named %2").arg(said->size()).arg(caption);
    return std::nullopt;
  }
  const QStringList f = said->first().split(' ');
  if (f.size() != 6) return std::nullopt;
  const auto yes = [](const QString& v) { return v == QLatin1String("true"); };
  return TKWinWindow{yes(f[0]), yes(f[1]), yes(f[2]), yes(f[3]), QSize(f[4].toInt(), f[5].toInt())};
}

}  // namespace

class TestDesktopWayland : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void startsShowsAndExits();
  void exitEndsWithAPopupOpen_data();
  void exitEndsWithAPopupOpen();
  void dialogsHaveTheMainWindowAsParent();
  void maximiseThenAnotherState_data();
  void maximiseThenAnotherState();
  void maximiseChangesNothing_data();
  void maximiseChangesNothing();
  void kwinOffersNoMaximise_data();
  void kwinOffersNoMaximise();
};

void TestDesktopWayland::initTestCase() {
  if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("wayland") ||
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    QSKIP("needs a Wayland session: run through scripts/desktop-session wayland");
  }
  qInfo("compositor: %s", qPrintable(Compositor()));
}

void TestDesktopWayland::startsShowsAndExits() {
  KorvaneRun run("exit");
  QVERIFY(run.Start());
  const auto exposed = run.Next("exposed frmMain (\\d+)x(\\d+)");
  QVERIFY2(exposed, qPrintable("the main window never reached the screen"));
  if (DrawsTitleBars()) {
    // At the compositor's scale 1 the logical resolution is 96 PPI: a client
    // area of 490 x 405 under the compositor's own title bar.
    QCOMPARE(exposed->captured(0), QString("exposed frmMain 490x405"));
    QVERIFY(!run.Saw("control TitleBar.*"));
  } else {
    // The same client area below the 28 px title bar the window draws
    // itself, which offers minimise and close, and no maximise.
    QCOMPARE(exposed->captured(0), QString("exposed frmMain 490x433"));
    QVERIFY(run.Control("TitleBarMinimise"));
    QVERIFY(run.Control("TitleBarClose"));
    QVERIFY(!run.Saw("control TitleBar(?!Minimise |Close ).*"));
  }
  QVERIFY2(run.WaitForEnd(), qPrintable("Exit did not end the program"));
  QVERIFY2(run.ExitStatus() == QProcess::NormalExit && run.ExitCode() == 0,
           qPrintable(QStringLiteral("exit status %1").arg(run.ExitCode())));
  QVERIFY2(!ReportsConnectionError(run.Errors()), "see the program's output above");
}

// Exit 50 ms after a note or a menu opened, still open: the program ends,
// with status 0, the popup gone with its window.
void TestDesktopWayland::exitEndsWithAPopupOpen_data() {
  QTest::addColumn<QString>("popup");
  QTest::newRow("refused_key_note") << "balloon";
  QTest::newRow("context_menu") << "menu";
}

void TestDesktopWayland::exitEndsWithAPopupOpen() {
  QFETCH(QString, popup);
  for (int round = 0; round < 3; ++round) {
    KorvaneRun run("exit-with:" + popup);
    QVERIFY(run.Start());
    QVERIFY2(run.Next("popup " + popup), "the popup did not open");
    QVERIFY2(run.WaitForEnd(), "Exit did not end the program");
    QVERIFY2(run.ExitStatus() == QProcess::NormalExit && run.ExitCode() == 0,
             qPrintable(QStringLiteral("exit status %1").arg(run.ExitCode())));
  }
}

// The info window and the error dialog each tell the compositor the main
// window is their parent (xdg_toplevel.set_parent), so that it places them
// over it.
void TestDesktopWayland::dialogsHaveTheMainWindowAsParent() {
  qputenv("WAYLAND_DEBUG", "client");
  KorvaneRun run("maximise:none");  // opens both, maximises nothing
  QVERIFY(run.Start());
  qunsetenv("WAYLAND_DEBUG");
  QVERIFY2(run.WaitForEnd(30000), "the program did not end");
  static const QRegularExpression parent(
      R"(-> xdg_toplevel[@#](\d+)\.set_parent\(xdg_toplevel[@#]\d+\))");
  // One each (a window's role object is made anew at each showing).
  QStringList lines;
  for (auto it = parent.globalMatch(run.Errors()); it.hasNext();) lines << it.next().captured(0);
  QVERIFY2(lines.size() >= 2, qPrintable(lines.join('\n')));
}

// A maximise request and, soon after, another state: every configure is
// answered with a size that fits the state it names, so the compositor
// keeps the program, which ends with status 0 after Exit.
void TestDesktopWayland::maximiseThenAnotherState_data() {
  QTest::addColumn<QString>("state");
  QTest::addColumn<int>("ms");
  for (const char* state : {"minimized", "normal", "fullscreen"}) {
    for (const int ms : {0, 10, 25, 50, 100})
      QTest::addRow("%s_after_%d_ms", state, ms) << state << ms;
  }
}

void TestDesktopWayland::maximiseThenAnotherState() {
  QFETCH(QString, state);
  QFETCH(int, ms);
  KorvaneRun run(QStringLiteral("race:%1:%2").arg(state).arg(ms));
  QVERIFY(run.Start());
  QVERIFY2(run.WaitForEnd(30000), "the program did not end");
  QVERIFY2(run.ExitStatus() == QProcess::NormalExit && run.ExitCode() == 0,
           qPrintable(QStringLiteral("exit status %1").arg(run.ExitCode())));
  QVERIFY2(!ReportsConnectionError(run.Errors()) && !run.Saw("wayland-error.*"),
           "the connection to the compositor broke");
  QVERIFY(run.Saw("exit .*"));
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

void TestDesktopWayland::kwinOffersNoMaximise_data() {
  QTest::addColumn<QString>("window");
  QTest::newRow("main_window") << "frmMain";
  QTest::newRow("info_window") << "frmInfo";
  QTest::newRow("error_dialog") << "ErrorDialog";
}

// What KWin offers on each window, and KWin's own maximise and full-screen
// commands, which must leave the window as it was.
void TestDesktopWayland::kwinOffersNoMaximise() {
  if (Compositor() != QLatin1String("kwin")) QSKIP("only KWin answers scripts");
  QFETCH(QString, window);
  KorvaneRun run("hold");
  QVERIFY(run.Start());
  QString why;
  for (const QString name : {"frmMain", "frmInfo", "ErrorDialog"}) {
    const auto ready = run.Next(QStringLiteral("ready %1 (\\S+) \\[(\\S*)\\] (.*)").arg(name));
    QVERIFY2(ready, qPrintable(name + " never showed"));
    if (name == window) {
      const QString caption = ready->captured(3);
      QCOMPARE(ready->captured(2), QString());  // no title bar of its own
      const auto before = KWinWindow(caption, &why);
      QVERIFY2(before, qPrintable(why));
      QCOMPARE(before->no_border, false);
      // Minimise KWin offers on every window, whatever the window asks.
      QCOMPARE(before->maximizable, false);
      QCOMPARE(before->resizeable, false);
      for (const char* command : {"w.setMaximize(true, true);", "w.fullScreen = true;"}) {
        QVERIFY2(RunKWinScript(caption,
                               QStringLiteral("for (const w of workspace.clientList())"
                                              " if (w.caption === caption) { %1 }")
                                   .arg(command),
                               &why),
                 qPrintable(why));
        std::optional<TKWinWindow> now;
        const bool back = PollUntil([&] {
          now = KWinWindow(caption, &why);
          return now && now->frame == before->frame && !now->full_screen;
        });
        QVERIFY2(back, qPrintable(QStringLiteral("after %1 %2x%3%4 (before %5x%6) %7")
                                      .arg(command)
                                      .arg(now ? now->frame.width() : 0)
                                      .arg(now ? now->frame.height() : 0)
                                      .arg(now && now->full_screen ? " full screen" : "")
                                      .arg(before->frame.width())
                                      .arg(before->frame.height())
                                      .arg(now ? QString() : why)));
        QVERIFY2(run.Running(), "the program ended");
      }
    }
    run.Send("next");
  }
  QVERIFY2(run.WaitForEnd(), qPrintable("Exit did not end the program"));
  QVERIFY2(run.ExitStatus() == QProcess::NormalExit && run.ExitCode() == 0,
           qPrintable(QStringLiteral("exit status %1").arg(run.ExitCode())));
  QVERIFY2(!ReportsConnectionError(run.Errors()), "see the program's output above");
}

QTEST_GUILESS_MAIN(TestDesktopWayland)
#include "test_desktop_wayland.moc"
