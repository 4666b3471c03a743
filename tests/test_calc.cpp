// The antenna formulas as plain functions of numbers: their exact results,
// the error each failing operation raises, and the floating-point flags they
// leave behind.
#include <QtTest>
#include <cfenv>
#include <cmath>
#include <functional>
#include <limits>

#include "calc/antenna.h"
#include "calc/gauge.h"
#include "numeric/checked.h"
#include "numeric/errors.h"
#include "numeric/numbertext.h"

#include "fptest.h"

using namespace korvane;
using namespace korvane::calc;
using korvane::testing::RaisedFlags;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The class of the error a call throws, by its most derived name.
QString ThrownClass(const std::function<void()>& call) {
  try {
    call();
  } catch (const EZeroDivide&) {
    return "EZeroDivide";
  } catch (const EInvalidOp&) {
    return "EInvalidOp";
  } catch (const EOverflow&) {
    return "EOverflow";
  } catch (const Exception& e) {
    return "other korvane::Exception: " + QString::fromStdString(e.Message());
  } catch (...) {
    return "foreign exception";
  }
  return "nothing";
}

}  // namespace

Q_DECLARE_METATYPE(std::function<void()>)

class TestCalc : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitArithmeticEnvironment(); }
  void init() { std::feclearexcept(FE_ALL_EXCEPT); }

  void dipoleLength_data();
  void dipoleLength();
  void multibandSpacing_data();
  void multibandSpacing();
  void frequencyRatio_data();
  void frequencyRatio();
  void resonatorSpacing_data();
  void resonatorSpacing();
  void failingOperationThrowsItsClass_data();
  void failingOperationThrowsItsClass();
  void gaugeDiameter_data();
  void gaugeDiameter();
};

void TestCalc::dipoleLength_data() {
  QTest::addColumn<double>("frequency");
  QTest::addColumn<double>("percent");
  QTest::addColumn<double>("expected");

  // 3.7 MHz at 97 %: 39.297059459459454 m.
  QTest::newRow("3_7mhz_97_percent_worked_example") << 3.7 << 97.0 << 0x1.3a6060b5bac43p+5;
  // A negative frequency only flips the sign; nothing rejects it.
  QTest::newRow("minus_3_7mhz_97_percent_negative") << -3.7 << 97.0 << -0x1.3a6060b5bac43p+5;
  // 299.792 / 14 * 1 * 0.5 = 10.706857142857142 (10.707 on the window).
  QTest::newRow("14mhz_100_percent") << 14.0 << 100.0 << 0x1.569e92def07e6p+3;
  QTest::newRow("3_7mhz_0_percent_zero_length") << 3.7 << 0.0 << 0.0;
  // Infinity and NaN pass through without any error.
  QTest::newRow("7mhz_inf_percent") << 7.0 << kInf << kInf;
  QTest::newRow("7mhz_nan_percent") << 7.0 << kNaN << kNaN;
  QTest::newRow("inf_mhz_97_percent_zero_length") << kInf << 97.0 << 0.0;
}

void TestCalc::dipoleLength() {
  QFETCH(double, frequency);
  QFETCH(double, percent);
  QFETCH(double, expected);
  const double length = DipoleLength(frequency, VelocityFactor(percent));
  QCOMPARE(RaisedFlags(), QByteArray("none"));
  COMPARE_EXACT(length, expected);
}

void TestCalc::multibandSpacing_data() {
  QTest::addColumn<double>("frequency");
  QTest::addColumn<double>("diameter");
  QTest::addColumn<double>("expected");

  // 7.1 MHz, 1.4 mm: 76.12987587138957 mm.
  QTest::newRow("7_1mhz_1_4mm_worked_example") << 7.1 << 1.4 << 0x1.3084fe2e30a18p+6;
  // Both negative: the logarithm sees the same positive product, the final
  // division by F turns the sign.
  QTest::newRow("minus_7_1mhz_minus_1_4mm_both_negative") << -7.1 << -1.4 << -0x1.3084fe2e30a18p+6;
  // 55.707679160862583 mm (55.7 on the window).
  QTest::newRow("14mhz_1_4mm") << 14.0 << 1.4 << 0x1.bda953b11fb96p+5;
  // Rows where another order of the operations gives another double; the
  // expected values were worked out step by step with exact rationals, each
  // operation rounded once to the nearest double, ln and exp correctly
  // rounded. 3.7 MHz, 0.812 mm: 76.56182648109561 mm; (f * a) / 299792, not
  // f * (a / 299792), which ends at 0x1.323f4f70e9541p+6.
  QTest::newRow("3_7mhz_0_812mm_product_before_division") << 3.7 << 0.812 << 0x1.323f4f70e9546p+6;
  // 7.1 MHz, 2.05 mm: 93.53907424505292 mm; (p * 299792) / f, not
  // p * (299792 / f), which ends at 0x1.762803143278fp+6.
  QTest::newRow("7_1mhz_2_05mm_product_before_division") << 7.1 << 2.05 << 0x1.762803143279p+6;
}

void TestCalc::multibandSpacing() {
  QFETCH(double, frequency);
  QFETCH(double, diameter);
  QFETCH(double, expected);
  const double spacing = MultibandSpacing(frequency, diameter);
  QCOMPARE(RaisedFlags(), QByteArray("none"));
  COMPARE_EXACT(spacing, expected);
}

void TestCalc::frequencyRatio_data() {
  QTest::addColumn<double>("f2");
  QTest::addColumn<double>("f1");
  QTest::addColumn<double>("expected");

  QTest::newRow("3_72_over_3_68_worked_example") << 3.72 << 3.68 << 0x1.02c8590b21643p+0;
  QTest::newRow("equal_frequencies_exactly_one") << 3.68 << 3.68 << 1.0;
}

void TestCalc::frequencyRatio() {
  QFETCH(double, f2);
  QFETCH(double, f1);
  QFETCH(double, expected);
  const double ratio = FrequencyRatio(f2, f1);
  QCOMPARE(RaisedFlags(), QByteArray("none"));
  COMPARE_EXACT(ratio, expected);
}

void TestCalc::resonatorSpacing_data() {
  QTest::addColumn<double>("impedance");
  QTest::addColumn<double>("f1");
  QTest::addColumn<double>("f2");
  QTest::addColumn<double>("diameter");
  QTest::addColumn<double>("expected");

  const auto row = [](const char* tag, double impedance, double f1, double f2, double diameter,
                      double expected) {
    QTest::newRow(tag) << impedance << f1 << f2 << diameter << expected;
  };

  // Z 50, F1 3.68, F2 3.72, 1.4 mm: 178.83807374405637 mm.
  row("z50_3_68_3_72_1_4mm_worked_example", 50.0, 3.68, 3.72, 1.4, 0x1.65ad180074b78p+7);
  // 2 * -17.75 + 35.5 is exactly zero, and so is the whole product.
  row("z_minus_17_75_impedance_factor_zero", -17.75, 3.68, 3.72, 1.4, 0.0);
  // 173.75561106168882 mm (173.8 on the window).
  row("z50_equal_frequencies", 50.0, 3.68, 3.68, 1.4, 0x1.5b82df73fce61p+7);
}

void TestCalc::resonatorSpacing() {
  QFETCH(double, impedance);
  QFETCH(double, f1);
  QFETCH(double, f2);
  QFETCH(double, diameter);
  QFETCH(double, expected);
  const double spacing = ResonatorSpacing(DiameterOverWavelength(f2, diameter), impedance, f1, f2);
  QCOMPARE(RaisedFlags(), QByteArray("none"));
  COMPARE_EXACT(spacing, expected);
}

void TestCalc::failingOperationThrowsItsClass_data() {
  QTest::addColumn<std::function<void()>>("call");
  QTest::addColumn<QString>("thrown");

  const auto row = [](const char* tag, const std::function<void()>& call, const QString& thrown) {
    QTest::newRow(tag) << call << thrown;
  };

  using Call = std::function<void()>;
  row("dipole_frequency_zero", Call([] { DipoleLength(0.0, VelocityFactor(97.0)); }),
      "EZeroDivide");
  row("dipole_subnormal_frequency_overflows", Call([] { DipoleLength(1e-320, 1.0); }), "EOverflow");
  row("dipole_inf_frequency_times_inf_velocity", Call([] { DipoleLength(kInf, kInf); }),
      "EInvalidOp");

  row("multiband_frequency_zero_log_of_zero", Call([] { MultibandSpacing(0.0, 1.4); }),
      "EZeroDivide");
  row("multiband_diameter_zero_log_of_zero", Call([] { MultibandSpacing(7.1, 0.0); }),
      "EZeroDivide");
  row("multiband_one_negative_log_of_negative", Call([] { MultibandSpacing(-7.1, 1.4); }),
      "EInvalidOp");
  row("multiband_product_beyond_range", Call([] { MultibandSpacing(1e200, 1e200); }), "EOverflow");
  row("multiband_nan_exponent_of_power", Call([] { MultibandSpacing(kNaN, 1.4); }), "EInvalidOp");

  row("ratio_f1_zero", Call([] { FrequencyRatio(3.72, 0.0); }), "EZeroDivide");
  row("ratio_both_zero", Call([] { FrequencyRatio(0.0, 0.0); }), "EInvalidOp");
  row("ratio_beyond_range", Call([] { FrequencyRatio(1e308, 1e-10); }), "EOverflow");

  row("resonator_f2_zero_log_of_zero",
      Call([] { ResonatorSpacing(DiameterOverWavelength(0.0, 1.4), 50.0, 3.68, 0.0); }),
      "EZeroDivide");
  row("resonator_f2_negative_log_of_negative",
      Call([] { ResonatorSpacing(DiameterOverWavelength(-3.72, 1.4), 50.0, 3.68, -3.72); }),
      "EInvalidOp");
  // F2/F1 = 70: the exponent argument 779.3 lies beyond 709.78.
  row("resonator_ratio_70_exp_overflows",
      Call([] { ResonatorSpacing(DiameterOverWavelength(70.0, 1.4), 50.0, 1.0, 70.0); }),
      "EOverflow");
  row("resonator_impedance_doubled_beyond_range",
      Call([] { ResonatorSpacing(DiameterOverWavelength(3.72, 1.4), 1e308, 3.68, 3.72); }),
      "EOverflow");
}

void TestCalc::failingOperationThrowsItsClass() {
  QFETCH(std::function<void()>, call);
  QFETCH(QString, thrown);
  QCOMPARE(ThrownClass(call), thrown);
  // The error leaves the environment clean for the next calculation.
  QCOMPARE(RaisedFlags(), QByteArray("none"));
}

void TestCalc::gaugeDiameter_data() {
  QTest::addColumn<int>("position");
  QTest::addColumn<bool>("listed");
  QTest::addColumn<QString>("name");
  QTest::addColumn<double>("diameter");
  QTest::addColumn<QByteArray>("text");  // with 3 decimals, as the window shows it

  struct Row {
    const char* name;
    double diameter;
    const char* text;
  };
  // The whole list in order, from a wire table. Catalogue values, not the
  // gauge formula: "00" is 9.26 and "6" is 4.11 (the formula gives 9.27 and
  // 4.12).
  const Row rows[] = {
      {"0000", 11.7, "11.700"}, {"000", 10.4, "10.400"}, {"00", 9.26, "9.260"},
      {"0", 8.25, "8.250"},     {"1", 7.35, "7.350"},    {"2", 6.54, "6.540"},
      {"3", 5.83, "5.830"},     {"4", 5.19, "5.190"},    {"5", 4.62, "4.620"},
      {"6", 4.11, "4.110"},     {"7", 3.66, "3.660"},    {"8", 3.26, "3.260"},
      {"9", 2.91, "2.910"},     {"10", 2.59, "2.590"},   {"11", 2.3, "2.300"},
      {"12", 2.05, "2.050"},    {"13", 1.83, "1.830"},   {"14", 1.63, "1.630"},
      {"15", 1.45, "1.450"},    {"16", 1.29, "1.290"},   {"17", 1.15, "1.150"},
      {"18", 1.02, "1.020"},    {"19", 0.912, "0.912"},  {"20", 0.812, "0.812"},
      {"21", 0.723, "0.723"},   {"22", 0.644, "0.644"},  {"23", 0.573, "0.573"},
      {"24", 0.511, "0.511"},   {"25", 0.455, "0.455"},  {"26", 0.405, "0.405"},
      {"27", 0.361, "0.361"},   {"28", 0.321, "0.321"},
  };
  int position = 0;
  for (const Row& row : rows) {
    QTest::addRow("%d_is_%s", position, row.name)
        << position << true << row.name << row.diameter << QByteArray(row.text);
    ++position;
  }
  QTest::newRow("minus_1_no_selection") << -1 << false << "" << 0.0 << QByteArray();
  QTest::newRow("32_past_the_list") << 32 << false << "" << 0.0 << QByteArray();
}

void TestCalc::gaugeDiameter() {
  QFETCH(int, position);
  QFETCH(bool, listed);
  QFETCH(QString, name);
  QFETCH(double, diameter);
  QFETCH(QByteArray, text);
  const std::optional<double> found = GaugeDiameter(position);
  QCOMPARE(found.has_value(), listed);
  if (!listed) return;
  const Gauge& gauge = kGauges[static_cast<std::size_t>(position)];
  QCOMPARE(QString::fromLatin1(gauge.name.data(), static_cast<qsizetype>(gauge.name.size())), name);
  COMPARE_EXACT(*found, diameter);
  COMPARE_EXACT(gauge.diameter_mm, diameter);
  QCOMPARE(QByteArray::fromStdString(FormatFixed(*found, 3)), text);
}

QTEST_APPLESS_MAIN(TestCalc)
#include "test_calc.moc"
