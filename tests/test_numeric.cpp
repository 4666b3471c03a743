// Tests of the number text module (separators, reading and writing numbers)
// and of the checked arithmetic that every calculation runs through.
//
// Expected doubles are written as hexfloat literals and compared bit for bit
// (printed with %a on a mismatch); expected texts were worked out from the
// exact decimal expansion of each double.

#include <QByteArray>
#include <QTest>

#include <bit>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "numeric/checked.h"
#include "numeric/errors.h"
#include "numeric/numbertext.h"

#include "fptest.h"

using korvane::EConvertError;
using korvane::Exception;
using korvane::testing::Hex;
using korvane::testing::RaisedFlags;

namespace {

using OptText = std::optional<std::u16string>;
using Call = std::function<void()>;
using ClassCheck = std::function<bool(const Exception&)>;

enum class Op { kAdd, kSub, kMul, kDiv, kLn, kExp, kLog10, kPower };
enum class Fault { kNone, kZeroDivide, kInvalidOp, kOverflow };
// How the result of an operation that raised nothing is checked.
enum class Expect { kExact, kNear, kFinite };

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = 0x1.fffffffffffffp+1023;
constexpr float kInfF = std::numeric_limits<float>::infinity();

std::string_view View(const QByteArray& text) {
  return {text.constData(), static_cast<std::size_t>(text.size())};
}

// A byte string literal with every byte kept, embedded NULs included.
template <std::size_t N>
QByteArray Bytes(const char (&s)[N]) {
  return QByteArray(s, static_cast<qsizetype>(N - 1));
}

// count digits of the pattern 1234567890 1234...
QByteArray Digits(int count) {
  QByteArray s;
  for (int i = 0; i < count; ++i) s.append(static_cast<char>('0' + (i + 1) % 10));
  return s;
}

std::u16string One(char c) {
  return std::u16string(1, static_cast<char16_t>(static_cast<unsigned char>(c)));
}

// Makes the two ASCII separators the current format through the platform texts.
bool UseSeparators(char decimal, char thousands) {
  korvane::LoadNumberFormat({One(decimal), One(thousands)});
  const korvane::NumberFormat& f = korvane::CurrentNumberFormat();
  return f.DecimalChar == decimal && f.ThousandsChar == thousands;
}

double Apply(Op op, double a, double b) {
  switch (op) {
    case Op::kAdd:
      return korvane::Add(a, b);
    case Op::kSub:
      return korvane::Sub(a, b);
    case Op::kMul:
      return korvane::Mul(a, b);
    case Op::kDiv:
      return korvane::Div(a, b);
    case Op::kLn:
      return korvane::Ln(a);
    case Op::kExp:
      return korvane::Exp(a);
    case Op::kLog10:
      return korvane::Log10(a);
    case Op::kPower:
      return korvane::Power(a, b);
  }
  return kNaN;
}

// Distance in units in the last place between two finite doubles of one sign.
std::int64_t UlpDistance(double a, double b) {
  const std::int64_t d = std::bit_cast<std::int64_t>(a) - std::bit_cast<std::int64_t>(b);
  return d < 0 ? -d : d;
}

}  // namespace

Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(ClassCheck)
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Expect)

class TestNumeric : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { korvane::InitArithmeticEnvironment(); }

  void init() {
    korvane::LoadNumberFormat({});
    std::feclearexcept(FE_ALL_EXCEPT);
  }

  void loadNumberFormat_data();
  void loadNumberFormat();

  void parseAccepted_data();
  void parseAccepted();
  void parseTwentiethDigit_data();
  void parseTwentiethDigit();
  void parseRejected_data();
  void parseRejected();

  void wrongDecimalSeparator_data();
  void wrongDecimalSeparator();

  void formatFixed_data();
  void formatFixed();
  void formatGeneral_data();
  void formatGeneral();
  void formatGeneralFloat_data();
  void formatGeneralFloat();

  void numberTextLeavesNoFlags_data();
  void numberTextLeavesNoFlags();

  void checkedArithmetic_data();
  void checkedArithmetic();
  void staleFlagsDoNotCount();
  void environmentIsReset();

  void errorClasses_data();
  void errorClasses();
};

// ---------------------------------------------------------------------------
// Separators from the platform's texts

void TestNumeric::loadNumberFormat_data() {
  QTest::addColumn<OptText>("text");
  QTest::addColumn<char>("asDecimal");    // default "."
  QTest::addColumn<char>("asThousands");  // default ","

  auto row = [](const char* tag, OptText text, char dec, char thou) {
    QTest::newRow(tag) << text << dec << thou;
  };
  // A failed read, an empty text and one of more than 3 UTF-16 units.
  row("query failed", std::nullopt, '.', ',');
  row("empty", u"", '.', ',');
  row("four units", u"abcd", '.', ',');
  row("four no-break spaces", u"\u00A0\u00A0\u00A0\u00A0", '.', ',');
  row("three units take the first", u"abc", 'a', 'a');

  // One character: taken as it is, a blank too.
  row("comma", u",", ',', ',');
  row("dot", u".", '.', '.');
  row("blank", u" ", ' ', ' ');
  row("apostrophe", u"'", '\'', '\'');
  row("letter", u"x", 'x', 'x');
  row("DEL U+007F", u"\x7f", '\x7f', '\x7f');

  // The mapped characters.
  row("no-break space U+00A0", u"\u00A0", ' ', ' ');
  row("en space U+2002", u"\u2002", ' ', ' ');
  row("em space U+2003", u"\u2003", ' ', ' ');
  row("thin space U+2009", u"\u2009", ' ', ' ');
  row("narrow no-break space U+202F", u"\u202F", ' ', ' ');
  row("middle dot U+00B7", u"\u00B7", '.', '.');
  row("dot above U+02D9", u"\u02D9", '\'', '\'');
  row("arabic thousands U+066C", u"\u066C", '\'', '\'');
  row("decimal separator key U+2396", u"\u2396", '\'', '\'');
  row("arabic decimal U+066B", u"\u066B", ',', ',');
  row("em dash U+2014", u"\u2014", '-', '-');

  // Unmapped characters give the default of the field.
  row("U+0080", u"\x80", '.', ',');
  row("right single quote U+2019", u"\u2019", '.', ',');
  row("en dash U+2013", u"\u2013", '.', ',');
  row("ideographic space U+3000", u"\u3000", '.', ',');

  // Two or three characters: the first one that is not blank-like.
  row("blank then comma", u" ,", ',', ',');
  row("no-break space then dot", u"\u00A0.", '.', '.');
  row("thin space then arabic decimal", u"\u2009\u066B", ',', ',');
  row("narrow nbsp, em space, middle dot", u"\u202F\u2003\u00B7", '.', '.');
  row("en space then em dash", u"\u2002\u2014", '-', '-');
  row("letter then no-break space", u"x\u00A0", 'x', 'x');
  row("no-break space then unmapped", u"\u00A0\u2019", '.', ',');
  row("ideographic space is not blank-like", u"\u3000,", '.', ',');
  row("tab is not blank-like", u"\t,", '\t', '\t');
  // All blank-like: the last one.
  row("blank, no-break space", u" \u00A0", ' ', ' ');
  row("no-break space, blank", u"\u00A0 ", ' ', ' ');
  row("em, thin, narrow no-break", u"\u2003\u2009\u202F", ' ', ' ');
}

void TestNumeric::loadNumberFormat() {
  QFETCH(OptText, text);
  QFETCH(char, asDecimal);
  QFETCH(char, asThousands);

  korvane::LoadNumberFormat({text, std::nullopt});
  QCOMPARE(korvane::CurrentNumberFormat().DecimalChar, asDecimal);
  QCOMPARE(korvane::CurrentNumberFormat().ThousandsChar, ',');

  korvane::LoadNumberFormat({std::nullopt, text});
  QCOMPARE(korvane::CurrentNumberFormat().DecimalChar, '.');
  QCOMPARE(korvane::CurrentNumberFormat().ThousandsChar, asThousands);
}

// ---------------------------------------------------------------------------
// Reading numbers

void TestNumeric::parseAccepted_data() {
  QTest::addColumn<char>("decimal");
  QTest::addColumn<char>("thousands");
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<double>("expected");

  auto row = [](const char* tag, const QByteArray& text, double expected, char dec = '.',
                char thou = ',') { QTest::newRow(tag) << dec << thou << text << expected; };

  const double k71 = 0x1.c666666666666p+2;
  row("7.1", "7.1", k71);
  row("7.1 blanks around", " 7.1 ", k71);
  row("+7.1", "+7.1", k71);
  row("-7.1", "-7.1", -k71);
  row("control bytes trimmed",
      Bytes("\t\r\n\x01"
            "7.1\x1f \n"),
      k71);
  row("1E3", "1E3", 1000.0);
  row("1e-3", "1e-3", 0x1.0624dd2f1a9fcp-10);
  row(".5", ".5", 0.5);
  row("5.", "5.", 5.0);
  row("007", "007", 7.0);

  // Signed zeros and mantissas without digits.
  row("0", "0", 0.0);
  row("+0", "+0", 0.0);
  row("-0", "-0", -0.0);
  row("-0.0e10", "-0.0e10", -0.0);
  row("lone dot", ".", 0.0);
  row("plus dot", "+.", 0.0);
  row("minus dot", "-.", -0.0);
  row("e5", "e5", 0.0);
  row("-e5", "-e5", -0.0);
  row("dot then exponent", ".e1", 0.0);

  // An exponent sign without digits means exponent 0.
  row("1e+", "1e+", 1.0);
  row("1e-", "1e-", 1.0);
  row("1.5e- blanks around", " 1.5e- ", 1.5);

  // Words.
  row("inf", "inf", kInf);
  row("-INF", "-INF", -kInf);
  row("+iNf", "+iNf", kInf);
  row("Inf blanks around", " Inf ", kInf);
  row("nan", "nan", kNaN);
  row("NaN", "NaN", kNaN);
  row("-nan", "-nan", kNaN);
  row("+NAN", "+NAN", kNaN);

  // Out of range is no failure.
  row("1e400", "1e400", kInf);
  row("-1e400", "-1e400", -kInf);
  row("1e+0400", "1e+0400", kInf);
  row("1e-400", "1e-400", 0.0);
  row("-1e-400", "-1e-400", -0.0);
  row("huge exponent", "1e99999999999999999999", kInf);
  row("huge negative exponent", "-1e-99999999999999999999", -0.0);
  row("zero with huge exponent", "0e99999999999999999999", 0.0);

  // Edges of the double range.
  row("largest double", "1.7976931348623157e308", kMax);
  row("just below the overflow midpoint", "1.7976931348623158e308", kMax);
  row("beyond the overflow midpoint", "1.7976931348623159e308", kInf);
  row("smallest normal", "2.2250738585072014e-308", 0x1p-1022);
  row("largest subnormal", "2.2250738585072009e-308", 0x0.fffffffffffffp-1022);
  row("smallest subnormal", "4.9406564584124654e-324", 0x1p-1074);
  row("just above half the smallest subnormal", "2.4703282292062328e-324", 0x1p-1074);
  row("just below half the smallest subnormal", "2.4703282292062327e-324", 0.0);
  row("negative smallest subnormal", "-2.4703282292062328e-324", -0x1p-1074);

  // The exponent is corrected for the point and for dropped digits.
  row("0.001e310", "0.001e310", 0x1.c7b1f3cac7433p+1019);
  row("10000e-310", "10000e-310", 0x1.6789e3750f791p-1017);
  row("30 digits e-29", "123456789012345678901234567890e-29", 0x1.3c0ca428c59fbp+0);
  row("1 after 252 zeros", "0." + QByteArray(252, '0') + "1", 0x1.77603725064a8p-841);

  // At most 255 bytes, counted after trimming.
  row("255 digits", Digits(255), 0x1.0d6ce9b0c97ffp+844);
  row("255 digits blanks around", " " + Digits(255) + "\t", 0x1.0d6ce9b0c97ffp+844);
  row("sign and 254 digits", "-" + Digits(254), -0x1.af14a91adbffep+840);

  // A NUL ends the text.
  row("NUL then junk", Bytes("7.1\0xyz"), k71);
  row("NUL then thousands char", Bytes("7.1\0,"), k71);
  row("NUL then 300 digits", Bytes("7.1\0") + Digits(300), k71);
  row("blank NUL junk", Bytes(" 7.1 \0 junk"), k71);

  // Decimal "," with thousands ".".
  row("comma decimal 7,1", "7,1", k71, ',', '.');
  row("comma decimal blanks around", " 7,1 ", k71, ',', '.');
  row("comma decimal -,5", "-,5", -0.5, ',', '.');
  row("comma decimal ,5e1", ",5e1", 5.0, ',', '.');
  row("comma decimal inf", "inf", kInf, ',', '.');
  // Decimal "," with a blank as thousands: a tab is no thousands char.
  row("comma and blank 7,1", "7,1", k71, ',', ' ');
  row("comma and blank tab around", "\t7,1\n", k71, ',', ' ');
  row("dot and blank tab after", "7.1\t", k71, '.', ' ');
  // The same char for both.
  row("dot for both", "7.1", k71, '.', '.');
  row("comma for both", "7,1", k71, ',', ',');
  // Other decimal chars.
  row("apostrophe decimal", "7'1", k71, '\'', ',');
  row("blank decimal inner", "7 1", k71, ' ', ',');
  // The first blank becomes the point before the ends are trimmed.
  row("blank decimal leading", " 71", 0x1.6b851eb851eb8p-1, ' ', ',');
  row("blank decimal trailing", "71 ", 71.0, ' ', ',');
}

void TestNumeric::parseAccepted() {
  QFETCH(char, decimal);
  QFETCH(char, thousands);
  QFETCH(QByteArray, text);
  QFETCH(double, expected);
  QVERIFY(UseSeparators(decimal, thousands));

  try {
    COMPARE_EXACT(korvane::ParseNumber(View(text)), expected);
  } catch (const EConvertError& e) {
    QFAIL(("rejected: " + e.Message()).c_str());
  }
}

// The first 19 significant digits form an integer, the 20th rounds it half to
// even, and only then is the value rounded to a double. Near a midpoint
// between two doubles this gives another double than a correctly rounded
// reading of the whole text, which std::from_chars provides here.
void TestNumeric::parseTwentiethDigit_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<double>("expected");
  QTest::addColumn<double>("correctlyRounded");

  // 2^53 + 3 = 9007199254740995 is the midpoint between 2^53 + 2 (odd
  // mantissa) and 2^53 + 4 (even); 9007199254740994999 is odd.
  const double k2p53p2 = 0x1.0000000000001p+53;
  const double k2p53p4 = 0x1.0000000000002p+53;
  QTest::newRow("odd, 20th digit 4") << QByteArray("9007199254740994.9994") << k2p53p2 << k2p53p2;
  QTest::newRow("odd, 20th digit 4 then nines")
      << QByteArray("9007199254740994.99949999") << k2p53p2 << k2p53p2;
  QTest::newRow("odd, 20th digit 5 alone")
      << QByteArray("9007199254740994.9995") << k2p53p4 << k2p53p2;
  QTest::newRow("odd, 20th digit 5 then zero")
      << QByteArray("9007199254740994.99950") << k2p53p4 << k2p53p2;
  QTest::newRow("odd, 20th digit 5 then 1")
      << QByteArray("9007199254740994.99951") << k2p53p4 << k2p53p2;
  QTest::newRow("odd, 20th digit 6") << QByteArray("9007199254740994.9996") << k2p53p4 << k2p53p2;
  QTest::newRow("odd, negative") << QByteArray("-9007199254740994.9995") << -k2p53p4 << -k2p53p2;
  QTest::newRow("odd, no point") << QByteArray("90071992547409949995e-4") << k2p53p4 << k2p53p2;
  QTest::newRow("odd, zeros after the point and exponent")
      << QByteArray("0.000090071992547409949995e20") << k2p53p4 << k2p53p2;

  // 2^50 + 0.375 = 1125899906842624.375 is the midpoint between 2^50 + 0.25
  // (odd mantissa) and 2^50 + 0.5 (even); 1125899906842624374 is even.
  const double k2p50q1 = 0x1.0000000000001p+50;
  const double k2p50q2 = 0x1.0000000000002p+50;
  QTest::newRow("even, 20th digit 4") << QByteArray("1125899906842624.3744") << k2p50q1 << k2p50q1;
  QTest::newRow("even, 20th digit 5 alone")
      << QByteArray("1125899906842624.3745") << k2p50q1 << k2p50q1;
  QTest::newRow("even, 20th digit 5 then zeros")
      << QByteArray("1125899906842624.374500000") << k2p50q1 << k2p50q1;
  QTest::newRow("even, 20th digit 5 then a far 1")
      << QByteArray("1125899906842624.37450000000000000001") << k2p50q2 << k2p50q1;
  QTest::newRow("even, 20th digit 6") << QByteArray("1125899906842624.3746") << k2p50q2 << k2p50q1;
  QTest::newRow("even, leading zeros skipped")
      << QByteArray("000001125899906842624.37451") << k2p50q2 << k2p50q1;

  // 20th digit 0: the digits after it are dropped, leaving exactly the
  // midpoint 2^53 + 1, which goes to the even 2^53.
  QTest::newRow("20th digit 0 then a far 1")
      << QByteArray("9007199254740993.0000000000001") << 0x1p+53 << 0x1.0000000000001p+53;
}

void TestNumeric::parseTwentiethDigit() {
  QFETCH(QByteArray, text);
  QFETCH(double, expected);
  QFETCH(double, correctlyRounded);

  // The construction of the row: the correctly rounded reading is as stated.
  double reference = 0;
  const char* end = text.constData() + text.size();
  const auto [ptr, ec] = std::from_chars(text.constData(), end, reference);
  QVERIFY(ec == std::errc() && ptr == end);
  COMPARE_EXACT(reference, correctlyRounded);

  try {
    COMPARE_EXACT(korvane::ParseNumber(View(text)), expected);
  } catch (const EConvertError& e) {
    QFAIL(("rejected: " + e.Message()).c_str());
  }
}

void TestNumeric::parseRejected_data() {
  QTest::addColumn<char>("decimal");
  QTest::addColumn<char>("thousands");
  QTest::addColumn<QByteArray>("text");

  auto row = [](const char* tag, const QByteArray& text, char dec = '.', char thou = ',') {
    QTest::newRow(tag) << dec << thou << text;
  };
  row("minus blank 7.1", "- 7.1");
  row("plus blank 7", "+ 7");
  row("7.1.2", "7.1.2");
  row("two dots", "..");
  row("7,1", "7,1");
  row("1,000", "1,000");
  row("1 000", "1 000");
  row("inner tab", "7.\t1");
  row("7.1x", "7.1x");
  row("0x10", "0x10");
  row("1d5", "1d5");
  row("empty", "");
  row("three blanks", "   ");
  row("lone e", "e");
  row("1e", "1e");
  row("1.5e", "1.5e");
  row("1e5x", "1e5x");
  row("1e1.5", "1e1.5");
  row("1e++1", "1e++1");
  row("1e+-1", "1e+-1");
  row("++1", "++1");
  row("+-1", "+-1");
  row("--1", "--1");
  row("Infinity", "Infinity");
  row("infx", "infx");
  row("in", "in");
  row("1inf", "1inf");
  row("nan1", "nan1");
  row("minus blank inf", "- inf");
  row("trailing no-break space", "7.1\xc2\xa0");
  row("leading no-break space",
      "\xc2\xa0"
      "7.1");
  row("DEL is not trimmed", "7.1\x7f");
  row("256 digits", Digits(256));
  row("sign and 255 digits", "-" + Digits(255));
  row("NUL first", Bytes("\0"
                         "7.1"));
  row("junk before NUL", Bytes("7.1x\0abc"));
  row("blanks before NUL", Bytes("  \0"
                                 "7"));

  // Decimal "," with thousands ".".
  row("comma decimal 7.1", "7.1", ',', '.');
  row("comma decimal 1,5,3", "1,5,3", ',', '.');
  row("comma decimal 1.000,5", "1.000,5", ',', '.');
  row("comma decimal junk, blanks kept in message", " 7,1x ", ',', '.');
  // Decimal "," with a blank as thousands: a blank at either end fails.
  row("comma and blank trailing blank", "7,1 ", ',', ' ');
  row("comma and blank leading blank", " 7,1", ',', ' ');
  row("comma and blank 1 000,5", "1 000,5", ',', ' ');
  row("comma and blank 7.1", "7.1", ',', ' ');
  // The same char for both.
  row("dot for both 1.000.5", "1.000.5", '.', '.');
  row("comma for both 7.1", "7.1", ',', ',');
  row("comma for both 7,1,1", "7,1,1", ',', ',');
  // Other decimal chars: "." fails anywhere.
  row("apostrophe decimal 7.1", "7.1", '\'', ',');
  row("apostrophe decimal 7'1'2", "7'1'2", '\'', ',');
  row("blank decimal 7.1", "7.1", ' ', ',');
  row("blank decimal, the leading blank is the point", " 7 1", ' ', ',');
}

void TestNumeric::parseRejected() {
  QFETCH(char, decimal);
  QFETCH(char, thousands);
  QFETCH(QByteArray, text);
  QVERIFY(UseSeparators(decimal, thousands));

  try {
    const double v = korvane::ParseNumber(View(text));
    QFAIL(("accepted as " + Hex(v)).constData());
  } catch (const EConvertError& e) {
    QCOMPARE(QByteArray::fromStdString(e.Message()), "\"" + text + "\" is an invalid float");
  }
}

// The check that the frequency field runs before it reads its text: only "."
// and "," count as decimal separators.
void TestNumeric::wrongDecimalSeparator_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<char>("decimal");
  QTest::addColumn<bool>("wrong");

  struct Row {
    const char* tag;
    const char* text;
    bool wrong_for_point;
    bool wrong_for_comma;
    bool wrong_for_apostrophe;
  };
  const Row rows[] = {
      {"point", "3.7", false, true, true},
      {"comma", "3,7", true, false, true},
      {"point_and_comma", "1,234.5", true, true, true},
      {"comma_and_point", "1.234,5", true, true, true},
      {"whole_number", "14", false, false, false},
      {"empty", "", false, false, false},
      {"lone_point", ".", false, true, true},
  };
  for (const Row& row : rows) {
    QTest::addRow("%s_with_'.'", row.tag) << QByteArray(row.text) << '.' << row.wrong_for_point;
    QTest::addRow("%s_with_','", row.tag) << QByteArray(row.text) << ',' << row.wrong_for_comma;
    QTest::addRow("%s_with_apostrophe", row.tag)
        << QByteArray(row.text) << '\'' << row.wrong_for_apostrophe;
  }
}

void TestNumeric::wrongDecimalSeparator() {
  QFETCH(QByteArray, text);
  QFETCH(char, decimal);
  QFETCH(bool, wrong);
  QCOMPARE(korvane::HasWrongDecimalSeparator(View(text), decimal), wrong);
}

// ---------------------------------------------------------------------------
// Writing numbers

void TestNumeric::formatFixed_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<int>("decimals");
  QTest::addColumn<char>("decimal");
  QTest::addColumn<QByteArray>("expected");

  auto row = [](const char* tag, double value, int decimals, const QByteArray& expected,
                char dec = '.') { QTest::newRow(tag) << value << decimals << dec << expected; };

  row("39.2966 d3", 39.2966, 3, "39.297");
  row("9.9999 d3 carries", 9.9999, 3, "10.000");
  row("7.1 d8", 7.1, 8, "7.10000000");
  row("7.1 d0", 7.1, 0, "7");
  row("1e22 d1", 1e22, 1, "10000000000000000000000.0");
  row("123456789012345678901 d1", 0x1.ac53a7e04bcdap+66, 1, "123456789012345680000.0");
  row("2^63 d0 zeros after the 17th digit", 0x1p+63, 0, "9223372036854775800");
  row("1.5 d1 comma", 1.5, 1, "1,5", ',');

  // Exact ties round half up, never to even.
  row("0.125 d2", 0.125, 2, "0.13");
  row("0.625 d2", 0.625, 2, "0.63");
  row("0.5 d0", 0.5, 0, "1");
  row("1.5 d0", 1.5, 0, "2");
  row("2.5 d0", 2.5, 0, "3");
  row("-2.5 d0", -2.5, 0, "-3");
  row("2^-10 d9", 0x1p-10, 9, "0.000976563");
  row("2^-10 d18 exact digits", 0x1p-10, 18, "0.000976562500000000");
  // Around the tie of 0.125: one and two ulps below still end in nines.
  row("0.125 one ulp above", 0x1.0000000000001p-3, 2, "0.13");
  row("0.125 one ulp below", 0x1.fffffffffffffp-4, 2, "0.13");
  row("0.125 two ulps below", 0x1.ffffffffffffep-4, 2, "0.13");
  row("0.125 22 ulps below", 0x1.fffffffffffeap-4, 2, "0.12");
  // Doubles just above a decimal midpoint.
  row("0.135 d2", 0.135, 2, "0.14");
  row("0.635 d2", 0.635, 2, "0.64");
  // Doubles just below a decimal midpoint whose 17-digit string rounds up to it.
  row("1.075 d2", 1.075, 2, "1.08");
  row("1.085 d2", 1.085, 2, "1.09");
  row("1.005 d2", 1.005, 2, "1.01");
  // Doubles below the midpoint, string rounded down: a 4 followed by nines.
  row("2.675 d2", 2.675, 2, "2.68");
  row("2.675 d3", 2.675, 3, "2.675");
  row("2.675 d-1 means 2", 2.675, -1, "2.68");
  row("1.0005 d3", 1.0005, 3, "1.001");
  row("1.015 d2", 1.015, 2, "1.02");
  row("1.025 d2", 1.025, 2, "1.03");
  row("1.0004999 d3", 1.0004999, 3, "1.000");
  row("1.00049999999999 d3 string ends at carry", 0x1.0020c49ba5e08p+0, 3, "1.001");

  // The rule for a 4 followed by nines, and its near misses.
  // 0.14999999999999988: string 14999999999999988, second-to-last digit 8.
  row("nines rule, second-to-last 8", 0x1.333333333332fp-3, 1, "0.2");
  // 0.14999999999999977: string 14999999999999977.
  row("nines rule miss, second-to-last 7", 0x1.333333333332bp-3, 1, "0.1");
  // 0.14999999989999982: string 14999999989999982, an 8 among the nines.
  row("nines rule miss, an 8 between", 0x1.3333332fc396dp-3, 1, "0.1");
  // 0.5499999999000049: string 54999999990000492, only 492 dropped.
  row("nines rule miss, three dropped", 0x1.19999998bdb56p-1, 14, "0.54999999990000");
  // 1.8482296822024988: string 18482296822024988, 4988 dropped.
  row("nines rule, exactly four dropped", 0x1.d92594988e638p+0, 12, "1.848229682203");
  // 0.14999999999999799604...: rounds up to the 15-digit string
  // 149999999999998, whose second-to-last digit is 9.
  row("nines rule, string ended at the carry", 0x1.33333333332ebp-3, 1, "0.2");
  // 0.14999999999998900324...: rounds down to 14999999999998900, the two
  // zeros stay and the second-to-last digit is 0.
  row("nines rule miss, trailing zeros kept", 0x1.33333333331a7p-3, 1, "0.1");
  // 0.49999999999999994: string 49999999999999994, no digit kept.
  row("nines rule with no digit kept", 0x1.fffffffffffffp-2, 0, "1");

  // Digit strings: at most 17 digits, then zeros.
  // 0.1 = 0.1000000000000000055511...: its string is 10000000000000001.
  row("0.1 d18", 0.1, 18, "0.100000000000000010");
  row("1/3 d18", 0x1.5555555555555p-2, 18, "0.333333333333333310");
  row("0.1 d19 means 18", 0.1, 19, "0.100000000000000010");
  row("1/3 d1000 means 18", 0x1.5555555555555p-2, 1000, "0.333333333333333310");

  // Nothing or one digit left.
  row("0.0004 d2 no digit left", 0.0004, 2, "0.00");
  row("0.009 d1 no digit left", 0.009, 1, "0.0");
  row("0.09 d1 rounds up to 1", 0.09, 1, "0.1");
  row("0.05 d1", 0.05, 1, "0.1");
  row("0.049 d1", 0.049, 1, "0.0");

  // Zero and signs.
  row("0 d3", 0.0, 3, "0.000");
  row("0 d0", 0.0, 0, "0");
  row("-0 d2", -0.0, 2, "0.00");
  row("-0 d0", -0.0, 0, "0");
  row("-0.0004 d3", -0.0004, 3, "0.000");
  row("-0.0004 d3 comma", -0.0004, 3, "0,000", ',');
  row("-0.0005 d3", -0.0005, 3, "-0.001");
  row("-0.005 d2", -0.005, 2, "-0.01");
  row("-0.4 d0", -0.4, 0, "0");
  row("-0.5 d0", -0.5, 0, "-1");
  row("-1e-300 d8", -1e-300, 8, "0.00000000");
  row("smallest subnormal d18", 0x1p-1074, 18, "0.000000000000000000");
  row("negative smallest subnormal d18", -0x1p-1074, 18, "0.000000000000000000");

  // Beyond 255 characters: exponent form.
  row("1e246 d8", 1e246, 8, "1.0E+246");
  // 9.9999999999999987e245: 246 digits, the point and 8 decimals.
  row("largest positional with d8", 0x1.24e8d737c5f0ap+817, 8,
      "99999999999999987" + QByteArray(229, '0') + ".00000000");
  row("largest positional with d8, negative", -0x1.24e8d737c5f0ap+817, 8, "-1.0E+246");
  row("1e300 d3", 1e300, 3, "1.0E+300");
  row("1e300 d3 comma", 1e300, 3, "1,0E+300", ',');
  row("-1e300 d3", -1e300, 3, "-1.0E+300");
  row("1.5e300 d1", 1.5e300, 1, "1.5E+300");
  row("1.25e300 d1", 1.25e300, 1, "1.3E+300");
  row("9.96e299 d1 carries into the exponent", 9.96e299, 1, "1.0E+300");
  row("largest double d0", kMax, 0, "1.8E+308");

  row("+Inf", kInf, 3, "+Inf");
  row("-Inf", -kInf, 3, "-Inf");
  row("NaN", kNaN, 3, "Nan");
  row("negative NaN", -kNaN, 3, "Nan");
}

void TestNumeric::formatFixed() {
  QFETCH(double, value);
  QFETCH(int, decimals);
  QFETCH(char, decimal);
  QFETCH(QByteArray, expected);
  QVERIFY(UseSeparators(decimal, decimal == ',' ? '.' : ','));

  QCOMPARE(QByteArray::fromStdString(korvane::FormatFixed(value, decimals)), expected);
}

void TestNumeric::formatGeneral_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<char>("decimal");
  QTest::addColumn<QByteArray>("expected");

  auto row = [](const char* tag, double value, const QByteArray& expected, char dec = '.') {
    QTest::newRow(tag) << value << dec << expected;
  };
  row("7.1", 7.1, "7.1");
  row("1.4", 1.4, "1.4");
  row("3.68", 3.68, "3.68");
  row("3.72", 3.72, "3.72");
  row("3.7", 3.7, "3.7");
  row("-7.1", -7.1, "-7.1");
  row("50", 50.0, "50");
  row("0.5", 0.5, "0.5");
  row("0.1 + 0.2", 0x1.3333333333334p-2, "0.3");
  row("1/3", 0x1.5555555555555p-2, "0.333333333333333");
  row("2/3", 0x1.5555555555555p-1, "0.666666666666667");
  row("2.675", 2.675, "2.675");
  row("0", 0.0, "0");
  row("-0", -0.0, "0");
  row("7.1 comma", 7.1, "7,1", ',');

  // Positional up to e = 14, exponent form from e = 15 and at e = -6.
  row("1e14", 1e14, "100000000000000");
  row("123456789012345", 123456789012345.0, "123456789012345");
  row("999999999999999", 999999999999999.0, "999999999999999");
  row("999999999999999.9 rounds to 1e15", 999999999999999.9, "1E15");
  row("1e15", 1e15, "1E15");
  row("1234567890123456", 1234567890123456.0, "1.23456789012346E15");
  row("-1.5e20", -1.5e20, "-1.5E20");
  row("1.5e20 comma", 1.5e20, "1,5E20", ',');
  row("2^63", 0x1p+63, "9.22337203685478E18");
  row("1e100", 1e100, "1E100");
  row("largest double", kMax, "1.79769313486232E308");
  row("0.000123", 0.000123, "0.000123");
  row("1e-5", 1e-5, "0.00001");
  // 9.999999999999999e-6 rounds to 15 digits as 1e-5.
  row("just below 1e-5", 0x1.4f8b588e368f0p-17, "0.00001");
  row("1e-6", 1e-6, "1E-6");
  row("1.5e-6", 1.5e-6, "1.5E-6");
  row("-1e-10", -1e-10, "-1E-10");
  row("smallest subnormal", 0x1p-1074, "4.94065645841247E-324");

  row("+Inf", kInf, "+Inf");
  row("-Inf", -kInf, "-Inf");
  row("NaN", kNaN, "Nan");
}

void TestNumeric::formatGeneral() {
  QFETCH(double, value);
  QFETCH(char, decimal);
  QFETCH(QByteArray, expected);
  QVERIFY(UseSeparators(decimal, decimal == ',' ? '.' : ','));

  QCOMPARE(QByteArray::fromStdString(korvane::FormatGeneral(value)), expected);
}

void TestNumeric::formatGeneralFloat_data() {
  QTest::addColumn<float>("value");
  QTest::addColumn<QByteArray>("expected");

  // A float keeps its 10-digit string; exponent form from e = 10.
  QTest::newRow("50") << 50.0f << QByteArray("50");
  QTest::newRow("0.1") << 0.1f << QByteArray("0.1000000015");
  QTest::newRow("7.1") << 7.1f << QByteArray("7.099999905");
  QTest::newRow("1.4") << 1.4f << QByteArray("1.399999976");
  QTest::newRow("3.7") << 3.7f << QByteArray("3.700000048");
  QTest::newRow("-0") << -0.0f << QByteArray("0");
  QTest::newRow("16777216") << 16777216.0f << QByteArray("16777216");
  QTest::newRow("1e9") << 1e9f << QByteArray("1000000000");
  QTest::newRow("1234567936") << 1234567936.0f << QByteArray("1234567936");
  QTest::newRow("1e10") << 1e10f << QByteArray("1E10");
  QTest::newRow("1.5e12") << 1.5e12f << QByteArray("1.500000027E12");
  QTest::newRow("largest float") << 0x1.fffffep+127f << QByteArray("3.402823466E38");
  QTest::newRow("1e-4") << 1e-4f << QByteArray("0.00009999999747");
  QTest::newRow("1e-5") << 1e-5f << QByteArray("9.999999747E-6");
  QTest::newRow("smallest float subnormal") << 0x1p-149f << QByteArray("1.401298464E-45");
  QTest::newRow("+Inf") << kInfF << QByteArray("+Inf");
  QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << QByteArray("Nan");
}

void TestNumeric::formatGeneralFloat() {
  QFETCH(float, value);
  QFETCH(QByteArray, expected);

  QCOMPARE(QByteArray::fromStdString(korvane::FormatGeneral(value)), expected);
}

// The conversions work on digits and bit fields: no status flag, not even
// inexact, is left behind.
void TestNumeric::numberTextLeavesNoFlags_data() {
  QTest::addColumn<Call>("call");

  using korvane::FormatFixed;
  using korvane::FormatGeneral;
  using korvane::ParseNumber;
  QTest::newRow("parse 7.1") << Call([] { (void)ParseNumber("7.1"); });
  QTest::newRow("parse 1e400") << Call([] { (void)ParseNumber("1e400"); });
  QTest::newRow("parse 1e-400") << Call([] { (void)ParseNumber("1e-400"); });
  QTest::newRow("parse a subnormal") << Call([] { (void)ParseNumber("2.4703282292062328e-324"); });
  QTest::newRow("parse 20 digits") << Call([] { (void)ParseNumber("9007199254740994.9995"); });
  QTest::newRow("parse nan") << Call([] { (void)ParseNumber("nan"); });
  QTest::newRow("parse rejected") << Call([] {
    try {
      (void)ParseNumber("7,1");
    } catch (const EConvertError&) {
    }
  });
  QTest::newRow("fixed 2.675") << Call([] { (void)FormatFixed(2.675, 2); });
  QTest::newRow("fixed 1e300") << Call([] { (void)FormatFixed(1e300, 3); });
  QTest::newRow("fixed subnormal") << Call([] { (void)FormatFixed(0x1p-1074, 18); });
  QTest::newRow("fixed inf") << Call([] { (void)FormatFixed(kInf, 3); });
  QTest::newRow("fixed nan") << Call([] { (void)FormatFixed(kNaN, 3); });
  QTest::newRow("general 0.1") << Call([] { (void)FormatGeneral(0.1); });
  QTest::newRow("general largest") << Call([] { (void)FormatGeneral(kMax); });
  QTest::newRow("general subnormal") << Call([] { (void)FormatGeneral(0x1p-1074); });
  QTest::newRow("general float 0.1") << Call([] { (void)FormatGeneral(0.1f); });
  QTest::newRow("general float nan")
      << Call([] { (void)FormatGeneral(std::numeric_limits<float>::quiet_NaN()); });
}

void TestNumeric::numberTextLeavesNoFlags() {
  QFETCH(Call, call);

  std::feclearexcept(FE_ALL_EXCEPT);
  call();
  QCOMPARE(RaisedFlags(), QByteArray("none"));
}

// ---------------------------------------------------------------------------
// Checked arithmetic

void TestNumeric::checkedArithmetic_data() {
  QTest::addColumn<Op>("op");
  QTest::addColumn<double>("a");
  QTest::addColumn<double>("b");
  QTest::addColumn<Fault>("fault");
  QTest::addColumn<Expect>("how");
  QTest::addColumn<double>("expected");

  auto fails = [](const char* tag, Op op, double a, double b, Fault fault) {
    QTest::newRow(tag) << op << a << b << fault << Expect::kExact << 0.0;
  };
  auto gives = [](const char* tag, Op op, double a, double b, double expected,
                  Expect how = Expect::kExact) {
    QTest::newRow(tag) << op << a << b << Fault::kNone << how << expected;
  };
  const double kOne = 1.0;

  gives("1 + 2", Op::kAdd, 1.0, 2.0, 3.0);
  gives("0.1 + 0.2 inexact", Op::kAdd, 0.1, 0.2, 0x1.3333333333334p-2);
  gives("0.3 - 0.1", Op::kSub, 0.3, 0.1, 0x1.9999999999999p-3);
  gives("largest + quarter ulp", Op::kAdd, kMax, 0x1p+969, kMax);
  fails("largest + half ulp overflows", Op::kAdd, kMax, 0x1p+970, Fault::kOverflow);
  fails("-largest - half ulp overflows", Op::kSub, -kMax, 0x1p+970, Fault::kOverflow);
  fails("inf - inf", Op::kSub, kInf, kInf, Fault::kInvalidOp);
  fails("inf + -inf", Op::kAdd, kInf, -kInf, Fault::kInvalidOp);
  gives("NaN + 1", Op::kAdd, kNaN, 1.0, kNaN);
  gives("subnormal + subnormal", Op::kAdd, 0x1p-1074, 0x1p-1074, 0x1p-1073);

  fails("0 * inf", Op::kMul, 0.0, kInf, Fault::kInvalidOp);
  fails("1e200 * 1e200", Op::kMul, 1e200, 1e200, Fault::kOverflow);
  fails("-1e200 * 1e200", Op::kMul, -1e200, 1e200, Fault::kOverflow);
  gives("inf * 2", Op::kMul, kInf, 2.0, kInf);
  gives("NaN * 0", Op::kMul, kNaN, 0.0, kNaN);
  gives("1e-200 * 1e-200 underflows to 0", Op::kMul, 1e-200, 1e-200, 0.0);
  gives("smallest subnormal * 1", Op::kMul, 0x1p-1074, kOne, 0x1p-1074);
  gives("smallest subnormal * 0.5 ties to 0", Op::kMul, 0x1p-1074, 0.5, 0.0);

  fails("1 / 0", Op::kDiv, 1.0, 0.0, Fault::kZeroDivide);
  fails("-1 / 0", Op::kDiv, -1.0, 0.0, Fault::kZeroDivide);
  fails("1 / -0", Op::kDiv, 1.0, -0.0, Fault::kZeroDivide);
  fails("subnormal / 0", Op::kDiv, 0x1p-1074, 0.0, Fault::kZeroDivide);
  fails("0 / 0", Op::kDiv, 0.0, 0.0, Fault::kInvalidOp);
  fails("-0 / 0", Op::kDiv, -0.0, 0.0, Fault::kInvalidOp);
  fails("inf / inf", Op::kDiv, kInf, kInf, Fault::kInvalidOp);
  fails("1e300 / 1e-300", Op::kDiv, 1e300, 1e-300, Fault::kOverflow);
  fails("1 / smallest subnormal", Op::kDiv, 1.0, 0x1p-1074, Fault::kOverflow);
  gives("inf / 0", Op::kDiv, kInf, 0.0, kInf);
  gives("NaN / 0", Op::kDiv, kNaN, 0.0, kNaN);
  gives("1 / 3", Op::kDiv, 1.0, 3.0, 0x1.5555555555555p-2);
  gives("2^-1022 / 4 subnormal exact", Op::kDiv, 0x1p-1022, 4.0, 0x1p-1024);
  gives("1e-300 / 1e300 underflows to 0", Op::kDiv, 1e-300, 1e300, 0.0);

  fails("ln 0", Op::kLn, 0.0, 0.0, Fault::kZeroDivide);
  fails("ln -0", Op::kLn, -0.0, 0.0, Fault::kZeroDivide);
  fails("ln -1", Op::kLn, -1.0, 0.0, Fault::kInvalidOp);
  fails("ln -inf", Op::kLn, -kInf, 0.0, Fault::kInvalidOp);
  fails("ln negative subnormal", Op::kLn, -0x1p-1074, 0.0, Fault::kInvalidOp);
  gives("ln inf", Op::kLn, kInf, 0.0, kInf);
  gives("ln NaN", Op::kLn, kNaN, 0.0, kNaN);
  gives("ln 1", Op::kLn, 1.0, 0.0, 0.0);
  gives("ln 2", Op::kLn, 2.0, 0.0, 0x1.62e42fefa39efp-1);
  gives("ln smallest subnormal", Op::kLn, 0x1p-1074, 0.0, -0x1.74385446d71c3p+9);

  gives("exp 0", Op::kExp, 0.0, 0.0, 1.0);
  gives("exp 709.782712893384", Op::kExp, 709.782712893384, 0.0, 0.0, Expect::kFinite);
  fails("exp next above 709.782712893384", Op::kExp, std::nextafter(709.782712893384, kInf), 0.0,
        Fault::kOverflow);
  fails("exp 1000", Op::kExp, 1000.0, 0.0, Fault::kOverflow);
  gives("exp -745 smallest subnormal", Op::kExp, -745.0, 0.0, 0x1p-1074);
  gives("exp -746 is 0", Op::kExp, -746.0, 0.0, 0.0);
  gives("exp inf", Op::kExp, kInf, 0.0, kInf);
  gives("exp -inf", Op::kExp, -kInf, 0.0, 0.0);
  gives("exp NaN", Op::kExp, kNaN, 0.0, kNaN);

  fails("log10 0", Op::kLog10, 0.0, 0.0, Fault::kZeroDivide);
  fails("log10 -1", Op::kLog10, -1.0, 0.0, Fault::kInvalidOp);
  gives("log10 1", Op::kLog10, 1.0, 0.0, 0.0);
  gives("log10 1000", Op::kLog10, 1000.0, 0.0, 3.0, Expect::kNear);
  gives("log10 inf", Op::kLog10, kInf, 0.0, kInf);
  gives("log10 NaN", Op::kLog10, kNaN, 0.0, kNaN);

  // Whole exponents by repeated squaring: exact where every step is exact.
  gives("10^22", Op::kPower, 10.0, 22.0, 1e22);
  gives("10^0", Op::kPower, 10.0, 0.0, 1.0);
  gives("10^-1 is 1/10", Op::kPower, 10.0, -1.0, 0x1.999999999999ap-4);
  gives("10^-2 is (1/10)*(1/10)", Op::kPower, 10.0, -2.0, 0x1.47ae147ae147cp-7);
  gives("-2^3", Op::kPower, -2.0, 3.0, -8.0);
  gives("2^600 no spare squaring", Op::kPower, 2.0, 600.0, 0x1p+600);
  gives("2^1023", Op::kPower, 2.0, 1023.0, 0x1p+1023);
  fails("2^1024", Op::kPower, 2.0, 1024.0, Fault::kOverflow);
  gives("2^-1074", Op::kPower, 2.0, -1074.0, 0x1p-1074);
  fails("0^-1", Op::kPower, 0.0, -1.0, Fault::kZeroDivide);
  // Other exponents through the logarithm.
  gives("10^0.5", Op::kPower, 10.0, 0.5, 0x1.94c583ada5b53p+1, Expect::kNear);
  fails("10^2147483648", Op::kPower, 10.0, 2147483648.0, Fault::kOverflow);
  fails("-8^(1/3)", Op::kPower, -8.0, 1.0 / 3.0, Fault::kInvalidOp);
  fails("0^0.5", Op::kPower, 0.0, 0.5, Fault::kZeroDivide);
  fails("10^NaN", Op::kPower, 10.0, kNaN, Fault::kInvalidOp);
}

void TestNumeric::checkedArithmetic() {
  QFETCH(Op, op);
  QFETCH(double, a);
  QFETCH(double, b);
  QFETCH(Fault, fault);
  QFETCH(Expect, how);
  QFETCH(double, expected);

  std::feclearexcept(FE_ALL_EXCEPT);
  Fault got = Fault::kNone;
  double result = 0;
  try {
    result = Apply(op, a, b);
  } catch (const korvane::EZeroDivide&) {
    got = Fault::kZeroDivide;
  } catch (const korvane::EInvalidOp&) {
    got = Fault::kInvalidOp;
  } catch (const korvane::EOverflow&) {
    got = Fault::kOverflow;
  }
  const QByteArray flags = RaisedFlags();

  QCOMPARE(got, fault);
  QCOMPARE(flags, QByteArray("none"));
  if (fault == Fault::kNone) {
    switch (how) {
      case Expect::kExact:
        COMPARE_EXACT(result, expected);
        break;
      case Expect::kNear:
        QVERIFY2(UlpDistance(result, expected) <= 2,
                 (Hex(result) + " vs " + Hex(expected)).constData());
        break;
      case Expect::kFinite:
        QVERIFY2(std::isfinite(result), Hex(result).constData());
        break;
    }
  }

  // The next calculation starts clean and gives what it always gives.
  COMPARE_EXACT(korvane::Div(1.0, 3.0), 0x1.5555555555555p-2);
  COMPARE_EXACT(korvane::Ln(2.0), 0x1.62e42fefa39efp-1);
  QCOMPARE(RaisedFlags(), QByteArray("none"));
}

// Flags that some other code left raised are no error of the next operation.
void TestNumeric::staleFlagsDoNotCount() {
  const int all = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;
  try {
    std::feraiseexcept(all);
    COMPARE_EXACT(korvane::Add(1.0, 2.0), 3.0);
    std::feraiseexcept(all);
    COMPARE_EXACT(korvane::Ln(1.0), 0.0);
    std::feraiseexcept(all);
    COMPARE_EXACT(korvane::Power(10.0, 22.0), 1e22);
  } catch (const Exception& e) {
    QFAIL(("raised " + e.Message()).c_str());
  }
  QCOMPARE(RaisedFlags(), QByteArray("none"));
}

void TestNumeric::environmentIsReset() {
  struct Restore {
    ~Restore() {
      fedisableexcept(FE_ALL_EXCEPT);
      std::fesetround(FE_TONEAREST);
      std::feclearexcept(FE_ALL_EXCEPT);
    }
  } restore;

  std::fesetround(FE_UPWARD);
  feenableexcept(FE_INEXACT);
  korvane::InitArithmeticEnvironment();
  QCOMPARE(std::fegetround(), FE_TONEAREST);
  QCOMPARE(fegetexcept(), 0);
  QCOMPARE(RaisedFlags(), QByteArray("none"));
  COMPARE_EXACT(korvane::Div(1.0, 3.0), 0x1.5555555555555p-2);
}

// ---------------------------------------------------------------------------
// Error classes

void TestNumeric::errorClasses_data() {
  QTest::addColumn<Call>("raise");
  QTest::addColumn<ClassCheck>("isClass");
  QTest::addColumn<bool>("isExternal");
  QTest::addColumn<bool>("isMathError");
  QTest::addColumn<QByteArray>("message");

  QTest::newRow("EConvertError") << Call([] { (void)korvane::ParseNumber("7,1"); })
                                 << ClassCheck([](const Exception& e) {
                                      return dynamic_cast<const EConvertError*>(&e) != nullptr;
                                    })
                                 << false << false << QByteArray("\"7,1\" is an invalid float");
  QTest::newRow("EZeroDivide") << Call([] { (void)korvane::Div(1.0, 0.0); })
                               << ClassCheck([](const Exception& e) {
                                    return dynamic_cast<const korvane::EZeroDivide*>(&e) != nullptr;
                                  })
                               << true << true << QByteArray("Floating point division by zero");
  QTest::newRow("EInvalidOp") << Call([] { (void)korvane::Ln(-1.0); })
                              << ClassCheck([](const Exception& e) {
                                   return dynamic_cast<const korvane::EInvalidOp*>(&e) != nullptr;
                                 })
                              << true << true << QByteArray("Invalid floating point operation");
  QTest::newRow("EOverflow") << Call([] { (void)korvane::Exp(1000.0); })
                             << ClassCheck([](const Exception& e) {
                                  return dynamic_cast<const korvane::EOverflow*>(&e) != nullptr;
                                })
                             << true << true << QByteArray("Floating point overflow");
}

void TestNumeric::errorClasses() {
  QFETCH(Call, raise);
  QFETCH(ClassCheck, isClass);
  QFETCH(bool, isExternal);
  QFETCH(bool, isMathError);
  QFETCH(QByteArray, message);

  try {
    raise();
    QFAIL("nothing raised");
  } catch (const Exception& e) {
    QVERIFY(isClass(e));
    QCOMPARE(dynamic_cast<const korvane::EExternal*>(&e) != nullptr, isExternal);
    QCOMPARE(dynamic_cast<const korvane::EMathError*>(&e) != nullptr, isMathError);
    QCOMPARE(QByteArray::fromStdString(e.Message()), message);
  }
}

QTEST_APPLESS_MAIN(TestNumeric)
#include "test_numeric.moc"
