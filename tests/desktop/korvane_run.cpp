/*
 * Runs the program under test as a child process, with the probe library preloaded through
 * LD_PRELOAD and the drive mode passed in the environment. Its standard output becomes a list of
 * probe lines. Read splits the output into complete lines, keeping the unfinished tail in
 * partial_, and keeps only lines starting with "probe: ", without that prefix. Next moves forward
 * through lines_ from taken_, so each match is consumed only once, while Saw and Control search
 * every line read so far.
 */
#include "korvane_run.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>

namespace korvane::desktop {

// The condition is checked before the deadline, so it runs at least once even with a timeout of 0.
// processEvents lets readyReadStandardOutput call Read while waiting.
bool PollUntil(const std::function<bool()>& condition, int timeout_ms) {
  QDeadlineTimer deadline(timeout_ms);
  while (true) {
    if (condition()) return true;
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(10);
  }
}

KorvaneRun::KorvaneRun(const QString& drive) : drive_(drive) {}

KorvaneRun::~KorvaneRun() {
  // A failure message has room for what was measured, not for this.
  if (QTest::currentTestFailed()) qInfo().noquote() << "the program's output:\n" + Log();
  // Kills a program that is still running, so none outlives the test, even when a failed check
  // returned early.
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

bool KorvaneRun::Start() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LD_PRELOAD", KORVANE_DESKTOP_PROBE);
  env.insert("KORVANE_DESKTOP_PROBE", drive_);
  process_.setProcessEnvironment(env);
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  // Read runs on each chunk of output whenever the event loop turns, for example inside PollUntil.
  QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { Read(); });
  process_.start(KORVANE_PROGRAM, {});
  return process_.waitForStarted(10000);
}

void KorvaneRun::Read() {
  partial_ += QString::fromUtf8(process_.readAllStandardOutput());
  qsizetype end = 0;
  // Example: with "probe: a\nprobe: b", "a" is stored and "probe: b" stays in partial_ until its
  // newline arrives.
  while ((end = partial_.indexOf('\n')) >= 0) {
    const QString line = partial_.left(end);
    partial_.remove(0, end + 1);
    if (line.startsWith(QLatin1String("probe: "))) lines_ << line.mid(7);
  }
}

std::optional<QRegularExpressionMatch> KorvaneRun::Next(const QString& pattern, int timeout_ms) {
  // Anchored, so the pattern must match the whole line.
  const QRegularExpression re(QLatin1Char('^') + pattern + QLatin1Char('$'));
  std::optional<QRegularExpressionMatch> found;
  PollUntil(
      [&] {
        Read();
        for (; taken_ < lines_.size(); ++taken_) {
          const QRegularExpressionMatch match = re.match(lines_[taken_]);
          if (match.hasMatch()) {
            // Incremented here because returning skips the loop's increment; the next call starts
            // after this line.
            ++taken_;
            found = match;
            return true;
          }
        }
        // Stops waiting once the program has exited, leaving found empty without waiting out the
        // timeout.
        return process_.state() == QProcess::NotRunning;
      },
      timeout_ms);
  return found;
}

bool KorvaneRun::Saw(const QString& pattern) {
  Read();
  const QRegularExpression re(QLatin1Char('^') + pattern + QLatin1Char('$'));
  for (const QString& line : lines_) {
    if (re.match(line).hasMatch()) return true;
  }
  return false;
}

std::optional<QRect> KorvaneRun::Control(const QString& name) {
  Read();
  const QRegularExpression re(QStringLiteral("^control %1 (\\d+) (\\d+) (\\d+) (\\d+)$").arg(name));
  for (const QString& line : lines_) {
    const QRegularExpressionMatch m = re.match(line);
    if (m.hasMatch()) {
      // Only the first matching line counts; its captures are x, y, width and height.
      return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                   m.captured(4).toInt());
    }
  }
  return std::nullopt;
}

void KorvaneRun::Send(const QString& line) {
  process_.write((line + '\n').toUtf8());
  process_.waitForBytesWritten(1000);
}

bool KorvaneRun::WaitForEnd(int timeout_ms) {
  const bool ended =
      PollUntil([this] { return process_.state() == QProcess::NotRunning; }, timeout_ms);
  Read();
  return ended;
}

QString KorvaneRun::Errors() {
  // Accumulated because readAllStandardError drains the channel; each call returns everything read
  // so far.
  errors_ += QString::fromUtf8(process_.readAllStandardError());
  return errors_;
}

QString KorvaneRun::Log() {
  Read();
  return "probe lines:\n  " + lines_.join("\n  ") + "\nstandard error:\n" + Errors() +
         (Running() ? "(still running)"
                    : QStringLiteral("(exit status %1%2)")
                          .arg(ExitCode())
                          .arg(ExitStatus() == QProcess::NormalExit ? "" : ", crashed"));
}

bool RunTool(const QString& program, const QStringList& arguments, QString* why) {
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(program, arguments);
  const bool finished = tool.waitForFinished(10000);
  if (!finished) {
    tool.kill();
    tool.waitForFinished(1000);
  }
  // False on timeout, crash or a nonzero exit code. Merged channels put both outputs into *why.
  const bool ok = finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  if (!ok && why != nullptr) {
    *why = program + " " + arguments.join(' ') + ": " +
           (finished ? QString::fromLocal8Bit(tool.readAll()).trimmed() : "did not finish");
  }
  return ok;
}

}  // namespace korvane::desktop
