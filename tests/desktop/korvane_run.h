// The real program as the desktop tests run it: started on the session's
// display with the probe preloaded, its probe lines read as they come, and
// killed when the test is done with it, however the test ends. When the
// test has failed, all the program wrote is printed then.
#pragma once

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvane::desktop {

// Polls a condition every 10 ms, keeping the event loop running (the
// program's output is read meanwhile), until it holds or the time is up.
bool PollUntil(const std::function<bool()>& condition, int timeout_ms = 10000);

class KorvaneRun {
 public:
  // drive: the probe's KORVANE_DESKTOP_PROBE ("watch", "exit", "maximise").
  explicit KorvaneRun(const QString& drive = QStringLiteral("watch"));
  ~KorvaneRun();
  KorvaneRun(const KorvaneRun&) = delete;
  KorvaneRun& operator=(const KorvaneRun&) = delete;

  bool Start();
  qint64 Pid() const { return process_.processId(); }
  bool Running() const { return process_.state() != QProcess::NotRunning; }

  // The next probe line after the last one taken that matches, waiting for
  // it; the lines before it are passed over.
  std::optional<QRegularExpressionMatch> Next(const QString& pattern, int timeout_ms = 10000);
  // Whether any probe line read so far matches.
  bool Saw(const QString& pattern);
  // A control of the main window, in its client area (from the probe).
  std::optional<QRect> Control(const QString& name);

  // Writes a line to the program's standard input (the probe's "hold").
  void Send(const QString& line);

  // Waits for the program to end by itself.
  bool WaitForEnd(int timeout_ms = 10000);
  QProcess::ExitStatus ExitStatus() const { return process_.exitStatus(); }
  int ExitCode() const { return process_.exitCode(); }
  QString Errors();
  // Everything the program wrote, for a failure message.
  QString Log();

 private:
  void Read();

  QProcess process_;
  QString drive_;
  QString partial_;
  QStringList lines_;
  qsizetype taken_ = 0;
  QString errors_;
};

// Runs a helper tool (xdotool, xrdb...) and waits for it; false when it
// failed, with what it said in *why.
bool RunTool(const QString& program, const QStringList& arguments, QString* why = nullptr);

}  // namespace korvane::desktop
