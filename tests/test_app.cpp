// The program as a whole: the real executable, run offscreen and driven from
// inside by a preloaded test driver, ends with exit status 0 however it is
// ended, and names its dialogs after its own file name; without a display
// it says so in one line and ends with status 1. --help and --version are
// answered without one; Qt's own texts follow the user's language.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "korvane_version.h"

namespace {

struct Run {
  QProcess::ExitStatus status = QProcess::CrashExit;
  int code = -1;
  QString output;
  QByteArray errors;
};

// env: the environment, the system's unless given; arguments: the program's.
Run RunProgram(const QString& program, const QString& drive,
               std::optional<QProcessEnvironment> given = std::nullopt,
               const QStringList& arguments = {}) {
  QProcess process;
  QProcessEnvironment env = given.value_or(QProcessEnvironment::systemEnvironment());
  if (!given) env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("KORVANE_TEST_DRIVE", drive);
#ifdef Q_OS_WIN
  // No LD_PRELOAD: the driver is a generic plugin in a plugin folder of its own.
  env.insert("QT_QPA_GENERIC_PLUGINS", "korvanedrive");
  env.insert("QT_PLUGIN_PATH", KORVANE_TEST_DRIVER);
#else
  env.insert("LD_PRELOAD", KORVANE_TEST_DRIVER);
  // A sanitizer build's runtime must otherwise be the first library loaded.
  env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
#endif
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(program, arguments);
  Run run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.status = process.exitStatus();
  run.code = process.exitCode();
  run.output = QString::fromUtf8(process.readAllStandardOutput());
  run.errors = process.readAllStandardError();
#ifdef Q_OS_WIN
  // The C runtime writes a text stream's line ends as CR LF.
  run.output.replace("\r\n", "\n");
  run.errors.replace("\r\n", "\n");
#endif
  return run;
}

// The system's environment with no display of the caller's, and a runtime
// directory with no socket in it (Wayland's default display is wayland-0
// there).
QProcessEnvironment NoDisplay(const QTemporaryDir& runtime) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name :
       {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) {
    env.remove(name);
  }
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  return env;
}

const QString kHelpStart = "Usage: korvane [OPTION]...\n";
const QString kVersion = QStringLiteral("korvane " KORVANE_VERSION "\n");

}  // namespace

class TestApp : public QObject {
  Q_OBJECT

 private slots:
  void endsWithStatusZero_data();
  void endsWithStatusZero();
  void titleKeepsAllButTheLastExtension();
  void withoutDisplaySaysWhatIsMissing_data();
  void withoutDisplaySaysWhatIsMissing();
  void answersHelpAndVersionWithoutDisplay_data();
  void answersHelpAndVersionWithoutDisplay();
  void answerThatCannotBeWrittenEndsWithStatusOne();
  void qtTextsInTheUsersLanguage_data();
  void qtTextsInTheUsersLanguage();
};

void TestApp::endsWithStatusZero_data() {
  QTest::addColumn<QString>("drive");
  QTest::newRow("exit_button") << "exit";
  QTest::newRow("close_box") << "close";
  QTest::newRow("abort_in_error_dialog") << "abort";
}

void TestApp::endsWithStatusZero() {
  QFETCH(QString, drive);
  const Run run = RunProgram(KORVANE_PROGRAM, drive);
  QVERIFY2(run.status == QProcess::NormalExit, run.errors.constData());
  QVERIFY2(run.code == 0, run.errors.constData());
}

void TestApp::titleKeepsAllButTheLastExtension() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString copy = dir.filePath("antenna.calc.exe");
  QVERIFY(QFile::copy(KORVANE_PROGRAM, copy));
  QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
  const Run run = RunProgram(copy, "title");
  QVERIFY2(run.code == 0, run.errors.constData());
  QCOMPARE(run.output, QString("title: antenna.calc\n"));
}

void TestApp::withoutDisplaySaysWhatIsMissing_data() {
  QTest::addColumn<QStringList>("environment");  // on top of one with no display
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("errors");  // all of standard error, for status 1

  const auto row = [](const char* tag, const QStringList& environment, const QStringList& arguments,
                      int status, const QString& errors) {
    QTest::newRow(tag) << environment << arguments << status << errors;
  };

  // No X server listens on display 32767, no compositor on these sockets.
  const QString noX = "DISPLAY=:32767";
  const QString noWayland = "WAYLAND_DISPLAY=korvane-no-compositor";
  row("no_session_at_all", QStringList{}, QStringList{}, 1,
      "korvane: no graphical session found (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
  row("x11_display_not_answering", QStringList{noX}, QStringList{}, 1,
      "korvane: the X11 display \":32767\" could not be opened\n");
  row("wayland_display_not_answering", QStringList{noWayland}, QStringList{}, 1,
      "korvane: the Wayland display \"korvane-no-compositor\" could not be opened\n");
  row("neither_answering", QStringList{noX, noWayland}, QStringList{}, 1,
      "korvane: the Wayland display \"korvane-no-compositor\" or the X11 display \":32767\" "
      "could not be opened\n");
  row("wayland_socket_path_not_answering", QStringList{"WAYLAND_DISPLAY=/nonexistent/wayland-9"},
      QStringList{}, 1,
      "korvane: the Wayland display \"/nonexistent/wayland-9\" could not be opened\n");
  row("xcb_asked_for_without_display", QStringList{"QT_QPA_PLATFORM=xcb", noWayland}, QStringList{},
      1, "korvane: no graphical session found (DISPLAY is not set)\n");
  row("xcb_display_argument_not_answering", QStringList{"QT_QPA_PLATFORM=xcb"},
      QStringList{"-display", ":32766"}, 1,
      "korvane: the X11 display \":32766\" could not be opened\n");
  row("wayland_without_runtime_dir",
      QStringList{"QT_QPA_PLATFORM=wayland", noWayland, "XDG_RUNTIME_DIR="}, QStringList{}, 1,
      "korvane: the Wayland display \"korvane-no-compositor\" could not be opened "
      "(XDG_RUNTIME_DIR is not set)\n");
  // Past the check, Qt itself gives up: the same kind of line, not Qt's abort.
  row("platform_qt_does_not_know", QStringList{"QT_QPA_PLATFORM=korvane-no-such-platform"},
      QStringList{}, 1,
      "korvane: no window can open: Qt could not start the platform "
      "\"korvane-no-such-platform\"\n");
  // Qt gives up after a platform it tried said why: the line keeps Qt's
  // reason.
  row("x11_display_gone_then_unknown_platform",
      QStringList{"QT_QPA_PLATFORM=xcb;korvane-no-such-platform", noX}, QStringList{}, 1,
      "korvane: no window can open: Qt could not start the platform "
      "\"xcb;korvane-no-such-platform\" (could not connect to display :32767)\n");
  // The user's zoom, checked before Qt takes it.
  for (const char* factor : {"0", "-1", "100", "8.5", "abc", "nan", "inf", "2x"}) {
    QTest::addRow("scale_factor_%s", factor)
        << QStringList{"QT_QPA_PLATFORM=offscreen", QString("QT_SCALE_FACTOR=") + factor}
        << QStringList{} << 1
        << QString(
               "korvane: QT_SCALE_FACTOR is \"%1\": it must be a number above 0 and at most "
               "8\n")
               .arg(factor);
  }
  for (const char* factor : {"0.5", "2", "8"}) {
    QTest::addRow("scale_factor_%s_starts", factor)
        << QStringList{"QT_QPA_PLATFORM=offscreen", QString("QT_SCALE_FACTOR=") + factor}
        << QStringList{} << 0 << "";
  }
  // Platforms that need no display start as ever.
  row("offscreen", QStringList{"QT_QPA_PLATFORM=offscreen"}, QStringList{}, 0, "");
  row("offscreen_after_wayland_in_a_list",
      QStringList{"QT_QPA_PLATFORM=wayland;offscreen", noWayland}, QStringList{}, 0, "");
  row("offscreen_argument_over_xcb", QStringList{"QT_QPA_PLATFORM=xcb"},
      QStringList{"-platform", "offscreen"}, 0, "");
}

void TestApp::withoutDisplaySaysWhatIsMissing() {
  QFETCH(QStringList, environment);
  QFETCH(QStringList, arguments);
  QFETCH(int, status);
  QFETCH(QString, errors);
#ifdef Q_OS_WIN
  // A program on Windows always starts on the session's own desktop; there
  // is no X11 or Wayland display it could miss.
  if (errors.contains("display") || errors.contains("graphical session")) {
    QSKIP("a missing X11 or Wayland display: only where those are the window system");
  }
#endif
  QTemporaryDir runtime;
  QVERIFY(runtime.isValid());
  QProcessEnvironment env = NoDisplay(runtime);
  for (const QString& entry : environment) {
    const QString name = entry.section('=', 0, 0);
    const QString value = entry.section('=', 1);
    if (value.isEmpty()) {
      env.remove(name);
    } else {
      env.insert(name, value);
    }
  }
  const Run run = RunProgram(KORVANE_PROGRAM, "exit", env, arguments);
  QVERIFY2(run.status == QProcess::NormalExit, run.errors.constData());
  QCOMPARE(run.code, status);
  if (status != 0) QCOMPARE(QString::fromUtf8(run.errors), errors);
}

void TestApp::answersHelpAndVersionWithoutDisplay_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("output");  // the start of standard output; empty: none at all
  QTest::addColumn<int>("status");

  const auto row = [](const char* tag, const QStringList& arguments, const QString& output,
                      int status) { QTest::newRow(tag) << arguments << output << status; };

  row("version", QStringList{"--version"}, kVersion, 0);
  row("help", QStringList{"--help"}, kHelpStart, 0);
  row("help_short", QStringList{"-h"}, kHelpStart, 0);
  row("the_first_one_given", QStringList{"--version", "--help"}, kVersion, 0);
  row("after_qt_options",
      QStringList{"-platform", "xcb", "-reverse", "--style", "fusion", "--version"}, kVersion, 0);
  // A value of one of Qt's options is no option: the program goes on to
  // look for a display, finds none and says so on standard error.
  row("value_of_a_qt_option", QStringList{"-qwindowtitle", "--help"}, QString(), 1);
  row("no_option_of_ours", QStringList{"--helpful"}, QString(), 1);
}

void TestApp::answersHelpAndVersionWithoutDisplay() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, output);
  QFETCH(int, status);
#ifdef Q_OS_WIN
  if (output.isEmpty()) {
    // Windows always has its desktop: a command line with no option of
    // ours starts the program as ever.
    const Run started = RunProgram(KORVANE_PROGRAM, "exit", std::nullopt, arguments);
    QVERIFY2(started.status == QProcess::NormalExit, started.errors.constData());
    QCOMPARE(started.code, 0);
    QCOMPARE(started.output, QString());
    return;
  }
#endif
  QTemporaryDir runtime;
  QVERIFY(runtime.isValid());
  const Run run = RunProgram(KORVANE_PROGRAM, "exit", NoDisplay(runtime), arguments);
  QVERIFY2(run.status == QProcess::NormalExit, run.errors.constData());
  QCOMPARE(run.code, status);
  if (output.isEmpty()) {
    QCOMPARE(run.output, QString());
    QVERIFY(run.errors.startsWith("korvane: no graphical session found"));
  } else {
    QVERIFY2(run.output.startsWith(output), qPrintable(run.output));
    QCOMPARE(run.errors, QByteArray());
  }
  if (output == kHelpStart) {
    QVERIFY2(run.output.contains("--version") && run.output.contains("-platform"),
             qPrintable(run.output));
  }
}

void TestApp::answerThatCannotBeWrittenEndsWithStatusOne() {
  QProcess process;
#ifdef Q_OS_WIN
  // Windows has no device that is always full: a pipe whose reading end is
  // closed, which refuses every write, is the program's output instead.
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  QVERIFY(CreatePipe(&read_end, &write_end, &inherited, 0));
  CloseHandle(read_end);
  process.setCreateProcessArgumentsModifier([write_end](QProcess::CreateProcessArguments* args) {
    args->startupInfo->dwFlags |= STARTF_USESTDHANDLES;
    args->startupInfo->hStdOutput = write_end;
    args->inheritHandles = true;
  });
  // The C runtime has no error number of its own for a pipe that nobody
  // reads (ERROR_NO_DATA) and says EINVAL.
  const QByteArray reason = "Invalid argument";
#else
  process.setStandardOutputFile("/dev/full");
  const QByteArray reason = "No space left on device";
#endif
  process.start(KORVANE_PROGRAM, {"--version"});
  const bool finished = process.waitForFinished(60000);
#ifdef Q_OS_WIN
  CloseHandle(write_end);
#endif
  QVERIFY(finished);
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(process.exitCode(), 1);
  QByteArray errors = process.readAllStandardError();
#ifdef Q_OS_WIN
  errors.replace("\r\n", "\n");  // the C runtime's line ends
#endif
  QCOMPARE(errors, "korvane: the version could not be written: " + reason + "\n");
}

void TestApp::qtTextsInTheUsersLanguage_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("undo");  // the first action of a field's context menu
  QTest::addColumn<QString>("direction");

  const auto row = [](const char* tag, const QString& locale, const QStringList& arguments,
                      const QString& undo, const QString& direction) {
    QTest::newRow(tag) << locale << arguments << undo << direction;
  };

  row("german", "de_DE.UTF-8", QStringList{}, "&Rückgängig\tStrg+Z", "ltr");
  row("brazilian_portuguese", "pt_BR.UTF-8", QStringList{}, "&Desfazer\tCtrl+Z", "ltr");
  // Qt's Arabic turns the layout right to left; the program's English
  // captions keep it left to right, unless the user asks with -reverse.
  row("arabic", "ar_EG.UTF-8", QStringList{}, "&تراجع\tCtrl+Z", "ltr");
  row("arabic_reverse", "ar_EG.UTF-8", QStringList{"-reverse"}, "&تراجع\tCtrl+Z", "rtl");
  row("english", "C.UTF-8", QStringList{}, "&Undo\tCtrl+Z", "ltr");
}

void TestApp::qtTextsInTheUsersLanguage() {
  QFETCH(QString, locale);
  QFETCH(QStringList, arguments);
  QFETCH(QString, undo);
  QFETCH(QString, direction);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  for (const char* name : {"LANGUAGE", "LC_MESSAGES", "LANG"}) env.remove(name);
  env.insert("LC_ALL", locale);
#ifdef Q_OS_WIN
  // Windows has no LC_ALL. Qt takes the user's locale from LANG where it is
  // set, over the regional settings, which a test cannot change for one
  // program alone.
  env.insert("LANG", locale);
#endif
  const Run run = RunProgram(KORVANE_PROGRAM, "menu", env, arguments);
  QVERIFY2(run.code == 0, run.errors.constData());
  const QStringList lines = run.output.split('\n');
  QVERIFY2(lines.size() >= 3, qPrintable(run.output));
  QVERIFY2(lines[0].startsWith("menu: "), qPrintable(run.output));
  QVERIFY2(QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"),
           "Qt's translations are missing: scripts/install-deps installs qt6-translations-l10n");
  QCOMPARE(lines[0].mid(6).section('|', 0, 0), undo);
  // The program's own caption stays as it is.
  QCOMPARE(lines[1], QString("own: Copy results"));
  QCOMPARE(lines[2], "direction: " + direction);
}

QTEST_GUILESS_MAIN(TestApp)
#include "test_app.moc"
