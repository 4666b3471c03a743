// The cost gates: what the README says a long text costs, checked so that a
// change which breaks one fails CI. Each cost is the CPU time of the main
// thread, set against a yardstick measured in the same round, right after
// it, so that the machine's load, which slows both alike, cancels out of
// the ratio; a gate holds when the median of the rounds' ratios stays
// within its bound.
//
//   paste         a paste of N characters into a focused field, and the
//                 repaint, against one copy of the text; and the growth of
//                 the peak resident memory it takes, per character
//   keystroke     a keystroke in a field holding N characters, and the
//                 repaint, against the same in the field holding N / 100
//   error dialog  the error dialog for an N-character text, shown until it
//                 has painted and answered, against one copy of the text
//   rest          a focused field holding N characters, once its cursor
//                 rests: no timer event and no wake-up of the main thread
//                 for rest-seconds
//   dipole        a keystroke in "Dipole at", which filters the key, works
//                 the length out and writes it, against the same keystroke
//                 in a field that runs no calculation
//   credits       a paste of a line of digits ten times as long as the
//                 credits box holds, and the repaint, against a paste of
//                 as many characters as it holds in lines of 79 digits
//
//   cost_gates [--chars N] [--rounds R] [--rest-seconds S] [--only NAME]
//
// Start-up against the same-widgets floor is gated by startup_compare
// (--max-cpu-ratio, --max-memory-ratio). scripts/cost-gates runs both.
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "longtext.h"
#include "numeric/checked.h"
#include "procstatus.h"
#include "u_frmInfo.h"
#include "u_frmMain.h"
#include "ui/controls/regional.h"
#include "ui/dialogs/dialogs.h"
#include "ui/longedit/cursorrest.h"

namespace {

using korvane::bench::Digits;
using korvane::bench::ThreadCpuSeconds;

struct Options {
  qsizetype chars = 4'000'000;
  int rounds = 9;
  int rest_seconds = 20;
  std::string only;
};

// A cost's rounds: the median ratio and the medians of both sides.
struct Rounds {
  double ratio = 0;
  double cost_ms = 0;
  double yardstick_ms = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double CpuMs(const std::function<void()>& run) {
  const double start = ThreadCpuSeconds();
  run();
  return (ThreadCpuSeconds() - start) * 1e3;
}

// Each round: prepare (not timed), the cost, prepare_yardstick (not timed),
// the yardstick.
Rounds Alternate(int rounds, const std::function<void()>& prepare,
                 const std::function<void()>& cost, const std::function<void()>& prepare_yardstick,
                 const std::function<void()>& yardstick) {
  std::vector<double> ratios, costs, yardsticks;
  for (int i = 0; i < rounds; ++i) {
    prepare();
    const double c = CpuMs(cost);
    prepare_yardstick();
    const double y = CpuMs(yardstick);
    ratios.push_back(c / std::max(y, 1e-6));
    costs.push_back(c);
    yardsticks.push_back(y);
  }
  return {Median(ratios), Median(costs), Median(yardsticks)};
}

// One copy of the text, kept from being optimised away.
volatile char16_t g_sink;
void CopyOnce(const QString& text) {
  const QString copy(text.constData(), text.size());
  g_sink = copy.at(copy.size() / 2).unicode();
}

int g_failed = 0;

void Report(const char* name, const std::string& what, double value, double bound,
            const std::string& detail) {
  const bool ok = value <= bound;
  if (!ok) ++g_failed;
  std::printf("%-13s %-52s %9.2f  bound %7.2f  %s  (%s)\n", name, what.c_str(), value, bound,
              ok ? "ok" : "FAILED", detail.c_str());
  std::fflush(stdout);
}

std::string Ms(const char* label, double ms) {
  char text[64];
  std::snprintf(text, sizeof text, "%s %.3f ms", label, ms);
  return text;
}

struct ShownWindow {
  ShownWindow() {
    window.show();
    shown = QTest::qWaitForWindowActive(&window);
  }
  korvane::TfrmMain window;
  bool shown = false;
};

void GatePaste(const Options& o) {
  ShownWindow shown;
  korvane::TLabeledEdit* field = shown.window.leFreq;  // runs no calculation
  field->setFocus();
  const QString text = Digits(o.chars);
  QGuiApplication::clipboard()->setText(text);
  // The memory first, while the allocator has kept nothing of an earlier
  // paste. The peak is set back to the resident set now (Linux: clear_refs 5).
  QFile clear("/proc/self/clear_refs");
  if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
    std::printf("paste: cannot set the peak resident memory back\n");
    ++g_failed;
  }
  clear.close();
  const long before_kib = korvane::support::ResidentKiB();
  QTest::keySequence(field, QKeySequence::Paste);
  field->repaint();
  const long peak_kib = korvane::support::PeakResidentKiB();
  const double per_char =
      static_cast<double>(peak_kib - before_kib) * 1024.0 / static_cast<double>(o.chars);
  Report("paste", "peak resident memory it adds, bytes per character", per_char, 16,
         std::to_string((peak_kib - before_kib) / 1024) + " MiB");
  const Rounds r = Alternate(
      o.rounds, [&] { field->AssignText({}); },
      [&] {
        QTest::keySequence(field, QKeySequence::Paste);
        field->repaint();
      },
      [] {}, [&] { CopyOnce(text); });
  if (field->text().size() != o.chars) {
    std::printf("paste: the text did not go in\n");
    ++g_failed;
  }
  Report("paste", std::to_string(o.chars) + " characters, against one copy of them", r.ratio, 40,
         Ms("paste", r.cost_ms) + ", " + Ms("copy", r.yardstick_ms));
}

void GateKeystroke(const Options& o) {
  ShownWindow shown;
  korvane::TLabeledEdit* field = shown.window.leFreq;
  field->setFocus();
  const QString long_text = Digits(o.chars);
  const QString shorter = Digits(o.chars / 100);
  // Ten keystrokes a side, a digit and Backspace in turn, each repainted.
  auto type = [field] {
    for (int i = 0; i < 10; ++i) {
      QTest::keyClick(field, i % 2 == 0 ? Qt::Key_1 : Qt::Key_Backspace);
      field->repaint();
    }
  };
  auto hold = [field](const QString& text) {
    return [field, &text] {
      field->AssignText(text);
      field->end(false);
      field->repaint();
    };
  };
  const Rounds r = Alternate(o.rounds, hold(long_text), type, hold(shorter), type);
  Report("keystroke",
         "holding " + std::to_string(o.chars) + " against " + std::to_string(o.chars / 100) +
             " characters",
         r.ratio, 30, Ms("ten keystrokes", r.cost_ms) + ", " + Ms("shorter", r.yardstick_ms));
}

void GateDipole(const Options& o) {
  ShownWindow shown;
  auto type_into = [](korvane::TLabeledEdit* field) {
    return [field] {
      for (int i = 0; i < 10; ++i) {
        QTest::keyClick(field, i % 2 == 0 ? Qt::Key_1 : Qt::Key_Backspace);
        field->repaint();
      }
    };
  };
  auto focus = [](korvane::TLabeledEdit* field) {
    return [field] {
      field->setFocus();
      field->end(false);
    };
  };
  korvane::TLabeledEdit* dipole = shown.window.leDipoleFrq;
  korvane::TLabeledEdit* plain = shown.window.leFreq;
  const QString length = shown.window.leDipoleLen->text();
  const Rounds r =
      Alternate(o.rounds, focus(dipole), type_into(dipole), focus(plain), type_into(plain));
  if (shown.window.leDipoleLen->text() != length) {
    std::printf("dipole: the length was not worked out again\n");
    ++g_failed;
  }
  Report("dipole", "a keystroke in \"Dipole at\", against one that works nothing out", r.ratio, 3,
         Ms("ten keystrokes", r.cost_ms) + ", " + Ms("plain", r.yardstick_ms));
}

void GateErrorDialog(const Options& o) {
  ShownWindow shown;
  const QString text = Digits(o.chars);
  const std::string message = '"' + text.toStdString() + "\" is an invalid float";
  const korvane::bench::TAnswerOnPaint answer;
  const Rounds r = Alternate(
      o.rounds, [] {}, [&] { korvane::ReportError(message); }, [] {}, [&] { CopyOnce(text); });
  if (answer.Answered() != o.rounds) {
    std::printf("error dialog: %d of %d shown and answered\n", answer.Answered(), o.rounds);
    ++g_failed;
  }
  Report("error dialog", std::to_string(o.chars) + " characters, against one copy of them", r.ratio,
         100, Ms("dialog", r.cost_ms) + ", " + Ms("copy", r.yardstick_ms));
}

void GateCredits(const Options& o) {
  korvane::TfrmInfo info;
  info.show();
  if (!QTest::qWaitForWindowExposed(&info)) {
    std::printf("credits: the info window did not show\n");
    ++g_failed;
    return;
  }
  korvane::TPlainTextBox* box = info.Memo1;
  const qsizetype held = korvane::TPlainTextBox::kMaxChars;
  const QString line = Digits(10 * held);
  QString lines;
  for (qsizetype i = 0; i < held; i += 80)
    lines += Digits(std::min<qsizetype>(79, held - i - 1)) + '\n';
  lines.truncate(held);
  auto paste = [box](const QString& text) {
    return [box, &text] {
      box->clear();
      QGuiApplication::clipboard()->setText(text);
    };
  };
  auto run = [box] {
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();  // the scroll to the cursor
    box->repaint();
  };
  const Rounds r = Alternate(o.rounds, paste(line), run, paste(lines), run);
  if (box->document()->characterCount() - 1 != held) {
    std::printf("credits: the box does not hold %lld characters\n", static_cast<long long>(held));
    ++g_failed;
  }
  Report("credits",
         "a line of " + std::to_string(10 * held) + " pasted, against " + std::to_string(held) +
             " in lines",
         r.ratio, 25, Ms("line", r.cost_ms) + ", " + Ms("lines", r.yardstick_ms));
}

// This thread's voluntary context switches: each time it went to sleep
// waiting for something, that is, once per wake-up.
long VoluntarySwitches() {
  QFile status("/proc/thread-self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("voluntary_ctxt_switches:")) return line.mid(24).trimmed().toLong();
  }
  return -1;
}

// Counts the timer events of every object but one.
class TTimerCount : public QObject {
 public:
  explicit TTimerCount(const QObject& except) : except_(except) { qApp->installEventFilter(this); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Timer && watched != &except_) ++count_;
    return false;
  }

 private:
  const QObject& except_;
  int count_ = 0;
};

void GateRest(const Options& o) {
  ShownWindow shown;
  korvane::TLabeledEdit* field = shown.window.leFreq;
  field->AssignText(Digits(o.chars));
  field->setFocus();
  if (!QTest::qWaitFor([] { return korvane::CursorsResting(); }, 3 * korvane::kCursorRestMs)) {
    std::printf("rest: the cursor never came to rest\n");
    ++g_failed;
    return;
  }
  QEventLoop loop;
  QTimer end;
  end.setSingleShot(true);
  QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
  const TTimerCount timers(end);
  const long switches = VoluntarySwitches();
  const double cpu = ThreadCpuSeconds();
  end.start(o.rest_seconds * 1000);
  loop.exec();
  const double cpu_ms = (ThreadCpuSeconds() - cpu) * 1e3;
  // The one wake-up that ends the rest is the gate's own.
  const long wake_ups = VoluntarySwitches() - switches - 1;
  const std::string span = std::to_string(o.rest_seconds) + " s";
  Report("rest", "timer events in " + span + " with a focused field", timers.Count(), 0,
         Ms("CPU", cpu_ms));
  Report("rest", "wake-ups of the main thread in " + span, static_cast<double>(wake_ups), 0,
         "voluntary context switches less the gate's own");
}

bool TakeOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--chars" && has_value) {
      o.chars = std::stoll(argv[++i]);
    } else if (arg == "--rounds" && has_value) {
      o.rounds = std::stoi(argv[++i]);
    } else if (arg == "--rest-seconds" && has_value) {
      o.rest_seconds = std::stoi(argv[++i]);
    } else if (arg == "--only" && has_value) {
      o.only = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--chars N] [--rounds R] [--rest-seconds S] "
                   "[--only paste|keystroke|error-dialog|rest|dipole|credits]\n",
                   argv[0]);
      return false;
    }
  }
  return o.chars >= 100 && o.rounds >= 1 && o.rest_seconds >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  Options options;
  if (!TakeOptions(argc, argv, options)) return 2;
  QApplication app(argc, argv);
  korvane::InitArithmeticEnvironment();
  korvane::LoadNumberFormat();
  const std::vector<std::pair<std::string, void (*)(const Options&)>> gates = {
      {"paste", GatePaste}, {"keystroke", GateKeystroke}, {"error-dialog", GateErrorDialog},
      {"rest", GateRest},   {"dipole", GateDipole},       {"credits", GateCredits}};
  for (const auto& [name, gate] : gates) {
    if (options.only.empty() || options.only == name) gate(options);
  }
  std::printf("%s\n", g_failed == 0 ? "cost gates passed" : "cost gates FAILED");
  return g_failed == 0 ? 0 : 1;
}
