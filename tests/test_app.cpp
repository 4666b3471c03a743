// The program as a whole: the real executable, run offscreen and driven from
// inside by a preloaded test driver, ends with exit status 0 however it is
// ended, and names its dialogs after its own file name.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
  QProcess::ExitStatus status = QProcess::CrashExit;
  int code = -1;
  QString output;
  QByteArray errors;
};

Run RunProgram(const QString& program, const QString& drive) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("KORVANE_TEST_DRIVE", drive);
  env.insert("LD_PRELOAD", KORVANE_TEST_DRIVER);
  // A sanitizer build's runtime must otherwise be the first library loaded.
  env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(program, {});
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
  return run;
}

}  // namespace

class TestApp : public QObject {
  Q_OBJECT

 private slots:
  void endsWithStatusZero_data();
  void endsWithStatusZero();
  void titleKeepsAllButTheLastExtension();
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

QTEST_GUILESS_MAIN(TestApp)
#include "test_app.moc"
