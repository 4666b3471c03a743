// Canaries: Qt's own widgets, untouched, checked for the faults that the
// program works around. Nothing of the program is linked in (its kit would
// put its accessible interfaces in front of Qt's), so each canary sees what
// a plain Qt program gets.
//
// Each fault carries the Qt versions (major.minor) known to have it. A
// canary passes while the running Qt agrees with that list and fails when
// it does not: a listed Qt without the fault means its workaround can go
// for that Qt; an unlisted Qt with it means the list wants that version.
// Faults that hang or end the process are shown in a child process (this
// program started again with --probe NAME) under a time budget.
#include <time.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStyleHints>
#include <QTimerEvent>
#include <QVersionNumber>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

struct Fault {
  const char* what;        // "<defect>" in the messages
  const char* workaround;  // the file whose header describes the workaround
  QStringList versions;    // major.minor of the Qt versions known to show it
};

const Fault kLongLineCost{"a QLineEdit keystroke whose cost grows with the length of its text",
                          "src/ui/longedit/longedit.h",
                          {"6.4", "6.8"}};
const Fault kEndlessBlink{"a focused QLineEdit's cursor blinking with no end",
                          "src/ui/longedit/cursorrest.h",
                          {"6.4", "6.8"}};
const Fault kBoundarySpin{
    "a line edit's accessible word and sentence search that never returns at the end of the text",
    "src/ui/accessibility/accessibility.h",
    {"6.4", "6.8"}};
const Fault kEmptyAttributeRun{"a line edit's empty accessible attribute runs",
                               "src/ui/accessibility/accessibility.h",
                               {"6.4", "6.8"}};
const Fault kParagraphsAtTop{
    "a QPlainTextEdit's accessible character places with every paragraph at the top",
    "src/ui/accessibility/accessibility.h",
    {"6.4", "6.8"}};
const Fault kEmptyPasteCrash{
    "a paste of an empty clipboard into a QPlainTextEdit that ends the program",
    "src/ui/controls/plaintextbox.h",
    {"6.4"}};

QString RunningQt() {
  const QVersionNumber v = QVersionNumber::fromString(QLatin1String(qVersion()));
  return QStringLiteral("%1.%2").arg(v.majorVersion()).arg(v.minorVersion());
}

// Empty when the fault's presence agrees with its list; otherwise what to
// do about it.
QString Disagreement(const Fault& fault, bool present, const QString& evidence) {
  const bool listed = fault.versions.contains(RunningQt());
  qInfo("Qt %s %s %s (%s)", qVersion(), present ? "shows" : "does not show", fault.what,
        qPrintable(evidence));
  if (listed && !present) {
    return QStringLiteral("Qt %1 no longer shows %2: the workaround in %3 can go (see its header)")
        .arg(QLatin1String(qVersion()), QLatin1String(fault.what), QLatin1String(fault.workaround));
  }
  if (!listed && present) {
    return QStringLiteral(
               "Qt %1 shows %2, which is not listed for it: add %3 to its versions in "
               "tests/test_qtcanaries.cpp, and keep the workaround in %4")
        .arg(QLatin1String(qVersion()), QLatin1String(fault.what), RunningQt(),
             QLatin1String(fault.workaround));
  }
  return {};
}

#define CANARY(fault, present, evidence)                                 \
  do {                                                                   \
    const QString disagreement = Disagreement(fault, present, evidence); \
    if (!disagreement.isEmpty()) QFAIL(qPrintable(disagreement));        \
  } while (false)

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// How a probe in a child process ended.
struct ProbeResult {
  bool finished = false;  // within the budget
  bool crashed = false;   // ended by a signal or with a failing status
  QString output;
};

ProbeResult RunProbe(const char* name, int budget_ms) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--probe"), QLatin1String(name)});
  ProbeResult result;
  if (!child.waitForStarted(budget_ms)) {
    result.output = child.errorString();
    return result;
  }
  result.finished = child.waitForFinished(budget_ms);
  if (!result.finished) {
    child.kill();
    child.waitForFinished(budget_ms);
  }
  result.crashed =
      result.finished && (child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
  // One line, for the report.
  result.output = QString::fromLocal8Bit(child.readAllStandardOutput())
                      .trimmed()
                      .replace(u'\n', QStringLiteral("; "));
  if (result.crashed) {
    result.output += child.exitStatus() == QProcess::CrashExit
                         ? QStringLiteral(" [ended by a signal]")
                         : QStringLiteral(" [exit status %1]").arg(child.exitCode());
  }
  return result;
}

QAccessibleTextInterface* TextOf(QWidget& widget) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget);
  return iface != nullptr ? iface->textInterface() : nullptr;
}

// Probes, each in a child process of its own.

// The word and the sentence at the end of a stock line edit's text.
int ProbeBoundary() {
  QLineEdit edit(QStringLiteral("abc def. ghi"));
  QAccessibleTextInterface* text = TextOf(edit);
  if (text == nullptr) return 2;
  const std::pair<QAccessible::TextBoundaryType, const char*> kinds[] = {
      {QAccessible::WordBoundary, "word"}, {QAccessible::SentenceBoundary, "sentence"}};
  for (const auto& [type, kind] : kinds) {
    // Said before the question, so that a search that never returns shows
    // which one it was.
    std::printf("%s at the end:", kind);
    std::fflush(stdout);
    int start = -1;
    int end = -1;
    const QString got = text->textAtOffset(text->characterCount(), type, &start, &end);
    std::printf(" \"%s\" %d..%d\n", qPrintable(got), start, end);
    std::fflush(stdout);
  }
  return 0;
}

// A paste into a stock, editable QPlainTextEdit with nothing on the
// clipboard: mime data that offers no format.
int ProbeEmptyPaste() {
  QPlainTextEdit box;
  box.show();
  QGuiApplication::clipboard()->setMimeData(new QMimeData);
  std::printf("formats on the clipboard: %d\n",
              static_cast<int>(QGuiApplication::clipboard()->mimeData()->formats().size()));
  std::fflush(stdout);
  box.paste();
  std::printf("pasted, the box holds %d characters\n", static_cast<int>(box.toPlainText().size()));
  return 0;
}

int RunProbeNamed(const char* name) {
  if (std::strcmp(name, "boundary") == 0) return ProbeBoundary();
  if (std::strcmp(name, "empty-paste") == 0) return ProbeEmptyPaste();
  std::fprintf(stderr, "no probe %s\n", name);
  return 2;
}

// Counts the timer events that reach an object or its children.
class TimerCounter : public QObject {
 public:
  explicit TimerCounter(QObject* watched) : watched_(watched) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  int count = 0;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Timer && (object == watched_ || object->parent() == watched_)) {
      ++count;
    }
    return false;
  }

 private:
  QObject* watched_;
};

}  // namespace

class TestQtCanaries : public QObject {
  Q_OBJECT

 private slots:
  // A keystroke with its repaint in a stock, focused QLineEdit, at a short
  // and at a hundredfold length: Qt 6.4 lays out and shapes the whole text
  // each time, so the cost grows with the length (a hundredfold); a cost
  // that stays within a few times is no longer the fault. CPU time of this
  // thread, the quickest of a few keystrokes, 100,000 characters at most.
  void longLineEditCost() {
    auto keystroke_ms = [](qsizetype length) {
      QLineEdit edit;
      edit.resize(300, 30);
      edit.show();
      edit.activateWindow();
      edit.setFocus();
      if (!QTest::qWaitForWindowExposed(&edit)) return -1.0;
      edit.setText(QString(length, u'8'));
      edit.end(false);
      edit.repaint();
      double quickest = 1e9;
      for (int i = 0; i < 7; ++i) {
        const double before = ThreadCpuMs();
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_8);
        edit.repaint();
        quickest = std::min(quickest, ThreadCpuMs() - before);
      }
      return quickest;
    };
    const double short_ms = keystroke_ms(1000);
    const double long_ms = keystroke_ms(100000);
    QVERIFY(short_ms > 0 && long_ms > 0);
    const double ratio = long_ms / short_ms;
    const QString evidence = QStringLiteral("1,000 characters %1 ms, 100,000 characters %2 ms: %3x")
                                 .arg(short_ms, 0, 'f', 3)
                                 .arg(long_ms, 0, 'f', 3)
                                 .arg(ratio, 0, 'f', 1);
    QVERIFY2(ratio > 12 || ratio < 4, qPrintable("no clear answer: " + evidence));
    CANARY(kLongLineCost, ratio > 12, evidence);
  }

  // A stock QLineEdit with the focus still blinks its cursor 5 s after the
  // last input (the time after which the program's text cursors rest).
  // Counts the line edit's timer events in the second after that.
  void cursorBlinksForEver() {
    QLineEdit edit(QStringLiteral("50"));
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    static_cast<void>(QTest::qWaitFor([&] { return edit.hasFocus(); }));
    QVERIFY(edit.hasFocus());
    QElapsedTimer since_input;
    since_input.start();
    TimerCounter counter(&edit);
    // Waits served with events: the budget is the subject here.
    static_cast<void>(QTest::qWaitFor([&] { return since_input.elapsed() >= 5000; }));
    const int at_rest = counter.count;
    static_cast<void>(QTest::qWaitFor([&] { return since_input.elapsed() >= 6000; }));
    const int blinks = counter.count - at_rest;
    CANARY(kEndlessBlink, blinks > 0,
           QStringLiteral("%1 timer events in the second from 5 s after the focus came, "
                          "flash time %2 ms")
               .arg(blinks)
               .arg(QGuiApplication::styleHints()->cursorFlashTime()));
  }

  // The word and the sentence at the end of a stock line edit's text, asked
  // of Qt's own accessible interface in a child process with 5 s to answer
  // (it answers in a fraction of that where the fault is gone).
  void lineEditBoundaryAtEnd() {
    const ProbeResult r = RunProbe("boundary", 5000);
    QVERIFY2(!r.crashed, qPrintable("the probe failed: " + r.output));
    CANARY(kBoundarySpin, !r.finished,
           r.finished ? r.output : QStringLiteral("no answer within 5 s; said: ") + r.output);
  }

  // Qt's accessible interface of a stock line edit: the attribute run at
  // each offset, which a screen reader takes for the run it is in.
  void lineEditAttributeRuns() {
    QLineEdit edit(QStringLiteral("50.5"));
    QAccessibleTextInterface* text = TextOf(edit);
    QVERIFY(text != nullptr);
    QStringList runs;
    bool empty = false;
    for (int offset = 0; offset < text->characterCount(); ++offset) {
      int start = -1;
      int end = -1;
      text->attributes(offset, &start, &end);
      runs << QStringLiteral("%1: %2..%3").arg(offset).arg(start).arg(end);
      if (end <= start || offset < start || offset >= end) empty = true;
    }
    CANARY(kEmptyAttributeRun, empty, "runs " + runs.join(", "));
  }

  // Qt's accessible interface of a stock QPlainTextEdit: the first
  // character of the second and third paragraphs lies below the first's.
  void plainTextParagraphPlaces() {
    QPlainTextEdit box;
    box.setPlainText(QStringLiteral("first\nsecond\nthird"));
    box.resize(300, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QAccessibleTextInterface* text = TextOf(box);
    QVERIFY(text != nullptr);
    const QRect first = text->characterRect(0);
    const QRect second = text->characterRect(6);
    const QRect third = text->characterRect(13);
    QVERIFY2(!first.isEmpty(), "Qt gives no place for the first character");
    const bool at_top = second.y() <= first.y() || third.y() <= second.y();
    CANARY(kParagraphsAtTop, at_top,
           QStringLiteral("tops of the paragraphs at %1, %2, %3")
               .arg(first.y())
               .arg(second.y())
               .arg(third.y()));
  }

  // A paste with nothing on the clipboard into a stock QPlainTextEdit, in a
  // child process: Qt 6.4 reads a format that is not there and the process
  // ends by a signal.
  void plainTextEmptyPaste() {
    const ProbeResult r = RunProbe("empty-paste", 10000);
    QVERIFY2(r.finished, qPrintable("the probe did not end: " + r.output));
    CANARY(kEmptyPasteCrash, r.crashed,
           r.crashed ? QStringLiteral("the probe ended abnormally; said: ") + r.output : r.output);
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--probe") == 0) return RunProbeNamed(argv[2]);
  TestQtCanaries test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_qtcanaries.moc"
