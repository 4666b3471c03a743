// A megabyte in the main window, offscreen: a paste into a field, a keystroke
// in it (with the repaint), the error dialog for a text that long, a
// keystroke in "Dipole at" up to its error dialog answered, and the CPU an
// idle focused field takes. A plain QLineEdit's keystroke is the reference.
//   --chars=N   the length of the text (default 1,000,000)
// peak_MiB is the process's peak resident memory so far: run one benchmark
// per process (--benchmark_filter) to see a case's own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <limits>
#include <string>

#include "longtext.h"
#include "numeric/checked.h"
#include "procstatus.h"
#include "u_frmMain.h"
#include "ui/controls/regional.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/messageview.h"

namespace {

qsizetype g_chars = 1'000'000;

using korvane::bench::Digits;

void CountPeak(benchmark::State& state) {
  state.counters["peak_MiB"] = static_cast<double>(korvane::support::PeakResidentKiB()) / 1024.0;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

using TAnswerOnPaint = korvane::bench::TAnswerOnPaint;

struct ShownWindow {
  explicit ShownWindow(benchmark::State& state) {
    window.show();
    if (!QTest::qWaitForWindowActive(&window)) state.SkipWithError("the window is not shown");
  }
  korvane::TfrmMain window;
};

// Qt's own line edit, shown and holding the long text: the yardstick.
struct ShownQLineEdit {
  explicit ShownQLineEdit(benchmark::State& state) {
    field.setMaxLength(std::numeric_limits<int>::max());
    field.show();
    if (!QTest::qWaitForWindowActive(&field)) state.SkipWithError("not shown");
    field.setText(Digits(g_chars));
  }
  QLineEdit field;
};

// A paste into "Frequency", which runs no calculation, and the repaint.
void BM_PasteIntoField(benchmark::State& state) {
  ShownWindow shown(state);
  QLineEdit* field = shown.window.leFreq;
  field->setFocus();
  QGuiApplication::clipboard()->setText(Digits(g_chars));
  for (auto _ : state) {
    state.PauseTiming();
    shown.window.leFreq->AssignText({});
    state.ResumeTiming();
    QTest::keySequence(field, QKeySequence::Paste);
    field->repaint();
  }
  if (field->text().size() != g_chars) state.SkipWithError("not pasted");
  CountPeak(state);
}

// One keystroke at the end of a long text in "Frequency", and the repaint;
// a digit and Backspace alternate.
template <typename Field>
void Keystrokes(benchmark::State& state, Field& field) {
  field.setFocus();
  field.end(false);
  bool type = true;
  for (auto _ : state) {
    QTest::keyClick(&field, type ? Qt::Key_1 : Qt::Key_Backspace);
    field.repaint();
    type = !type;
  }
  if (field.text().size() < g_chars) state.SkipWithError("text lost");
}

void BM_KeystrokeInField(benchmark::State& state) {
  ShownWindow shown(state);
  shown.window.leFreq->AssignText(Digits(g_chars));
  Keystrokes(state, *shown.window.leFreq);
  CountPeak(state);
}

void BM_KeystrokeInQLineEdit(benchmark::State& state) {
  ShownQLineEdit shown(state);
  Keystrokes(state, shown.field);
  CountPeak(state);
}

// The error dialog for a text that long, until it has painted and been
// answered.
void BM_ErrorDialog(benchmark::State& state) {
  ShownWindow shown(state);
  const std::string message = '"' + Digits(g_chars).toStdString() + "\" is an invalid float";
  const TAnswerOnPaint answer;
  for (auto _ : state) korvane::ReportError(message);
  if (answer.Answered() != static_cast<int>(state.iterations())) state.SkipWithError("no box");
  CountPeak(state);
}

// A keystroke in "Dipole at", whose change runs the dipole calculation: the
// text is no number, and the error dialog shows and is answered.
void BM_KeystrokeToErrorDialog(benchmark::State& state) {
  ShownWindow shown(state);
  const TAnswerOnPaint answer;
  shown.window.leDipoleFrq->AssignText(Digits(g_chars));
  const int before = answer.Answered();
  Keystrokes(state, *shown.window.leDipoleFrq);
  if (answer.Answered() - before != static_cast<int>(state.iterations())) {
    state.SkipWithError("no box");
  }
  CountPeak(state);
}

// Two seconds of the event loop with the focused field holding the long
// text: the share of one core it takes (the cursor blinks).
void IdleFocused(benchmark::State& state, QLineEdit& field) {
  field.setFocus();
  QApplication::processEvents();
  double cpu_percent = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    cpu_percent = 100.0 * (CpuSeconds() - start) / 2.0;
  }
  if (!field.hasFocus()) state.SkipWithError("no focus: no blinking");
  state.counters["cpu_percent"] = cpu_percent;
}

void BM_IdleFocusedField(benchmark::State& state) {
  ShownWindow shown(state);
  shown.window.leFreq->AssignText(Digits(g_chars));
  IdleFocused(state, *shown.window.leFreq);
  CountPeak(state);
}

void BM_IdleFocusedQLineEdit(benchmark::State& state) {
  ShownQLineEdit shown(state);
  IdleFocused(state, shown.field);
  CountPeak(state);
}

// Takes --chars=N off the command line.
void TakeCharsFlag(int& argc, char** argv) {
  const char* flag = "--chars=";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) {
      g_chars = std::stoll(argv[i] + std::strlen(flag));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TakeCharsFlag(argc, argv);
  QApplication app(argc, argv);
  korvane::InitArithmeticEnvironment();
  korvane::LoadNumberFormat();
  const std::string size = "/" + std::to_string(g_chars);
  benchmark::RegisterBenchmark(("PasteIntoField" + size).c_str(), BM_PasteIntoField)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("KeystrokeInField" + size).c_str(), BM_KeystrokeInField)
      ->Unit(benchmark::kMillisecond);
  if (g_chars <= 1'000'000) {  // a few seconds a keystroke beyond
    benchmark::RegisterBenchmark(("KeystrokeInQLineEdit" + size).c_str(), BM_KeystrokeInQLineEdit)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(6);
  }
  benchmark::RegisterBenchmark(("ErrorDialog" + size).c_str(), BM_ErrorDialog)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("KeystrokeToErrorDialog" + size).c_str(), BM_KeystrokeToErrorDialog)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("IdleFocusedField" + size).c_str(), BM_IdleFocusedField)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  if (g_chars <= 1'000'000) {
    benchmark::RegisterBenchmark(("IdleFocusedQLineEdit" + size).c_str(), BM_IdleFocusedQLineEdit)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
