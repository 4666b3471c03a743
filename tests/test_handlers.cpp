// The calculators, the entry filter and the start values, driven through the
// real main window: texts in, texts out, and the dialogs each failure shows.
#include <QAbstractButton>
#include <QClipboard>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>
#include <cfenv>
#include <functional>
#include <memory>

#include "calc/antenna.h"
#include "fptest.h"
#include "numeric/checked.h"
#include "u_frmMain.h"
#include "ui/controls/regional.h"
#include "ui/dialogs/guard.h"
#include "windowtest.h"

using korvane::TfrmMain;
Q_DECLARE_METATYPE(std::function<void(korvane::TfrmMain*)>)
using korvane::testing::kTrappedFlags;
using korvane::testing::ModalAnswerer;
using korvane::testing::PinFormat;
using korvane::testing::RaisedFlags;
using korvane::testing::SeenDialog;

namespace {

const QString kSeparatorNotice = "The decimal separator is wrong! Please correct!";
const QString kZeroDivide = "Floating point division by zero.";
const QString kInvalidOp = "Invalid floating point operation.";
const QString kOverflow = "Floating point overflow.";
// What a result field holds before a calculation, so that a write shows.
const QString kOld = "old";

QString InvalidFloat(const QString& text) { return '"' + text + "\" is an invalid float."; }

// The first line of a dialog: the message of an error, or a notice's text.
QString FirstLine(const SeenDialog& dialog) { return dialog.text.split("\r\n").value(0); }

QStringList FirstLines(const QList<SeenDialog>& dialogs, qsizetype from = 0) {
  QStringList lines;
  for (qsizetype i = from; i < dialogs.size(); ++i) lines << FirstLine(dialogs[i]);
  return lines;
}

}  // namespace

class TestHandlers : public korvane::testing::GuiTestCase {
  Q_OBJECT

 protected:
  void SetUpTest() override;
  QString TearDownTest() override;

 private slots:
  void startValues_data();
  void startValues();

  void dipole_data();
  void dipole();
  void dipoleTypedVelocityTakesEffectAtNextFrequencyChange();
  void separatorCheck_data();
  void separatorCheck();
  void dipoleTypedKeyByKey_data();
  void dipoleTypedKeyByKey();

  void multiband_data();
  void multiband();

  void bandwidth_data();
  void bandwidth();

  void calculationFailures_data();
  void calculationFailures();

  void entryFilter_data();
  void entryFilter();
  void entryFilterEveryModifier_data();
  void entryFilterEveryModifier();
  void inputMethodTextIsFiltered();
  void pastedAndProgramTextIsNotFiltered();
  void everyCharacterOfAKeyEventIsFiltered();
  void comboBoxesAreNotFiltered();

  void copyResults_data();
  void copyResults();
  void copyResultsFromShortcutAndBackgroundMenus();

  void goodResultAfterDismissedError();
  void localeChangeReloadsSeparators();

 private:
  const QList<SeenDialog>& Seen() const { return answerer_->Seen(); }
  void ChooseGauge(const QString& name);
  QList<QLineEdit*> NumericFields() const;
  QStringList FieldTexts() const;
  void SetFieldText(const QString& name, const QString& text);
  QString FieldText(const QString& name) const;

  std::unique_ptr<ModalAnswerer> answerer_;
  TfrmMain* w_ = nullptr;
};

void TestHandlers::SetUpTest() {
  // Armed before the window exists: a dialog at start-up would be seen.
  answerer_ = std::make_unique<ModalAnswerer>("OK");
  w_ = new TfrmMain;  // runs FormCreate
}

QString TestHandlers::TearDownTest() {
  delete w_;
  w_ = nullptr;
  answerer_.reset();
  return {};
}

void TestHandlers::ChooseGauge(const QString& name) {
  const int index = w_->cbAWG->findText(name);
  QVERIFY(index >= 0);
  // Choosing the item already shown is no change; pass by another one.
  if (index == w_->cbAWG->currentIndex()) w_->cbAWG->setCurrentIndex(index == 0 ? 1 : 0);
  w_->cbAWG->setCurrentIndex(index);
}

QList<QLineEdit*> TestHandlers::NumericFields() const {
  return {w_->leFreq, w_->leImp, w_->leFreq1, w_->leFreq2, w_->leDia, w_->leDipoleFrq};
}

// The text of a field or of an editable drop-down, by its objectName.
void TestHandlers::SetFieldText(const QString& name, const QString& text) {
  if (auto* box = w_->findChild<korvane::TComboBox*>(name)) {
    box->setEditText(text);
  } else {
    QLineEdit* field = w_->findChild<QLineEdit*>(name);
    QVERIFY2(field != nullptr, qPrintable(name));
    field->setText(text);
  }
}

QString TestHandlers::FieldText(const QString& name) const {
  if (auto* box = w_->findChild<korvane::TComboBox*>(name)) return box->currentText();
  const QLineEdit* field = w_->findChild<QLineEdit*>(name);
  return field != nullptr ? field->text() : "<no field " + name + '>';
}

// --- Start values -----------------------------------------------------------

void TestHandlers::startValues_data() {
  QTest::addColumn<QChar>("decimal");
  QTest::addColumn<QChar>("thousands");
  QTest::addColumn<QStringList>("texts");

  // leDipoleFrq ComboBox1 leDipoleLen leDia cbAWG leFreq leAvst leImp leFreq1
  // leFreq2 leRatio leAvst2
  QTest::newRow("point_separator")
      << QChar('.') << QChar(',')
      << QStringList{"3.7",  "97", "39.297", "1.4",  "16",         "7.1",
                     "76.1", "50", "3.68",   "3.72", "1.01086957", "178.8"};
  QTest::newRow("comma_separator")
      << QChar(',') << QChar('.')
      << QStringList{"3,7",  "97", "39,297", "1,4",  "16",         "7,1",
                     "76,1", "50", "3,68",   "3,72", "1,01086957", "178,8"};
}

void TestHandlers::startValues() {
  QFETCH(QChar, decimal);
  QFETCH(QChar, thousands);
  QFETCH(QStringList, texts);

  delete w_;
  PinFormat(decimal.unicode(), thousands.unicode());
  w_ = new TfrmMain;

  const QStringList actual = {w_->leDipoleFrq->text(),  w_->ComboBox1->currentText(),
                              w_->leDipoleLen->text(),  w_->leDia->text(),
                              w_->cbAWG->currentText(), w_->leFreq->text(),
                              w_->leAvst->text(),       w_->leImp->text(),
                              w_->leFreq1->text(),      w_->leFreq2->text(),
                              w_->leRatio->text(),      w_->leAvst2->text()};
  QCOMPARE(actual, texts);
  // The gauge box shows "16" but has not been applied to the diameter.
  QCOMPARE(w_->cbAWG->ItemIndex(), 19);
  QCOMPARE(FirstLines(Seen()), QStringList());
}

// --- Dipole length ----------------------------------------------------------

void TestHandlers::dipole_data() {
  QTest::addColumn<QString>("velocity");
  QTest::addColumn<QString>("frequency");
  QTest::addColumn<QString>("length");

  const auto row = [](const char* tag, const QString& velocity, const QString& frequency,
                      const QString& length) {
    QTest::newRow(tag) << velocity << frequency << length;
  };

  row("14mhz_velocity_100", "100", "14", "10.707");
  row("7mhz_velocity_97", "97", "7", "20.771");
  // "3.70": the start text is 3.7, and only a change of the text computes.
  row("3_7mhz_velocity_66_not_listed", "66", "3.70", "26.738");
  row("3_7mhz_velocity_0", "0", "3.70", "0.000");
  row("minus_7mhz_negative_length", "97", "-7", "-20.771");
  row("velocity_inf", "inf", "7", "+Inf");
  row("velocity_nan", "nan", "7", "Nan");
}

void TestHandlers::dipole() {
  QFETCH(QString, velocity);
  QFETCH(QString, frequency);
  QFETCH(QString, length);

  w_->ComboBox1->setEditText(velocity);
  w_->leDipoleLen->setText(kOld);
  w_->leDipoleFrq->setText(frequency);
  QCOMPARE(w_->leDipoleLen->text(), length);
  QCOMPARE(FirstLines(Seen()), QStringList());
  QCOMPARE(RaisedFlags(kTrappedFlags), QByteArray("none"));
}

// A velocity put into the box as text, not chosen from the list and not
// finished with Enter, waits; a change of the frequency reads it.
void TestHandlers::dipoleTypedVelocityTakesEffectAtNextFrequencyChange() {
  w_->ComboBox1->setEditText("100");
  QCOMPARE(w_->leDipoleLen->text(), "39.297");
  w_->leDipoleFrq->setText("3.70");
  QCOMPARE(w_->leDipoleLen->text(), "40.512");
}

void TestHandlers::separatorCheck_data() {
  QTest::addColumn<QChar>("decimal");
  QTest::addColumn<QChar>("thousands");
  QTest::addColumn<QString>("frequency");
  QTest::addColumn<bool>("notice");
  QTest::addColumn<QString>("length");

  const QChar point('.');
  const QChar comma(',');
  const QChar apostrophe('\'');
  const QChar blank(' ');
  QTest::newRow("point_sep_comma_in_text") << point << comma << "3,7" << true << kOld;
  QTest::newRow("point_sep_point_in_text") << point << comma << "3.70" << false << "39.297";
  QTest::newRow("point_sep_both_in_text") << point << comma << "1,234.5" << true << kOld;
  QTest::newRow("point_sep_whole_number") << point << comma << "14" << false << "10.386";
  QTest::newRow("comma_sep_point_just_typed") << comma << point << "3." << true << kOld;
  QTest::newRow("comma_sep_comma_in_text") << comma << point << "3,7" << false << "39,297";
  QTest::newRow("comma_sep_both_in_text") << comma << point << "1.234,5" << true << kOld;
  QTest::newRow("comma_sep_whole_number") << comma << point << "14" << false << "10,386";
  QTest::newRow("apostrophe_sep_point_in_text") << apostrophe << blank << "3.70" << true << kOld;
  QTest::newRow("apostrophe_sep_comma_in_text") << apostrophe << blank << "3,7" << true << kOld;
  QTest::newRow("apostrophe_sep_whole_number") << apostrophe << blank << "14" << false << "10'386";
}

void TestHandlers::separatorCheck() {
  QFETCH(QChar, decimal);
  QFETCH(QChar, thousands);
  QFETCH(QString, frequency);
  QFETCH(bool, notice);
  QFETCH(QString, length);

  PinFormat(decimal.unicode(), thousands.unicode());
  w_->leDipoleLen->setText(kOld);
  w_->leDipoleFrq->setText(frequency);
  QCOMPARE(w_->leDipoleLen->text(), length);
  if (!notice) {
    QCOMPARE(FirstLines(Seen()), QStringList());
    return;
  }
  QCOMPARE(FirstLines(Seen()), QStringList{kSeparatorNotice});
  const SeenDialog& seen = Seen().first();
  QCOMPARE(seen.objectName, "NoticeBox");
  QCOMPARE(seen.text, kSeparatorNotice);
  QCOMPARE(seen.icon, QMessageBox::NoIcon);
  QCOMPARE(seen.buttons, QStringList{"&OK"});
  // The user goes on editing the text: it stays as it was.
  QCOMPARE(w_->leDipoleFrq->text(), frequency);
}

void TestHandlers::dipoleTypedKeyByKey_data() {
  QTest::addColumn<QChar>("decimal");
  QTest::addColumn<QChar>("thousands");
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QStringList>("dialogs");
  QTest::addColumn<QString>("length");

  const auto row = [](const char* tag, QChar decimal, QChar thousands, const QString& keys,
                      const QStringList& dialogs, const QString& length) {
    QTest::newRow(tag) << decimal << thousands << keys << dialogs << length;
  };

  // "0" and "0." are both zero.
  row("point_sep_0_5", QChar('.'), QChar(','), "0.5", QStringList{kZeroDivide, kZeroDivide},
      "290.798");
  // "3" computes; "3." and "3.7" are refused by the separator check.
  row("comma_sep_3_7_with_point", QChar(','), QChar('.'), "3.7",
      QStringList{kSeparatorNotice, kSeparatorNotice}, "48,466");
  row("comma_sep_3_7", QChar(','), QChar('.'), "3,7", QStringList(), "39,297");
}

void TestHandlers::dipoleTypedKeyByKey() {
  QFETCH(QChar, decimal);
  QFETCH(QChar, thousands);
  QFETCH(QString, keys);
  QFETCH(QStringList, dialogs);
  QFETCH(QString, length);

  PinFormat(decimal.unicode(), thousands.unicode());
  w_->leDipoleFrq->selectAll();
  QTest::keyClick(w_->leDipoleFrq, Qt::Key_Backspace);
  QCOMPARE(w_->leDipoleFrq->text(), "");
  QCOMPARE(FirstLines(Seen()), QStringList{InvalidFloat("")});

  const qsizetype before = Seen().size();
  QTest::keyClicks(w_->leDipoleFrq, keys);
  QCOMPARE(w_->leDipoleFrq->text(), keys);
  QCOMPARE(FirstLines(Seen(), before), dialogs);
  QCOMPARE(w_->leDipoleLen->text(), length);
}

// --- Multiband spacing ------------------------------------------------------

void TestHandlers::multiband_data() {
  QTest::addColumn<QString>("frequency");
  QTest::addColumn<QString>("gauge");     // chosen in the gauge box, or empty
  QTest::addColumn<QString>("diameter");  // typed, or what the gauge writes
  QTest::addColumn<QString>("distance");

  const auto row = [](const char* tag, const QString& frequency, const QString& gauge,
                      const QString& diameter, const QString& distance) {
    QTest::newRow(tag) << frequency << gauge << diameter << distance;
  };

  row("start_values_again", "7.1", "", "1.4", "76.1");
  row("14mhz_1_4mm", "14", "", "1.4", "55.7");
  row("3_7mhz_2mm", "3.7", "", "2", "124.6");
  row("28_5mhz_1mm", "28.5", "", "1", "33.5");
  row("1_8mhz_1_4mm", "1.8", "", "1.4", "143.1");
  row("minus_7_1mhz_minus_1_4mm_both_negative", "-7.1", "", "-1.4", "-76.1");
  row("7_1mhz_gauge_16", "7.1", "16", "1.290", "72.8");
}

void TestHandlers::multiband() {
  QFETCH(QString, frequency);
  QFETCH(QString, gauge);
  QFETCH(QString, diameter);
  QFETCH(QString, distance);

  if (gauge.isEmpty()) {
    w_->leDia->setText(diameter);
  } else {
    ChooseGauge(gauge);
    QCOMPARE(w_->leDia->text(), diameter);
  }
  w_->leFreq->setText(frequency);
  w_->leAvst->setText(kOld);
  w_->Button1->click();
  QCOMPARE(w_->leAvst->text(), distance);
  QCOMPARE(FirstLines(Seen()), QStringList());
  QCOMPARE(RaisedFlags(kTrappedFlags), QByteArray("none"));
}

// --- Bandwidth spacing ------------------------------------------------------

void TestHandlers::bandwidth_data() {
  QTest::addColumn<QString>("impedance");
  QTest::addColumn<QString>("f1");
  QTest::addColumn<QString>("f2");
  QTest::addColumn<QString>("gauge");     // chosen in the gauge box, or empty
  QTest::addColumn<QString>("diameter");  // typed, or what the gauge writes
  QTest::addColumn<QString>("ratio");
  QTest::addColumn<QString>("distance");

  const auto row = [](const char* tag, const QString& impedance, const QString& f1,
                      const QString& f2, const QString& gauge, const QString& diameter,
                      const QString& ratio, const QString& distance) {
    QTest::newRow(tag) << impedance << f1 << f2 << gauge << diameter << ratio << distance;
  };

  row("start_values_again", "50", "3.68", "3.72", "", "1.4", "1.01086957", "178.8");
  row("f1_equals_f2", "50", "3.68", "3.68", "", "1.4", "1.00000000", "173.8");
  row("7_7_3mhz", "50", "7", "7.3", "", "1.4", "1.04285714", "147.6");
  row("7_7_7mhz", "50", "7", "7.7", "", "1.4", "1.10000000", "191.9");
  row("z75_14_14_35mhz_2mm", "75", "14", "14.35", "", "2", "1.02500000", "167.5");
  row("f2_below_f1", "50", "3.72", "3.68", "", "1.4", "0.98924731", "168.5");
  row("ratio_1_4_above_label_limit", "50", "3.5", "4.9", "", "1.4", "1.40000000", "3792.2");
  row("z0", "0", "3.68", "3.72", "", "1.4", "1.01086957", "46.9");
  row("z_17_75_impedance_factor_zero", "-17.75", "3.68", "3.72", "", "1.4", "1.01086957", "0.0");
  row("gauge_16", "50", "3.68", "3.72", "16", "1.290", "1.01086957", "171.1");
}

void TestHandlers::bandwidth() {
  QFETCH(QString, impedance);
  QFETCH(QString, f1);
  QFETCH(QString, f2);
  QFETCH(QString, gauge);
  QFETCH(QString, diameter);
  QFETCH(QString, ratio);
  QFETCH(QString, distance);

  if (gauge.isEmpty()) {
    w_->leDia->setText(diameter);
  } else {
    ChooseGauge(gauge);
    QCOMPARE(w_->leDia->text(), diameter);
  }
  w_->leImp->setText(impedance);
  w_->leFreq1->setText(f1);
  w_->leFreq2->setText(f2);
  w_->leRatio->setText(kOld);
  w_->leAvst2->setText(kOld);
  w_->Button2->click();
  QCOMPARE(w_->leRatio->text(), ratio);
  QCOMPARE(w_->leAvst2->text(), distance);
  QCOMPARE(FirstLines(Seen()), QStringList());
  QCOMPARE(RaisedFlags(kTrappedFlags), QByteArray("none"));
}

// --- Failed calculations ---------------------------------------------------

namespace {

// A calculator as its failure rows drive it: its inputs in the order a row
// gives their texts, its results, and what computes: a press of its button,
// or, with none, the change of its last input (the dipole's frequency).
struct Calculator {
  QStringList inputs;
  QStringList results;
  QString button;
};

const QMap<QString, Calculator> kCalculators = {
    {"dipole", {{"ComboBox1", "leDipoleFrq"}, {"leDipoleLen"}, ""}},
    {"multiband", {{"leFreq", "leDia"}, {"leAvst"}, "Button1"}},
    {"bandwidth", {{"leImp", "leFreq1", "leFreq2", "leDia"}, {"leRatio", "leAvst2"}, "Button2"}},
};

}  // namespace

// A failed calculation shows its error once, leaves the inputs as typed,
// writes no result after the failing step (kOld: not written) and leaves no
// flag raised.
void TestHandlers::calculationFailures_data() {
  QTest::addColumn<QString>("calculator");
  QTest::addColumn<QStringList>("inputs");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QStringList>("results");

  struct Row {
    const char* tag;
    QStringList inputs;
    QString message;
    QStringList results;
  };
  const Row dipole[] = {
      // velocity, frequency
      {"frequency_zero", {"97", "0"}, kZeroDivide, {kOld}},
      {"frequency_empty", {"97", ""}, InvalidFloat(""), {kOld}},
      {"frequency_subnormal_overflows", {"97", "1e-320"}, kOverflow, {kOld}},
      {"inf_frequency_times_inf_velocity", {"inf", "inf"}, kInvalidOp, {kOld}},
      // The velocity is converted before the separator check runs.
      {"invalid_velocity_wins_over_wrong_separator", {"9x", "3,7"}, InvalidFloat("9x"), {kOld}},
  };
  const Row multiband[] = {
      // frequency, diameter
      {"frequency_zero_log_of_zero", {"0", "1.4"}, kZeroDivide, {kOld}},
      {"diameter_zero_log_of_zero", {"7.1", "0"}, kZeroDivide, {kOld}},
      {"both_empty", {"", ""}, InvalidFloat(""), {kOld}},
      {"frequency_converted_before_diameter", {"7..1", "1..4"}, InvalidFloat("7..1"), {kOld}},
      {"diameter_comma", {"7.1", "1,4"}, InvalidFloat("1,4"), {kOld}},
      {"frequency_negative_log_of_negative", {"-7.1", "1.4"}, kInvalidOp, {kOld}},
      {"diameter_negative_log_of_negative", {"7.1", "-1.4"}, kInvalidOp, {kOld}},
      {"product_beyond_range", {"1e200", "1e200"}, kOverflow, {kOld}},
  };
  const Row bandwidth[] = {
      // impedance, F1, F2, diameter; results: ratio, distance
      {"f1_zero", {"50", "0", "3.72", "1.4"}, kZeroDivide, {kOld, kOld}},
      {"f1_and_f2_zero", {"50", "0", "0", "1.4"}, kInvalidOp, {kOld, kOld}},
      {"f2_converted_before_f1",
       {"50", "3..68", "3..72", "1.4"},
       InvalidFloat("3..72"),
       {kOld, kOld}},
      {"diameter_invalid", {"50", "3.68", "3.72", "1,4"}, InvalidFloat("1,4"), {kOld, kOld}},
      {"f2_zero_ratio_then_log_of_zero",
       {"50", "3.68", "0", "1.4"},
       kZeroDivide,
       {"0.00000000", kOld}},
      {"f1_1_f2_70_ratio_then_exp_overflow",
       {"50", "1", "70", "1.4"},
       kOverflow,
       {"70.00000000", kOld}},
      {"impedance_invalid_after_ratio",
       {"5x", "3.68", "3.72", "1.4"},
       InvalidFloat("5x"),
       {"1.01086957", kOld}},
      // The impedance is converted before the logarithm runs.
      {"impedance_invalid_wins_over_log_of_zero",
       {"5x", "3.68", "0", "1.4"},
       InvalidFloat("5x"),
       {"0.00000000", kOld}},
      // t = F2 * a overflows before the impedance is read.
      {"t_overflows_before_invalid_impedance_is_read",
       {"5x", "1e300", "1e300", "1e300"},
       kOverflow,
       {"1.00000000", kOld}},
      {"impedance_beyond_range_doubled",
       {"1e308", "3.68", "3.72", "1.4"},
       kOverflow,
       {"1.01086957", kOld}},
  };
  const auto add = [](const char* calculator, const auto& rows) {
    for (const Row& row : rows) {
      QTest::addRow("%s_%s", calculator, row.tag)
          << QString(calculator) << row.inputs << row.message << row.results;
    }
  };
  add("dipole", dipole);
  add("multiband", multiband);
  add("bandwidth", bandwidth);
}

void TestHandlers::calculationFailures() {
  QFETCH(QString, calculator);
  QFETCH(QStringList, inputs);
  QFETCH(QString, message);
  QFETCH(QStringList, results);

  QVERIFY(kCalculators.contains(calculator));
  const Calculator calc = kCalculators.value(calculator);
  QCOMPARE(inputs.size(), calc.inputs.size());
  QCOMPARE(results.size(), calc.results.size());
  // Without a button the last input computes: it is typed after the results
  // hold their old text.
  const qsizetype typedFirst = calc.button.isEmpty() ? inputs.size() - 1 : inputs.size();
  for (qsizetype i = 0; i < typedFirst; ++i) SetFieldText(calc.inputs[i], inputs[i]);
  for (const QString& result : calc.results) SetFieldText(result, kOld);
  for (qsizetype i = typedFirst; i < inputs.size(); ++i) SetFieldText(calc.inputs[i], inputs[i]);
  if (!calc.button.isEmpty()) {
    auto* button = w_->findChild<QAbstractButton*>(calc.button);
    QVERIFY(button != nullptr);
    button->click();
  }

  QCOMPARE(FirstLines(Seen()), QStringList{message});
  QCOMPARE(Seen().first().objectName, "ErrorDialog");
  for (qsizetype i = 0; i < results.size(); ++i) {
    QCOMPARE(FieldText(calc.results[i]), results[i]);
  }
  for (qsizetype i = 0; i < inputs.size(); ++i) QCOMPARE(FieldText(calc.inputs[i]), inputs[i]);
  QCOMPARE(RaisedFlags(kTrappedFlags), QByteArray("none"));
}

// --- Entry filter -----------------------------------------------------------

void TestHandlers::entryFilter_data() {
  QTest::addColumn<QChar>("decimal");
  QTest::addColumn<QChar>("thousands");
  QTest::addColumn<QString>("key");  // "\b" is backspace
  QTest::addColumn<bool>("passes");

  struct Row {
    const char* tag;
    QString key;
    bool passes_with_point;
    bool passes_with_comma;
  };
  const Row rows[] = {
      {"digit_0", "0", true, true},    {"digit_5", "5", true, true},
      {"digit_9", "9", true, true},    {"point", ".", true, true},
      {"comma", ",", false, true},     {"backspace", "\b", true, true},
      {"letter_a", "a", false, false}, {"minus", "-", false, false},
      {"plus", "+", false, false},     {"exponent_e", "e", false, false},
      {"blank", " ", false, false},    {"non_ascii_e_acute", QString(QChar(0xE9)), false, false},
  };
  for (const Row& row : rows) {
    QTest::addRow("point_sep_%s", row.tag)
        << QChar('.') << QChar(',') << row.key << row.passes_with_point;
    QTest::addRow("comma_sep_%s", row.tag)
        << QChar(',') << QChar('.') << row.key << row.passes_with_comma;
  }
}

void TestHandlers::entryFilter() {
  QFETCH(QChar, decimal);
  QFETCH(QChar, thousands);
  QFETCH(QString, key);
  QFETCH(bool, passes);

  // Pinned after the window exists: the filter reads the separator at each key.
  PinFormat(decimal.unicode(), thousands.unicode());
  for (QLineEdit* field : NumericFields()) {
    field->setText("12");
    if (key == "\b") {
      QTest::keyClick(field, Qt::Key_Backspace);
    } else if (key.at(0).unicode() > 0x7F) {
      QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Eacute, key, Qt::NoModifier);
    } else {
      QTest::keyClicks(field, key);
    }
    const QString expected = !passes ? "12" : key == "\b" ? "1" : "12" + key;
    QVERIFY2(field->text() == expected,
             qPrintable(field->objectName() + " holds \"" + field->text() + '"'));
  }
}

// Every printable ASCII character under every modifier set: a line edit
// inserts the text of Alt, Meta and Ctrl+Alt presses as well, so the filter
// judges them all; Ctrl alone inserts nothing and does what it does in any
// line edit (select all, undo, paste ...).
void TestHandlers::entryFilterEveryModifier_data() {
  QTest::addColumn<QChar>("decimal");
  QTest::addColumn<QChar>("thousands");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<QChar>("character");

  const struct {
    const char* tag;
    Qt::KeyboardModifiers modifiers;
  } sets[] = {
      {"none", Qt::NoModifier},
      {"shift", Qt::ShiftModifier},
      {"keypad", Qt::KeypadModifier},
      {"alt", Qt::AltModifier},
      {"alt_shift", Qt::AltModifier | Qt::ShiftModifier},
      {"ctrl_alt", Qt::ControlModifier | Qt::AltModifier},
      {"meta", Qt::MetaModifier},
      {"ctrl", Qt::ControlModifier},
  };
  for (const QChar decimal : {QChar('.'), QChar(',')}) {
    const char* sep = decimal == '.' ? "point" : "comma";
    for (const auto& set : sets) {
      for (char16_t c = 0x20; c < 0x7F; ++c) {
        QTest::addRow("%s_sep_%s_0x%02x", sep, set.tag, unsigned(c))
            << decimal << QChar(decimal == '.' ? ',' : '.') << set.modifiers << QChar(c);
      }
    }
  }
}

void TestHandlers::entryFilterEveryModifier() {
  QFETCH(QChar, decimal);
  QFETCH(QChar, thousands);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(QChar, character);

  PinFormat(decimal.unicode(), thousands.unicode());
  const bool digitOrSeparator = character.isDigit() || character == '.' || character == decimal;
  const int key = character.toUpper().unicode();  // Qt::Key_A is 'A', Key_0 is '0' ...
  auto press = [&](QWidget* target) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, QString(character));
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, QString(character));
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
  };
  for (QLineEdit* field : NumericFields()) {
    field->setText("12");
    field->setCursorPosition(2);
    press(field);
    QString expected = digitOrSeparator ? "12" + QString(character) : "12";
    // The keypad's decimal key types the decimal separator, whatever it shows.
    if (modifiers == Qt::KeypadModifier && (character == '.' || character == ',')) {
      expected = "12" + QString(decimal);
    }
    if (modifiers == Qt::ControlModifier) {
      // Untouched: the same as in a line edit without the filter.
      QLineEdit plain;
      plain.setText("12");
      plain.setCursorPosition(2);
      press(&plain);
      expected = plain.text();
    }
    QVERIFY2(field->text() == expected,
             qPrintable(field->objectName() + " holds \"" + field->text() + '"'));
  }
  // "Dipole at" may ask for the other separator ("12." while it is ","), and
  // nothing else shows.
  for (const SeenDialog& seen : Seen()) QCOMPARE(FirstLine(seen), kSeparatorNotice);
}

// Text from an input method (a commit string) passes the filter too.
void TestHandlers::inputMethodTextIsFiltered() {
  for (QLineEdit* field : NumericFields()) {
    field->setText("");
    QInputMethodEvent commit;
    commit.setCommitString("7e,1-.5");
    QApplication::sendEvent(field, &commit);
    QVERIFY2(field->text() == "71.5", qPrintable(field->objectName() + " holds " + field->text()));
  }
}

// A key event may carry several characters (a compose sequence); each one
// passes the filter, and only the accepted ones reach the field.
void TestHandlers::everyCharacterOfAKeyEventIsFiltered() {
  w_->leFreq->setText("");
  QKeyEvent mixed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "1a,2");
  QApplication::sendEvent(w_->leFreq, &mixed);
  QCOMPARE(w_->leFreq->text(), QString("12"));
  QKeyEvent digits(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "34");
  QApplication::sendEvent(w_->leFreq, &digits);
  QCOMPARE(w_->leFreq->text(), QString("1234"));
}

void TestHandlers::pastedAndProgramTextIsNotFiltered() {
  const QString text = "-7,1e+a";
  w_->leFreq->setText(text);
  QCOMPARE(w_->leFreq->text(), text);

  w_->leFreq->clear();
  QGuiApplication::clipboard()->setText(text);
  QTest::keyClick(w_->leFreq, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(w_->leFreq->text(), text);

  // What got in is judged when the calculation reads it.
  w_->Button1->click();
  QCOMPARE(FirstLines(Seen()), QStringList{InvalidFloat(text)});
}

void TestHandlers::comboBoxesAreNotFiltered() {
  const QString text = "x-, e";
  for (korvane::TComboBox* box : {w_->ComboBox1, w_->cbAWG}) {
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), text);
    QCOMPARE(box->currentText(), text);
  }
  // No listed gauge: the diameter keeps its text.
  QCOMPARE(w_->leDia->text(), "1.4");
  QCOMPARE(FirstLines(Seen()), QStringList());
}

// --- Copy results -----------------------------------------------------------

QStringList TestHandlers::FieldTexts() const {
  QStringList texts;
  for (const QLineEdit* field : w_->findChildren<QLineEdit*>()) texts << field->text();
  return texts;
}

void TestHandlers::copyResults_data() {
  QTest::addColumn<QChar>("decimal");
  QTest::addColumn<std::function<void(TfrmMain*)>>("prepare");
  QTest::addColumn<QString>("top");  // the first line; the other two follow
  QTest::addColumn<QString>("middle");
  QTest::addColumn<QString>("bottom");

  using Prepare = std::function<void(TfrmMain*)>;
  const Prepare nothing = [](TfrmMain*) {};
  const QString middle =
      "Distance between active antenna and parasitic element (Multiband antenna): "
      "Frequency 7.1 MHz; Wire diameter 1.4 mm; Distance 76.1 mm";
  const QString bottom =
      "Distance between active antenna and parasitic element (extend antenna bandwidth): "
      "Impedance 50 Ohm; Frequency active element (F1) 3.68 MHz; "
      "Frequency extra resonator (F2) 3.72 MHz; Wire diameter 1.4 mm; F2/F1 1.01086957; "
      "Distance 178.8 mm";
  // 39.297 m is 1547.126 in: 128 ft 11.1 in; each leg 19.6485 m, whose
  // 17-digit string 19648499999999999 rounds up to 19.649.
  QTest::newRow("start_values")
      << QChar('.') << nothing
      << "Driven dipole and wire tools: Dipole at 3.7 MHz; Velocity 97 %; Dipole length 39.297 "
         "meters (128 ft 11.1 in), each leg 19.649 meters; Wire diameter 1.4 mm; AWG 16 (not "
         "applied to the wire diameter)"
      << middle << bottom;
  QTest::newRow("start_values_comma_separator")
      << QChar(',') << nothing
      << "Driven dipole and wire tools: Dipole at 3,7 MHz; Velocity 97 %; Dipole length 39,297 "
         "meters (128 ft 11,1 in), each leg 19,649 meters; Wire diameter 1,4 mm; AWG 16 (not "
         "applied "
         "to the wire diameter)"
      << QString(middle).replace("7.1", "7,1").replace("76.1", "76,1").replace("1.4", "1,4")
      << QString(bottom)
             .replace("1.4", "1,4")
             .replace("3.68", "3,68")
             .replace("3.72", "3,72")
             .replace("1.01086957", "1,01086957")
             .replace("178.8", "178,8");
  // The exponential overflows after the ratio is written: the distance
  // keeps its old text, and is copied with the inputs it came from.
  QTest::newRow("distance_kept_its_old_text_after_an_error")
      << QChar('.') << Prepare([](TfrmMain* w) {
           w->leFreq1->setText("1");
           w->leFreq2->setText("70");
           w->Button2->click();
         })
      << "Driven dipole and wire tools: Dipole at 3.7 MHz; Velocity 97 %; Dipole length 39.297 "
         "meters (128 ft 11.1 in), each leg 19.649 meters; Wire diameter 1.4 mm; AWG 16 (not "
         "applied to the wire diameter)"
      << middle
      << "Distance between active antenna and parasitic element (extend antenna bandwidth): "
         "Frequency active element (F1) 1 MHz; Frequency extra resonator (F2) 70 MHz; "
         "F2/F1 70.00000000; Distance 178.8 mm, worked out from Impedance 50 Ohm, "
         "Frequency active element (F1) 3.68 MHz, Frequency extra resonator (F2) 3.72 MHz, "
         "Wire diameter 1.4 mm (the window now shows Frequency active element (F1) 1 MHz, "
         "Frequency extra resonator (F2) 70 MHz)";
  // 20.771 m is 817.756 in: 68 ft 1.8 in; each leg 10.3855 m (a little
  // above it in binary), which rounds half up to 10.386.
  QTest::newRow("negative_length")
      << QChar('.') << Prepare([](TfrmMain* w) { w->leDipoleFrq->setText("-7"); })
      << "Driven dipole and wire tools: Dipole at -7 MHz; Velocity 97 %; Dipole length -20.771 "
         "meters (-68 ft 1.8 in), each leg -10.386 meters; Wire diameter 1.4 mm; AWG 16 (not "
         "applied to the wire diameter)"
      << middle << bottom;
  QTest::newRow("length_not_a_number_has_no_extras")
      << QChar('.') << Prepare([](TfrmMain* w) {
           w->ComboBox1->setEditText("nan");
           w->leDipoleFrq->setText("7");
         })
      << "Driven dipole and wire tools: Dipole at 7 MHz; Velocity nan %; Dipole length Nan "
         "meters; Wire diameter 1.4 mm; AWG 16 (not applied to the wire diameter)"
      << middle << bottom;
  // Written with ".", read after the separator became ",": no number. The
  // gauge's diameter is not the one the spacings were worked out from.
  QTest::newRow("length_in_the_old_separator_has_no_extras")
      << QChar('.') << Prepare([](TfrmMain* w) {
           PinFormat(u',', u'.');
           w->cbAWG->setEditText("12");
         })
      << "Driven dipole and wire tools: Dipole at 3.7 MHz; Velocity 97 %; Dipole length 39.297 "
         "meters; Wire diameter 2,050 mm; AWG 12"
      << "Distance between active antenna and parasitic element (Multiband antenna): "
         "Distance 76.1 mm, worked out from Frequency 7.1 MHz, Wire diameter 1.4 mm (the window "
         "now shows Wire diameter 2,050 mm)"
      << "Distance between active antenna and parasitic element (extend antenna bandwidth): "
         "Frequency active element (F1) 3.68 MHz; Frequency extra resonator (F2) 3.72 MHz; "
         "F2/F1 1.01086957; Distance 178.8 mm, worked out from Impedance 50 Ohm, "
         "Frequency active element (F1) 3.68 MHz, Frequency extra resonator (F2) 3.72 MHz, "
         "Wire diameter 1.4 mm (the window now shows Wire diameter 2,050 mm)";
}

void TestHandlers::copyResults() {
  QFETCH(QChar, decimal);
  QFETCH(std::function<void(TfrmMain*)>, prepare);
  QFETCH(QString, top);
  QFETCH(QString, middle);
  QFETCH(QString, bottom);

  delete w_;
  PinFormat(decimal.unicode(), decimal == '.' ? u',' : u'.');
  w_ = new TfrmMain;
  prepare(w_);
  QGuiApplication::clipboard()->clear();
  const QStringList before = FieldTexts();
  w_->actCopyResults->trigger();
  QCOMPARE(QGuiApplication::clipboard()->text(), top + '\n' + middle + '\n' + bottom + '\n');
  // Copying computes nothing and writes no field.
  QCOMPARE(FieldTexts(), before);
}

void TestHandlers::copyResultsFromShortcutAndBackgroundMenus() {
  w_->show();
  QVERIFY(QTest::qWaitForWindowActive(w_));
  w_->leFreq->setFocus();
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(w_->leFreq, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(QGuiApplication::clipboard()->text().startsWith("Driven dipole and wire tools: "));
  QCOMPARE(w_->leFreq->text(), QString("7.1"));

  // The window's and the panels' background offer it; the fields keep
  // their own edit menu.
  QList<QWidget*> backgrounds = {w_};
  for (QGroupBox* panel : {w_->GroupBox3, w_->GroupBox1, w_->GroupBox2}) {
    backgrounds << panel << panel->findChild<QWidget*>(panel->objectName() + "Client");
  }
  for (QWidget* background : backgrounds) {
    QCOMPARE(background->contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY2(background->actions().contains(w_->actCopyResults),
             qPrintable(background->objectName()));
  }
  for (QLineEdit* field : w_->findChildren<korvane::TLabeledEdit*>()) {
    QCOMPARE(field->contextMenuPolicy(), Qt::DefaultContextMenu);
  }
  QCOMPARE(w_->actCopyResults->text(), QString("Copy results"));
}

// --- Errors and the environment ---------------------------------------------

void TestHandlers::goodResultAfterDismissedError() {
  // Overflow of the exponential, then a good bandwidth calculation.
  w_->leFreq1->setText("1");
  w_->leFreq2->setText("70");
  w_->Button2->click();
  w_->leFreq1->setText("3.68");
  w_->leFreq2->setText("3.72");
  w_->leAvst2->setText(kOld);
  w_->Button2->click();
  QCOMPARE(w_->leRatio->text(), "1.01086957");
  QCOMPARE(w_->leAvst2->text(), "178.8");
  QCOMPARE(RaisedFlags(kTrappedFlags), QByteArray("none"));

  // Division by zero in the dipole, then a good length.
  w_->leDipoleFrq->setText("0");
  w_->leDipoleFrq->setText("3.70");
  QCOMPARE(w_->leDipoleLen->text(), "39.297");
  QCOMPARE(RaisedFlags(kTrappedFlags), QByteArray("none"));

  // Invalid operation in the logarithm, then a good spacing.
  w_->leFreq->setText("-7.1");
  w_->Button1->click();
  w_->leFreq->setText("7.1");
  w_->leAvst->setText(kOld);
  w_->Button1->click();
  QCOMPARE(w_->leAvst->text(), "76.1");
  QCOMPARE(RaisedFlags(kTrappedFlags), QByteArray("none"));

  QCOMPARE(FirstLines(Seen()), (QStringList{kOverflow, kZeroDivide, kInvalidOp}));
  // Rounding is still to nearest: the logarithm and the power give the same
  // bits as before the errors (76.12987587138957).
  QCOMPARE(std::fegetround(), FE_TONEAREST);
  const double spacing = korvane::calc::MultibandSpacing(7.1, 1.4);
  QVERIFY2(spacing == 0x1.3084fe2e30a18p+6, qPrintable(QString::asprintf("%a", spacing)));
  QCOMPARE(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

void TestHandlers::localeChangeReloadsSeparators() {
  korvane::SetRegionalSource([] {
    korvane::RegionalTexts texts;
    texts.decimal = u",";
    texts.thousands = u".";
    return texts;
  });
  // The new settings are not read until the change is announced.
  w_->leAvst->setText(kOld);
  w_->Button1->click();
  QCOMPARE(w_->leAvst->text(), "76.1");

  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(w_, &change);
  w_->Button1->click();
  QCOMPARE(FirstLines(Seen()), QStringList{InvalidFloat("7.1")});
  QCOMPARE(w_->leAvst->text(), "76.1");

  w_->leFreq->setText("7,1");
  w_->leDia->setText("1,4");
  w_->Button1->click();
  QCOMPARE(w_->leAvst->text(), "76,1");
}

QTEST_MAIN(TestHandlers)
#include "test_handlers.moc"
