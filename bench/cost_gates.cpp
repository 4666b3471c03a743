// The cost gates: what the README says a keystroke, a paste and the error
// dialog cost, checked so that a change which breaks one fails CI.
//
// Each cost is measured twice, as the CPU time of the main thread and as
// wall-clock time, and set against a yardstick that does not run through
// the code it gates, measured in the same round right before or after it
// (the order flips every round). The machine's load slows both alike and
// cancels out of the ratio. In CPU time a gate holds when the median of the
// rounds' ratios stays within its bound; in wall-clock time, which the load
// only ever lengthens, when the ratio of the two sides' quickest rounds
// does. CPU time catches work, wall-clock time also a sleep or a wait. Every keystroke figure is a
// steady one: each round types a few untimed keys first, so a one-off cost (the first key after a
// paste) stays out of it.
//
//   keystroke   typing into "Frequency" (the key filter that every number
//               field shares, the field, the repaint) against typing into
//               a plain QLineEdit that is no part of the program
//   long field  the same with 40,000 characters in the field
//   growth      typing with 50,000,000 characters in the field against 40,000:
//               the exponent k of cost ~ length^k, which is 0 for a cost
//               that does not grow with the text
//   switch      typing just below the length at which the field changes
//               to its long mode against just above it: no length may be
//               slower than the lengths on either side of it
//   dipole      typing into "Dipole at" (the filter, the calculation, the
//               result written and repainted) against the plain QLineEdit
//   paste       a paste of N characters into a focused field, and the
//               repaint, against one copy of the text; and the growth of the
//               peak resident memory it takes, per character
//   error dialog the error dialog for an N-character text, shown until it
//               has painted and answered, against one copy of the text
//
// and two measures that gate nothing, run only when --only names them:
//   sweep         the steady keystroke in either mode of the field at
//                 lengths from 100 to 10,000, the figures the switch is
//                 chosen by
//   dipole-paste  a paste of --chars characters that are no number into
//                 "Dipole at", to the error dialog painted, and the memory
//                 it adds (alone in its process for the memory)
//
//   cost_gates [--chars N] [--growth-chars N] [--rounds R] [--only NAME]...
//
// The rest (the real program, every thread) is gated by rest_gate, start-up
// by startup_compare; scripts/cost-gates runs them all.
#include <malloc.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "longtext.h"
#include "numeric/checked.h"
#include "procstatus.h"
#include "u_frmInfo.h"
#include "u_frmMain.h"
#include "ui/controls/plaintextbox.h"
#include "ui/controls/regional.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/messageview.h"

namespace {

using korvane::bench::Digits;
using korvane::bench::ThreadCpuSeconds;

struct Options {
  qsizetype chars = 4'000'000;
  qsizetype growth_chars = 50'000'000;
  qsizetype long_chars = 40'000;
  int rounds = 15;
  std::set<std::string> only;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Sample {
  double cpu_ms = 0;
  double wall_ms = 0;
};

Sample Time(const std::function<void()>& run) {
  const auto wall = std::chrono::steady_clock::now();
  const double cpu = ThreadCpuSeconds();
  run();
  const double cpu_ms = (ThreadCpuSeconds() - cpu) * 1e3;
  const std::chrono::duration<double, std::milli> wall_ms = std::chrono::steady_clock::now() - wall;
  return {cpu_ms, wall_ms.count()};
}

// A cost's rounds: the medians of the ratios and of both sides, in CPU and
// in wall-clock time.
struct Rounds {
  double cpu_ratio = 0;
  double wall_ratio = 0;
  Sample cost;
  Sample yardstick;
};

struct Side {
  std::function<void()> prepare;  // not timed
  std::function<void()> run;
};

Rounds Alternate(int rounds, const Side& cost, const Side& yardstick) {
  std::vector<double> cpu_ratios, cost_cpu, cost_wall, y_cpu, y_wall;
  for (int i = 0; i < rounds; ++i) {
    Sample c, y;
    const auto measure = [](const Side& side) {
      side.prepare();
      return Time(side.run);
    };
    if (i % 2 == 0) {
      c = measure(cost);
      y = measure(yardstick);
    } else {
      y = measure(yardstick);
      c = measure(cost);
    }
    cpu_ratios.push_back(c.cpu_ms / std::max(y.cpu_ms, 1e-6));
    cost_cpu.push_back(c.cpu_ms);
    cost_wall.push_back(c.wall_ms);
    y_cpu.push_back(y.cpu_ms);
    y_wall.push_back(y.wall_ms);
  }
  // Wall-clock time: the other processes' load only ever adds to it, by
  // preempting the thread, so each side's quickest round is the one the load
  // touched least. A sleep or a wait is in every round.
  const double cost_fastest = *std::min_element(cost_wall.begin(), cost_wall.end());
  const double yardstick_fastest = *std::min_element(y_wall.begin(), y_wall.end());
  return {Median(cpu_ratios),
          cost_fastest / std::max(yardstick_fastest, 1e-6),
          {Median(cost_cpu), cost_fastest},
          {Median(y_cpu), yardstick_fastest}};
}

// One copy of the text into memory that is already mapped. The gates run
// with freed memory kept mapped (KeepFreedMemory), so that a copy's cost,
// the program's and the yardstick's alike, is the copy and not the page
// faults of a fresh block: on a loaded machine those vary tenfold from one
// minute to the next.
std::vector<char16_t> g_copy;
volatile char16_t g_sink;
void CopyOnce(const QString& text) {
  const auto size = static_cast<std::size_t>(text.size());
  if (g_copy.size() < size) g_copy.resize(size);
  std::memcpy(g_copy.data(), text.constData(), size * sizeof(char16_t));
  g_sink = g_copy[size / 2];
}

// Every block from the heap, none mapped on its own, and nothing handed
// back to the system.
void KeepFreedMemory() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

int g_failed = 0;

void Fail(const char* name, const std::string& why) {
  std::printf("%-13s %s: FAILED\n", name, why.c_str());
  std::fflush(stdout);
  ++g_failed;
}

void Report(const char* name, const std::string& what, double value, double bound,
            const std::string& detail) {
  const bool ok = value <= bound;
  if (!ok) ++g_failed;
  std::printf("%-13s %-58s %8.2f  bound %6.2f  %s  (%s)\n", name, what.c_str(), value, bound,
              ok ? "ok" : "FAILED", detail.c_str());
  std::fflush(stdout);
}

std::string Ms(const char* label, const Sample& s) {
  char text[128];
  std::snprintf(text, sizeof text, "%s %.3f ms CPU (median), %.3f ms (quickest)", label, s.cpu_ms,
                s.wall_ms);
  return text;
}

// A cost against its yardstick, both in CPU and in wall-clock time.
void ReportBoth(const char* name, const std::string& what, const Rounds& r, double cpu_bound,
                double wall_bound, const char* cost_label, const char* yardstick_label) {
  const std::string detail = Ms(cost_label, r.cost) + "; " + Ms(yardstick_label, r.yardstick);
  Report(name, what + ", CPU", r.cpu_ratio, cpu_bound, detail);
  Report(name, what + ", wall clock", r.wall_ratio, wall_bound, detail);
}

std::string Count(qsizetype n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

struct ShownWindow {
  ShownWindow() {
    window.show();
    shown = QTest::qWaitForWindowActive(&window);
    if (!shown) Fail("window", "the main window is not shown");
  }
  korvane::TfrmMain window;
  bool shown = false;
};

// A plain QLineEdit, a window of its own of the size and font of a field
// of the main window: the yardstick for a keystroke. Nothing of Korvane's
// own code is on its path.
struct PlainField {
  explicit PlainField(const QLineEdit& like) {
    field.setMaxLength(std::numeric_limits<int>::max());
    field.setFont(like.font());
    field.resize(like.size());
    field.setText(QStringLiteral("7.1"));
    field.show();
    if (!QTest::qWaitForWindowExposed(&field)) Fail("plain field", "not shown");
  }
  QLineEdit field;
};

constexpr int kKeysPerRound = 20;

// Keystrokes, a digit and Backspace in turn so that the text ends as it
// began, each with the repaint of the field and then of whatever the key
// changed elsewhere (a result field).
void Type(QWidget* field, int keys) {
  for (int i = 0; i < keys; ++i) {
    QTest::keyClick(field, i % 2 == 0 ? Qt::Key_1 : Qt::Key_Backspace);
    field->repaint();
    QCoreApplication::sendPostedEvents();
  }
}

// A side that types into field, after focusing it and typing a few keys
// untimed.
Side Typing(QWidget* field) {
  return {[field] {
            field->activateWindow();
            field->setFocus();
            QCoreApplication::processEvents();
            Type(field, 4);
          },
          [field] { Type(field, kKeysPerRound); }};
}

// "Frequency" of a window of its own, holding text with the cursor at its
// end.
struct FieldHolding {
  explicit FieldHolding(const QString& text) {
    shown.window.leFreq->AssignText(text);
    shown.window.leFreq->end(false);
    shown.window.leFreq->repaint();
  }
  korvane::TLabeledEdit* Field() { return shown.window.leFreq; }
  ShownWindow shown;
};

void GateKeystroke(const Options& o) {
  PlainField plain(*ShownWindow().window.leFreq);
  {
    ShownWindow shown;
    const Rounds r = Alternate(o.rounds, Typing(shown.window.leFreq), Typing(&plain.field));
    ReportBoth("keystroke", "typing into \"Frequency\", against a plain QLineEdit", r, 6, 6,
               "20 keys", "plain");
  }
  FieldHolding long_field(Digits(o.long_chars));
  if (!long_field.Field()->IsLongMode()) Fail("long field", "the field is not in its long mode");
  const Rounds l = Alternate(o.rounds, Typing(long_field.Field()), Typing(&plain.field));
  ReportBoth("long field",
             "typing with " + Count(o.long_chars) + " characters, against a plain QLineEdit", l, 18,
             18, "20 keys", "plain");

  // The switch: just below the long mode's length, in the normal mode, and
  // just above it.
  const qsizetype above = long_field.Field()->LongModeAbove();
  FieldHolding below_switch(Digits(above - 1));
  FieldHolding above_switch(Digits(above + 2));
  if (below_switch.Field()->IsLongMode() || !above_switch.Field()->IsLongMode()) {
    Fail("switch", "the fields are not in the modes the gate expects");
  }
  const Rounds s = Alternate(o.rounds, Typing(below_switch.Field()), Typing(above_switch.Field()));
  ReportBoth("switch",
             "typing with " + Count(above - 1) + " characters, against " + Count(above + 2), s, 1.6,
             1.6, "below", "above");
}

void GateGrowth(const Options& o) {
  FieldHolding small(Digits(o.long_chars));
  FieldHolding big(Digits(o.growth_chars));
  const Rounds r = Alternate(o.rounds, Typing(big.Field()), Typing(small.Field()));
  if (big.Field()->text().size() != o.growth_chars) Fail("growth", "the long text was changed");
  const double span =
      std::log(static_cast<double>(o.growth_chars) / static_cast<double>(o.long_chars));
  const std::string detail = Ms("longer", r.cost) + "; " + Ms("shorter", r.yardstick);
  const std::string what = "exponent of the keystroke's growth, " + Count(o.long_chars) + " to " +
                           Count(o.growth_chars) + ", ";
  Report("growth", what + "CPU", std::log(std::max(r.cpu_ratio, 1e-9)) / span, 0.12, detail);
  Report("growth", what + "wall clock", std::log(std::max(r.wall_ratio, 1e-9)) / span, 0.12,
         detail);
}

void GateDipole(const Options& o) {
  ShownWindow shown;
  PlainField plain(*shown.window.leDipoleFrq);
  korvane::TLabeledEdit* dipole = shown.window.leDipoleFrq;
  const QString length = shown.window.leDipoleLen->text();
  const Rounds r = Alternate(o.rounds, Typing(dipole), Typing(&plain.field));
  if (shown.window.leDipoleLen->text() != length) {
    Fail("dipole", "the length was not worked out again");
  }
  ReportBoth("dipole", "typing into \"Dipole at\", against a plain QLineEdit", r, 8, 8, "20 keys",
             "plain");
}

// The memory a paste adds, measured first in the process, while the
// allocator has kept nothing of an earlier text and still maps a block of
// megabytes on its own, as it does in the program.
void GatePasteMemory(const Options& o) {
  ShownWindow shown;
  korvane::TLabeledEdit* field = shown.window.leFreq;
  field->setFocus();
  QGuiApplication::clipboard()->setText(Digits(o.chars));
  // The peak is set back to the resident set now (Linux: clear_refs 5).
  QFile clear("/proc/self/clear_refs");
  if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
    Fail("paste", "cannot set the peak resident memory back");
  }
  clear.close();
  const long before_kib = korvane::support::ResidentKiB();
  QTest::keySequence(field, QKeySequence::Paste);
  field->repaint();
  const long peak_kib = korvane::support::PeakResidentKiB();
  if (field->text().size() < o.chars) Fail("paste", "the text did not go in");
  const double per_char =
      static_cast<double>(peak_kib - before_kib) * 1024.0 / static_cast<double>(o.chars);
  Report("paste", "peak resident memory it adds, bytes per character", per_char, 3,
         std::to_string((peak_kib - before_kib) / 1024) + " MiB");
  QGuiApplication::clipboard()->clear();
}

void GatePaste(const Options& o) {
  ShownWindow shown;
  korvane::TLabeledEdit* field = shown.window.leFreq;  // runs no calculation
  field->setFocus();
  const QString text = Digits(o.chars);
  QGuiApplication::clipboard()->setText(text);
  const Rounds r = Alternate(o.rounds,
                             {[&] { field->AssignText({}); },
                              [&] {
                                QTest::keySequence(field, QKeySequence::Paste);
                                field->repaint();
                              }},
                             {[] {}, [&] { CopyOnce(text); }});
  if (field->text().size() != o.chars) Fail("paste", "the text did not go in");
  ReportBoth("paste", Count(o.chars) + " characters, against one copy of them", r, 6, 6, "paste",
             "copy");
}

void GateErrorDialog(const Options& o) {
  ShownWindow shown;
  const QString text = Digits(o.chars);
  const std::string message = '"' + text.toStdString() + "\" is an invalid float";
  const korvane::bench::TAnswerOnPaint answer;
  const Rounds r = Alternate(o.rounds, {[] {}, [&] { korvane::ReportError(message); }},
                             {[] {}, [&] { CopyOnce(text); }});
  // The dialog's floor, with a message of a few characters; not gated.
  const Rounds floor =
      Alternate(o.rounds, {[] {}, [] { korvane::ReportError("\"1,4\" is an invalid float"); }},
                {[] {}, [&] { CopyOnce(text); }});
  if (answer.Answered() != 2 * o.rounds) {
    Fail("error dialog", std::to_string(answer.Answered()) + " of " + std::to_string(2 * o.rounds) +
                             " shown and answered");
  }
  ReportBoth("error dialog", Count(o.chars) + " characters, against one copy of them", r, 60, 80,
             "dialog", "copy");
  std::printf("%-13s %s\n", "error dialog",
              Ms("not gated: the floor, a dialog for 5 characters,", floor.cost).c_str());
}

// Not a gate: the steady cost of a keystroke in either mode at a range of
// lengths, the figures the switch point is chosen by.
void SweepModes(const Options& o) {
  ShownWindow shown;
  PlainField plain(*shown.window.leFreq);
  korvane::TLabeledEdit* field = shown.window.leFreq;
  std::printf("%-10s %14s %14s   (per keystroke, CPU; a plain QLineEdit with 3 characters)\n",
              "length", "normal mode", "long mode");
  for (const qsizetype n : {100, 250, 500, 1000, 1500, 2000, 2500, 3000, 4000, 6000, 10000}) {
    double ms[2] = {0, 0};
    for (int mode = 0; mode < 2; ++mode) {
      // Long mode from 1 character, or never.
      field->SetModeThresholds(mode == 1 ? 1 : std::numeric_limits<qsizetype>::max(),
                               mode == 1 ? 0 : std::numeric_limits<qsizetype>::max());
      field->AssignText(Digits(n));
      field->end(false);
      const Rounds r = Alternate(o.rounds, Typing(field), Typing(&plain.field));
      ms[mode] = r.cost.cpu_ms / kKeysPerRound;
      if (field->IsLongMode() != (mode == 1)) Fail("sweep", "the field is in the wrong mode");
    }
    std::printf("%-10lld %11.3f ms %11.3f ms\n", static_cast<long long>(n), ms[0], ms[1]);
  }
}

// The moment the first message box painted.
class TFirstBoxPaint : public QObject {
 public:
  TFirstBoxPaint() { qApp->installEventFilter(this); }
  std::chrono::steady_clock::time_point at;
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!painted && event->type() == QEvent::Paint &&
        qobject_cast<korvane::TMessageBox*>(watched) != nullptr) {
      at = std::chrono::steady_clock::now();
      painted = true;
    }
    return false;
  }
};

// Not a gate: a paste of --chars characters that are no number into
// "Dipole at", from the key to the error dialog painted (the window is
// frozen that long), against the same paste into "Frequency", which works
// nothing out, and one copy of the text; and the peak memory it adds. Run
// it alone in its process for the memory.
void MeasureDipolePaste(const Options& o) {
  ShownWindow shown;
  const QString text = Digits(o.chars - 1) + u'x';
  QGuiApplication::clipboard()->setText(text);
  QFile clear("/proc/self/clear_refs");
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
  clear.close();
  const long before_kib = korvane::support::ResidentKiB();
  korvane::TLabeledEdit* dipole = shown.window.leDipoleFrq;
  dipole->setFocus();
  dipole->selectAll();
  const korvane::bench::TAnswerOnPaint answer;
  const TFirstBoxPaint paint;
  const auto start = std::chrono::steady_clock::now();
  const double cpu = ThreadCpuSeconds();
  QTest::keySequence(dipole, QKeySequence::Paste);
  const double cpu_ms = (ThreadCpuSeconds() - cpu) * 1e3;
  const long peak_kib = korvane::support::PeakResidentKiB();
  const std::chrono::duration<double, std::milli> to_paint = paint.at - start;
  if (!paint.painted || answer.Answered() != 1) Fail("dipole paste", "no error dialog");
  korvane::TLabeledEdit* plain = shown.window.leFreq;
  plain->setFocus();
  const Sample alone = Time([&] {
    plain->selectAll();
    QTest::keySequence(plain, QKeySequence::Paste);
    plain->repaint();
  });
  CopyOnce(text);  // maps the copy's memory
  const Sample copy = Time([&] { CopyOnce(text); });
  std::printf(
      "dipole paste  %s characters, no number: %.0f ms to the error dialog painted, "
      "%.0f ms of CPU to the dialog answered; the paste alone %.0f ms; one copy %.1f ms; "
      "peak memory +%.1f bytes a character\n",
      Count(o.chars).c_str(), to_paint.count(), cpu_ms, alone.wall_ms, copy.wall_ms,
      static_cast<double>(peak_kib - before_kib) * 1024.0 / static_cast<double>(o.chars));
}

// The credits box: a paste of a line of digits ten times as long as the box
// holds, and the repaint, against a paste of as many characters as it holds
// in lines of 79 digits. Long lines are laid out as cheaply as short ones.
void GateCredits(const Options& o) {
  korvane::TfrmInfo info;
  info.show();
  if (!QTest::qWaitForWindowExposed(&info)) {
    Fail("credits", "the info window did not show");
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
  const Rounds r = Alternate(o.rounds, {paste(line), run}, {paste(lines), run});
  if (box->document()->characterCount() - 1 != held) {
    Fail("credits", "the box does not hold " + std::to_string(held) + " characters");
  }
  ReportBoth("credits",
             "a line of " + Count(10 * held) + " pasted, against " + Count(held) + " in lines", r,
             25, 25, "line", "lines");
}

const std::vector<std::pair<std::string, void (*)(const Options&)>> kGates = {
    {"keystroke", GateKeystroke},
    {"growth", GateGrowth},
    {"dipole", GateDipole},
    {"paste", GatePaste},
    {"error-dialog", GateErrorDialog},
    {"credits", GateCredits}};
// Run only when asked for by --only.
const std::vector<std::pair<std::string, void (*)(const Options&)>> kMeasures = {
    {"sweep", SweepModes}, {"dipole-paste", MeasureDipolePaste}};

bool TakeOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--chars" && has_value) {
      o.chars = std::stoll(argv[++i]);
    } else if (arg == "--growth-chars" && has_value) {
      o.growth_chars = std::stoll(argv[++i]);
    } else if (arg == "--rounds" && has_value) {
      o.rounds = std::stoi(argv[++i]);
    } else if (arg == "--only" && has_value) {
      o.only.insert(argv[++i]);
    } else {
      std::fprintf(
          stderr,
          "usage: %s [--chars N] [--growth-chars N] [--rounds R] "
          "[--only keystroke|growth|dipole|paste|error-dialog|credits|sweep|dipole-paste]...\n",
          argv[0]);
      return false;
    }
  }
  for (const std::string& name : o.only) {
    const auto named = [&](const auto& g) { return g.first == name; };
    if (std::none_of(kGates.begin(), kGates.end(), named) &&
        std::none_of(kMeasures.begin(), kMeasures.end(), named))
      return false;
  }
  return o.chars >= 100 && o.growth_chars > o.long_chars && o.rounds >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  Options options;
  if (!TakeOptions(argc, argv, options)) return 2;
  QApplication app(argc, argv);
  korvane::InitArithmeticEnvironment();
  korvane::LoadNumberFormat();
  const auto chosen = [&](const std::string& name) {
    return options.only.empty() || options.only.count(name) != 0;
  };
  if (chosen("paste")) GatePasteMemory(options);
  KeepFreedMemory();
  for (const auto& [name, gate] : kGates) {
    if (chosen(name)) gate(options);
  }
  for (const auto& [name, measure] : kMeasures) {
    if (options.only.count(name) != 0) measure(options);
  }
  std::printf("%s\n", g_failed == 0 ? "cost gates passed" : "cost gates FAILED");
  return g_failed == 0 ? 0 : 1;
}
