// One keystroke in "Dipole at" with the window offscreen: the key filter, the
// text change, the dipole calculation and the write of the result.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include "numeric/checked.h"
#include "u_frmInfo.h"
#include "u_frmMain.h"
#include "ui/controls/regional.h"

namespace {

void BM_DipoleKeystroke(benchmark::State& state) {
  korvane::TfrmMain window;
  window.show();
  window.leDipoleFrq->setFocus();
  window.leDipoleFrq->setText("14");
  window.leDipoleFrq->end(false);
  bool type = true;
  for (auto _ : state) {
    // Alternate a digit and backspace so the text stays short.
    QTest::keyClick(window.leDipoleFrq, type ? Qt::Key_1 : Qt::Key_Backspace);
    type = !type;
  }
  if (window.leDipoleLen->text().isEmpty()) state.SkipWithError("no result written");
}
BENCHMARK(BM_DipoleKeystroke);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  korvane::InitArithmeticEnvironment();
  korvane::LoadNumberFormat();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
