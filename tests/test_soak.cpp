// A long seeded random stream of user input into the real main window: key
// presses, pastes, gauge and velocity changes and button clicks, with every
// error dialog and notice answered by OK.
//   KORVANE_SOAK_SEED    seed of the stream (default 20261216)
//   KORVANE_SOAK_EVENTS  number of events (default 20000)
// Every requested event runs: a stream cut short by a clock would pass having
// tested less than was asked. CTest's timeout bounds the run in CI.
#include <QClipboard>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <cfenv>

#include "procstatus.h"
#include "ui/dialogs/ending.h"
#include "windowtest.h"

using namespace korvane;

namespace {

quint32 EnvNumber(const char* name, quint32 fallback) {
  bool ok = false;
  const quint32 v = qEnvironmentVariable(name).toUInt(&ok);
  return ok ? v : fallback;
}

// The messages a calculation may show; anything else would mean an error
// that is not one of the program's own reached the guard.
bool IsKnownMessage(const QString& text) {
  if (text == "The decimal separator is wrong! Please correct!") return true;
  const QString first = text.section("\r\n", 0, 0);
  return first == "Floating point division by zero." ||
         first == "Invalid floating point operation." || first == "Floating point overflow." ||
         (first.startsWith('"') && first.endsWith("\" is an invalid float."));
}

}  // namespace

class SoakTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { testing::BeginGuiTestProgram(); }
  void randomStream();
};

void SoakTest::randomStream() {
  const quint32 seed = EnvNumber("KORVANE_SOAK_SEED", 20261216U);
  const quint32 events = EnvNumber("KORVANE_SOAK_EVENTS", 20000U);
  qInfo("seed %u, %u events", seed, events);
  QRandomGenerator rng(seed);

  testing::PinFormat(u'.', u',');
  TfrmMain window;
  TfrmInfo info;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // Each dialog is checked as it is answered and then forgotten, so the
  // test's own record does not grow with the stream.
  testing::ModalAnswerer answerer("OK");
  QString unknown_message;
  answerer.CheckEachAndKeepNone([&unknown_message](const testing::SeenDialog& seen) {
    if (unknown_message.isEmpty() && !IsKnownMessage(seen.text)) unknown_message = seen.text;
  });

  QList<QLineEdit*> inputs = {window.leFreq,  window.leImp, window.leFreq1,
                              window.leFreq2, window.leDia, window.leDipoleFrq};
  QList<QComboBox*> combos = {window.cbAWG, window.ComboBox1};
  auto snapshot = [&] {
    QStringList texts;
    for (QLineEdit* e : inputs) texts << e->text();
    for (QComboBox* c : combos) texts << c->currentText();
    return texts;
  };

  const QString typed = "0123456789.,.-+eE aZ";
  const QList<Qt::Key> keys = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left,
                               Qt::Key_Right,     Qt::Key_Home,   Qt::Key_End};
  const QString pasted = "0123456789.,-+eEinfatxyz \t\u00a0\u00e9\u20ac\u00b7";

  QElapsedTimer clock;
  clock.start();
  // Memory is measured from the end of a warm-up, when Qt's caches, the
  // font cache and the dialogs' first allocations are in place.
  constexpr quint32 kWarmUp = 1000;
  long peak_after_warm_up = 0;
  quint32 done = 0;
  for (; done < events; ++done) {
    if (done == kWarmUp) peak_after_warm_up = support::PeakResidentKiB();
    std::feclearexcept(FE_ALL_EXCEPT);
    const QStringList before = snapshot();
    int may_change = -1;  // index into the snapshot the event may edit
    bool gauge_event = false;
    const quint32 kind = rng.bounded(100U);
    if (kind < 55) {
      const auto field = static_cast<int>(rng.bounded(static_cast<quint32>(inputs.size())));
      may_change = field;
      if (rng.bounded(4U) == 0U) {
        QTest::keyClick(inputs[field], keys[static_cast<int>(rng.bounded(6U))]);
      } else {
        const QChar c = typed[static_cast<int>(rng.bounded(static_cast<quint32>(typed.size())))];
        QTest::keyClick(inputs[field], c.toLatin1());
      }
    } else if (kind < 65) {
      const auto field = static_cast<int>(rng.bounded(static_cast<quint32>(inputs.size())));
      may_change = field;
      QString text;
      for (quint32 n = rng.bounded(1U, 12U); n > 0; --n) {
        text += pasted[static_cast<int>(rng.bounded(static_cast<quint32>(pasted.size())))];
      }
      QGuiApplication::clipboard()->setText(text);
      if (rng.bounded(2U) == 0U) inputs[field]->selectAll();
      QTest::keyClick(inputs[field], Qt::Key_V, Qt::ControlModifier);
    } else if (kind < 80) {
      const int which = static_cast<int>(rng.bounded(2U));
      QComboBox* combo = combos[which];
      may_change = static_cast<int>(inputs.size()) + which;
      gauge_event = which == 0;
      if (rng.bounded(3U) == 0U) {
        const QChar c = typed[static_cast<int>(rng.bounded(12U))];
        QTest::keyClick(combo->lineEdit(), c.toLatin1());
      } else {
        combo->setCurrentIndex(static_cast<int>(rng.bounded(static_cast<quint32>(combo->count()))));
      }
    } else {
      QTest::mouseClick(rng.bounded(2U) == 0U ? window.Button1 : window.Button2, Qt::LeftButton);
    }

    // Qt's own layout and painting arithmetic raises inexact freely; the
    // conditions that end a calculation must never be left behind.
    QCOMPARE(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
    QVERIFY(!IsEnding());
    const QStringList after = snapshot();
    for (int i = 0; i < after.size(); ++i) {
      if (i == may_change) continue;
      if (gauge_event && i < inputs.size() && inputs[i] == window.leDia)
        continue;  // the gauge box writes it
      if (after[i] != before[i]) {
        QFAIL(qPrintable(QString("event %1 changed %2 from '%3' to '%4'")
                             .arg(done)
                             .arg(i < inputs.size() ? inputs[i]->objectName()
                                                    : combos[i - inputs.size()]->objectName())
                             .arg(before[i], after[i])));
      }
    }
  }
  QVERIFY2(unknown_message.isEmpty(), qPrintable(unknown_message));
  const long peak_at_end = support::PeakResidentKiB();
  qInfo("%u events in %lld ms, %lld dialogs, peak RSS %ld KiB after %u, %ld KiB at the end", done,
        clock.elapsed(), static_cast<long long>(answerer.Answered()), peak_after_warm_up, kWarmUp,
        peak_at_end);
  QVERIFY2(done > kWarmUp, "KORVANE_SOAK_EVENTS must exceed the warm-up of 1000 events");
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory in quarantine, so the resident set
  // grows without a leak; LeakSanitizer checks for leaks there instead.
  qInfo("memory growth not bounded under AddressSanitizer");
#else
  // A leak of 1 KiB per event breaks this bound after a few thousand events.
  const long measured = static_cast<long>(done - kWarmUp);
  const long bound_kib = 2048 + measured / 4;
  QVERIFY2(peak_at_end - peak_after_warm_up <= bound_kib,
           qPrintable(QString("memory grew by %1 KiB over %2 events, bound %3 KiB")
                          .arg(peak_at_end - peak_after_warm_up)
                          .arg(measured)
                          .arg(bound_kib)));
#endif
}

QTEST_MAIN(SoakTest)
#include "test_soak.moc"
