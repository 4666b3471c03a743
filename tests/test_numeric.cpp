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
#include <cfloat>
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

// Selects the checked function that Apply calls. The one-argument operations Ln, Exp and Log10
// ignore the second operand, so their rows pass 0.0 for it.
enum class Op { kAdd, kSub, kMul, kDiv, kLn, kExp, kLog10, kPower };
// Names the exception class a row expects from Apply. checkedArithmetic maps each caught korvane
// exception type onto one of these, and kNone means the call must return normally.
enum class Fault { kNone, kZeroDivide, kInvalidOp, kOverflow };
// How the result of an operation that raised nothing is checked.
enum class Expect { kExact, kNear, kFinite };

// Infinity and quiet NaN are written once here so that the data rows can use them as plain
// constants.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The largest finite double, written as a hexfloat so its bits are exact. Its unit in the last
// place is 2^971, which the addition rows below rely on.
constexpr double kMax = 0x1.fffffffffffffp+1023;
constexpr float kInfF = std::numeric_limits<float>::infinity();

// Builds a view over all size() bytes, embedded NULs included. A view built from constData() alone
// would stop at the first NUL, and the rows that test how ParseNumber handles a NUL need the bytes
// after it.
std::string_view View(const QByteArray& text) {
  return {text.constData(), static_cast<std::size_t>(text.size())};
}

// A byte string literal with every byte kept, embedded NULs included.
template <std::size_t N>
QByteArray Bytes(const char (&s)[N]) {
  // N counts the literal's terminating NUL, so one is taken off. For example, Bytes("7.1\0xyz")
  // has N = 8 and gives 7 bytes, the inner NUL kept.
  return QByteArray(s, static_cast<qsizetype>(N - 1));
}

// count digits of the pattern 1234567890 1234...
QByteArray Digits(int count) {
  QByteArray s;
  // Takes (i + 1) % 10, so the tenth digit is '0' and the pattern restarts. For example,
  // Digits(12) is "123456789012".
  for (int i = 0; i < count; ++i) s.append(static_cast<char>('0' + (i + 1) % 10));
  return s;
}

std::u16string One(char c) {
  // Goes through unsigned char first. A byte such as '\x80' then becomes U+0080 rather than a
  // sign-extended code unit.
  return std::u16string(1, static_cast<char16_t>(static_cast<unsigned char>(c)));
}

// Makes the two ASCII separators the current format through the platform texts.
bool UseSeparators(char decimal, char thousands) {
  // Feeds both characters in as one-unit platform texts, so they pass through the same mapping as
  // real settings. It returns false if the loaded format differs from the two chars asked for, and
  // the callers' QVERIFY then fails the row before anything is parsed or written.
  korvane::LoadNumberFormat({One(decimal), One(thousands)});
  const korvane::NumberFormat& f = korvane::CurrentNumberFormat();
  return f.DecimalChar == decimal && f.ThousandsChar == thousands;
}

// Dispatches one row's operation to the matching checked function. Any exception it raises reaches
// the caller unchanged, so checkedArithmetic can tell the fault classes apart.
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
  // Reached only for a value outside the enumerators, since every case above returns.
  return kNaN;
}

// Distance in units in the last place between two finite doubles of one sign.
std::int64_t UlpDistance(double a, double b) {
  // For finite doubles of one sign, neighbouring values have neighbouring bit patterns, so the
  // integer difference of the bits counts the steps between them. For example, 1.0 and
  // std::nextafter(1.0, 2.0) are 1 apart.
  const std::int64_t d = std::bit_cast<std::int64_t>(a) - std::bit_cast<std::int64_t>(b);
  return d < 0 ? -d : d;
}

}  // namespace

// Registers these types with Qt's meta-type system so that QTest data columns and QFETCH can carry
// them.
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(ClassCheck)
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Expect)

class TestNumeric : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the first test function, so every test starts from the environment the
  // checked arithmetic sets up.
  void initTestCase() { korvane::InitArithmeticEnvironment(); }

  // Runs before each test function and before each of its data rows. It resets the number format
  // to the defaults that unreadable texts give, and clears the status flags, so no row inherits
  // what an earlier row left.
  void init() {
    korvane::LoadNumberFormat({});
    std::feclearexcept(FE_ALL_EXCEPT);
  }

  // Each _data function fills a table of named rows, and QtTest then runs the function of the same
  // name once per row.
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
  // These two have no data table and run once each.
  void staleFlagsDoNotCount();
  void environmentIsReset();

  void errorClasses_data();
  void errorClasses();
};

// ---------------------------------------------------------------------------
// Separators from the platform's texts

void TestNumeric::loadNumberFormat_data() {
  // The one text is fed once as the decimal text and once as the thousands text. The two expected
  // columns give the char it should become in each role.
  QTest::addColumn<OptText>("text");
  QTest::addColumn<char>("asDecimal");    // default "."
  QTest::addColumn<char>("asThousands");  // default ","

  // The row tag names the case. The char columns are the results for the decimal role and for the
  // thousands role.
  auto row = [](const char* tag, OptText text, char dec, char thou) {
    QTest::newRow(tag) << text << dec << thou;
  };
  // A failed read, an empty text and one of more than 3 UTF-16 units.
  row("query_failed", std::nullopt, '.', ',');
  row("empty", u"", '.', ',');
  row("four_units_too_long", u"abcd", '.', ',');
  row("four_no_break_spaces_too_long", u"\u00A0\u00A0\u00A0\u00A0", '.', ',');
  // Three units are still within the limit, and the first one, 'a', is neither blank-like nor
  // mapped, so it is taken as it is.
  row("three_units_take_the_first", u"abc", 'a', 'a');

  // One character: taken as it is, a blank too.
  row("comma", u",", ',', ',');
  row("dot", u".", '.', '.');
  row("blank", u" ", ' ', ' ');
  row("apostrophe", u"'", '\'', '\'');
  row("letter", u"x", 'x', 'x');
  // DEL is a control character yet is kept unchanged as a separator.
  row("del_u007f", u"\x7f", '\x7f', '\x7f');

  // The mapped characters.
  row("no_break_space_u00a0", u"\u00A0", ' ', ' ');
  row("en_space_u2002", u"\u2002", ' ', ' ');
  row("em_space_u2003", u"\u2003", ' ', ' ');
  row("thin_space_u2009", u"\u2009", ' ', ' ');
  row("narrow_no_break_space_u202f", u"\u202F", ' ', ' ');
  row("middle_dot_u00b7", u"\u00B7", '.', '.');
  row("dot_above_u02d9", u"\u02D9", '\'', '\'');
  row("arabic_thousands_u066c", u"\u066C", '\'', '\'');
  row("decimal_separator_key_u2396", u"\u2396", '\'', '\'');
  row("arabic_decimal_u066b", u"\u066B", ',', ',');
  row("em_dash_u2014", u"\u2014", '-', '-');

  // Unmapped characters give the default of the field.
  row("u0080", u"\x80", '.', ',');
  row("right_single_quote_u2019", u"\u2019", '.', ',');
  row("en_dash_u2013", u"\u2013", '.', ',');
  row("ideographic_space_u3000", u"\u3000", '.', ',');

  // Two or three characters: the first one that is not blank-like.
  row("blank_then_comma", u" ,", ',', ',');
  row("no_break_space_then_dot", u"\u00A0.", '.', '.');
  row("thin_space_then_arabic_decimal", u"\u2009\u066B", ',', ',');
  row("narrow_nbsp_em_space_middle_dot", u"\u202F\u2003\u00B7", '.', '.');
  row("en_space_then_em_dash", u"\u2002\u2014", '-', '-');
  row("letter_then_no_break_space", u"x\u00A0", 'x', 'x');
  row("no_break_space_then_unmapped", u"\u00A0\u2019", '.', ',');
  // U+3000 is not blank-like, so it is the first character chosen; being unmapped, it yields the
  // defaults rather than the comma behind it.
  row("ideographic_space_is_not_blank_like", u"\u3000,", '.', ',');
  // A tab is not blank-like and maps to itself, so the comma after it is never reached.
  row("tab_is_not_blank_like", u"\t,", '\t', '\t');
  // All blank-like: the last one.
  row("blank_then_no_break_space_takes_the_last", u" \u00A0", ' ', ' ');
  row("no_break_space_then_blank_takes_the_last", u"\u00A0 ", ' ', ' ');
  row("em_thin_narrow_no_break_takes_the_last", u"\u2003\u2009\u202F", ' ', ' ');
}

// Each text is loaded in one role with the other text unread. The check that the other field keeps
// its default shows that the two texts are mapped independently and that a failed read falls back
// per field.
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

  // The separators default to "." and ",", which is what init leaves in place.
  auto row = [](const char* tag, const QByteArray& text, double expected, char dec = '.',
                char thou = ',') { QTest::newRow(tag) << dec << thou << text << expected; };

  // The double nearest to 7.1. Most rows here read a form of that text, so they share one expected
  // value.
  const double k71 = 0x1.c666666666666p+2;
  row("7_1", "7.1", k71);
  row("7_1_blanks_around", " 7.1 ", k71);
  row("plus_7_1", "+7.1", k71);
  row("minus_7_1", "-7.1", -k71);
  // Control bytes are trimmed from both ends. The literal is split after "\x01" because a
  // following 7 would otherwise be read into the hex escape.
  row("control_bytes_trimmed",
      Bytes("\t\r\n\x01"
            "7.1\x1f \n"),
      k71);
  row("1e3_capital_e", "1E3", 1000.0);
  row("1e_minus_3", "1e-3", 0x1.0624dd2f1a9fcp-10);
  row("leading_point_5", ".5", 0.5);
  row("trailing_point_5", "5.", 5.0);
  row("leading_zeros_007", "007", 7.0);

  // Signed zeros and mantissas without digits.
  row("0", "0", 0.0);
  row("plus_0", "+0", 0.0);
  row("minus_0", "-0", -0.0);
  row("minus_0_0e10", "-0.0e10", -0.0);
  row("lone_point", ".", 0.0);
  row("plus_point", "+.", 0.0);
  row("minus_point", "-.", -0.0);
  // The exponent letter with nothing before it still forms a number: an empty mantissa, that is
  // zero, times 10^5.
  row("exponent_only", "e5", 0.0);
  row("minus_exponent_only", "-e5", -0.0);
  row("point_then_exponent", ".e1", 0.0);

  // An exponent sign without digits means exponent 0.
  row("1e_plus_without_digits", "1e+", 1.0);
  row("1e_minus_without_digits", "1e-", 1.0);
  row("1_5e_minus_without_digits_blanks_around", " 1.5e- ", 1.5);

  // Words.
  row("inf", "inf", kInf);
  row("minus_inf_upper_case", "-INF", -kInf);
  row("plus_inf_mixed_case", "+iNf", kInf);
  row("inf_blanks_around", " Inf ", kInf);
  row("nan", "nan", kNaN);
  row("nan_mixed_case", "NaN", kNaN);
  // Both signs of the NaN text are accepted and give the same expected NaN.
  row("minus_nan", "-nan", kNaN);
  row("plus_nan_upper_case", "+NAN", kNaN);

  // Out of range is no failure.
  row("1e400_overflows_to_inf", "1e400", kInf);
  row("minus_1e400_overflows_to_minus_inf", "-1e400", -kInf);
  row("1e_plus_0400_overflows_to_inf", "1e+0400", kInf);
  row("1e_minus_400_underflows_to_zero", "1e-400", 0.0);
  row("minus_1e_minus_400_underflows_to_minus_zero", "-1e-400", -0.0);
  // An exponent with more digits than any integer type holds is still read and saturates to
  // infinity, with no rejection.
  row("huge_exponent", "1e99999999999999999999", kInf);
  row("huge_negative_exponent", "-1e-99999999999999999999", -0.0);
  // A zero mantissa stays zero, however large the exponent.
  row("zero_with_huge_exponent", "0e99999999999999999999", 0.0);

  // Edges of the double range.
  row("largest_double", "1.7976931348623157e308", kMax);
  // This text is still below the midpoint between kMax and 2^1024, so it rounds down to kMax. The
  // next row is past that midpoint and becomes infinity.
  row("just_below_the_overflow_midpoint", "1.7976931348623158e308", kMax);
  row("beyond_the_overflow_midpoint", "1.7976931348623159e308", kInf);
  row("smallest_normal", "2.2250738585072014e-308", 0x1p-1022);
  row("largest_subnormal", "2.2250738585072009e-308", 0x0.fffffffffffffp-1022);
  row("smallest_subnormal", "4.9406564584124654e-324", 0x1p-1074);
  // Half the smallest subnormal is the midpoint between 0 and 2^-1074. Text just above it rounds
  // up to 2^-1074, and text just below rounds to zero.
  row("just_above_half_the_smallest_subnormal", "2.4703282292062328e-324", 0x1p-1074);
  row("just_below_half_the_smallest_subnormal", "2.4703282292062327e-324", 0.0);
  row("negative_smallest_subnormal", "-2.4703282292062328e-324", -0x1p-1074);

  // The exponent is corrected for the point and for dropped digits.
  row("0_001e310", "0.001e310", 0x1.c7b1f3cac7433p+1019);
  row("10000e_minus_310", "10000e-310", 0x1.6789e3750f791p-1017);
  row("30_digits_e_minus_29", "123456789012345678901234567890e-29", 0x1.3c0ca428c59fbp+0);
  // Two bytes of "0.", 252 zeros and a "1" make exactly 255 bytes, the longest accepted text.
  row("1_after_252_zeros", "0." + QByteArray(252, '0') + "1", 0x1.77603725064a8p-841);

  // At most 255 bytes, counted after trimming.
  row("255_digits", Digits(255), 0x1.0d6ce9b0c97ffp+844);
  // 257 bytes as given, but 255 after trimming, so it is accepted. The limit applies after
  // trimming.
  row("255_digits_blanks_around", " " + Digits(255) + "\t", 0x1.0d6ce9b0c97ffp+844);
  // The sign counts toward the 255 bytes.
  row("sign_and_254_digits", "-" + Digits(254), -0x1.af14a91adbffep+840);

  // A NUL ends the text.
  row("nul_then_junk", Bytes("7.1\0xyz"), k71);
  row("nul_then_thousands_char", Bytes("7.1\0,"), k71);
  // Before the NUL there are only 3 bytes. The 300 digits after it would break the length limit if
  // they were counted, so only the part before the NUL is measured.
  row("nul_then_300_digits", Bytes("7.1\0") + Digits(300), k71);
  row("blank_nul_junk", Bytes(" 7.1 \0 junk"), k71);

  // Decimal "," with thousands ".".
  row("comma_decimal_7_1", "7,1", k71, ',', '.');
  row("comma_decimal_blanks_around", " 7,1 ", k71, ',', '.');
  row("comma_decimal_minus_without_integer_digits", "-,5", -0.5, ',', '.');
  row("comma_decimal_without_integer_digits_with_exponent", ",5e1", 5.0, ',', '.');
  // The words are read the same whatever the separators are.
  row("comma_decimal_inf", "inf", kInf, ',', '.');
  // Decimal "," with a blank as thousands: a tab is no thousands char.
  row("comma_and_blank_7_1", "7,1", k71, ',', ' ');
  row("comma_and_blank_tab_around", "\t7,1\n", k71, ',', ' ');
  // The trailing tab is trimmed like any other control byte even when the blank is the thousands
  // char.
  row("dot_and_blank_tab_after", "7.1\t", k71, '.', ' ');
  // The same char for both.
  row("dot_for_both", "7.1", k71, '.', '.');
  row("comma_for_both", "7,1", k71, ',', ',');
  // Other decimal chars.
  row("apostrophe_decimal", "7'1", k71, '\'', ',');
  // With a blank as the decimal char, an inner blank is the point, so "7 1" reads as 7.1.
  row("blank_decimal_inner", "7 1", k71, ' ', ',');
  // The first blank becomes the point before the ends are trimmed.
  row("blank_decimal_leading", " 71", 0x1.6b851eb851eb8p-1, ' ', ',');
  // "71 " becomes "71.", so the value is 71.
  row("blank_decimal_trailing", "71 ", 71.0, ' ', ',');
}

// Installs the row's separators through the platform path, parses, and compares bits. A rejection
// is turned into a failure that carries the parser's own message.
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

  // Each row carries both doubles: the one ParseNumber must give and the one a correct reading
  // gives. This shows where the two part ways.
  const auto row = [](const char* tag, const QByteArray& text, double expected,
                      double correctlyRounded) {
    QTest::newRow(tag) << text << expected << correctlyRounded;
  };

  // 2^53 + 3 = 9007199254740995 is the midpoint between 2^53 + 2 (odd
  // mantissa) and 2^53 + 4 (even); 9007199254740994999 is odd.
  const double k2p53p2 = 0x1.0000000000001p+53;
  const double k2p53p4 = 0x1.0000000000002p+53;
  // The 19 digits 9007199254740994999 plus a 20th digit 4 round down to 9007199254740994.999. That
  // is below the midpoint 2^53 + 3, so the result is 2^53 + 2, the same as the correct reading.
  row("odd_20th_digit_4", QByteArray("9007199254740994.9994"), k2p53p2, k2p53p2);
  row("odd_20th_digit_4_then_nines", QByteArray("9007199254740994.99949999"), k2p53p2, k2p53p2);
  // A lone 20th digit 5 is a tie. The 19-digit integer is odd, so it rounds up to
  // 9007199254740995000, which is exactly the midpoint 2^53 + 3, and that then goes to the even
  // 2^53 + 4. The exact text is below the midpoint, so the correct reading is 2^53 + 2.
  row("odd_20th_digit_5_alone", QByteArray("9007199254740994.9995"), k2p53p4, k2p53p2);
  row("odd_20th_digit_5_then_zero", QByteArray("9007199254740994.99950"), k2p53p4, k2p53p2);
  // Digits after the 20th still count: a 5 followed by a 1 is more than half and rounds up
  // whatever the parity.
  row("odd_20th_digit_5_then_1", QByteArray("9007199254740994.99951"), k2p53p4, k2p53p2);
  row("odd_20th_digit_6", QByteArray("9007199254740994.9996"), k2p53p4, k2p53p2);
  row("odd_negative", QByteArray("-9007199254740994.9995"), -k2p53p4, -k2p53p2);
  // The same 20 digits without a point. The exponent -4 places them, so the rounding and the
  // result match the pointed form.
  row("odd_no_point", QByteArray("90071992547409949995e-4"), k2p53p4, k2p53p2);
  // Zeros before the first nonzero digit are not counted among the 19, so the same 20 significant
  // digits are used.
  row("odd_zeros_after_the_point_and_exponent", QByteArray("0.000090071992547409949995e20"),
      k2p53p4, k2p53p2);

  // 2^50 + 0.375 = 1125899906842624.375 is the midpoint between 2^50 + 0.25
  // (odd mantissa) and 2^50 + 0.5 (even); 1125899906842624374 is even.
  const double k2p50q1 = 0x1.0000000000001p+50;
  const double k2p50q2 = 0x1.0000000000002p+50;
  row("even_20th_digit_4", QByteArray("1125899906842624.3744"), k2p50q1, k2p50q1);
  // A lone 5 on the even integer 1125899906842624374 is a tie that keeps it even.
  // 1125899906842624.374 is below the midpoint, so the result is 2^50 + 0.25.
  row("even_20th_digit_5_alone", QByteArray("1125899906842624.3745"), k2p50q1, k2p50q1);
  row("even_20th_digit_5_then_zeros", QByteArray("1125899906842624.374500000"), k2p50q1, k2p50q1);
  // The 1 far behind the 5 makes it more than half, so the integer rounds up to ...375. That is
  // the exact midpoint 2^50 + 0.375, which then goes to the even 2^50 + 0.5.
  row("even_20th_digit_5_then_a_far_1", QByteArray("1125899906842624.37450000000000000001"),
      k2p50q2, k2p50q1);
  row("even_20th_digit_6", QByteArray("1125899906842624.3746"), k2p50q2, k2p50q1);
  // Leading zeros of the integer part are skipped before the 19 digits are counted.
  row("even_leading_zeros_skipped", QByteArray("000001125899906842624.37451"), k2p50q2, k2p50q1);

  // 20th digit 0: the digits after it are dropped, leaving exactly the
  // midpoint 2^53 + 1, which goes to the even 2^53.
  row("20th_digit_0_then_a_far_1", QByteArray("9007199254740993.0000000000001"), 0x1p+53,
      0x1.0000000000001p+53);
}

// First checks the row itself with std::from_chars: the whole text must be consumed and the
// correct reading must be the stated double. Only then is ParseNumber compared with the expected
// result.
void TestNumeric::parseTwentiethDigit() {
  QFETCH(QByteArray, text);
  QFETCH(double, expected);
  QFETCH(double, correctlyRounded);

  // The construction of the row: the correctly rounded reading is as stated.
  double reference = 0;
  const char* end = text.constData() + text.size();
  const auto [ptr, ec] = std::from_chars(text.constData(), end, reference);
  // ptr == end rules out from_chars having read only a prefix of the text.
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
  // A sign must be followed directly by the number; blanks are trimmed only at the ends.
  row("minus_blank_7_1", "- 7.1");
  row("plus_blank_7", "+ 7");
  row("two_points_7_1_2", "7.1.2");
  row("two_points_alone", "..");
  // The thousands char is not accepted anywhere in the text, not even in a grouping position such
  // as "1,000".
  row("thousands_char_7_comma_1", "7,1");
  row("thousands_char_1_comma_000", "1,000");
  row("inner_blank_1_000", "1 000");
  row("inner_tab", "7.\t1");
  row("trailing_letter_7_1x", "7.1x");
  // There is no hexadecimal form; "0x10" fails at the x.
  row("hex_prefix_0x10", "0x10");
  // Only e or E mark an exponent.
  row("exponent_letter_d", "1d5");
  row("empty", "");
  row("only_blanks", "   ");
  row("lone_e", "e");
  row("exponent_without_digits_1e", "1e");
  row("exponent_without_digits_1_5e", "1.5e");
  row("junk_after_exponent_1e5x", "1e5x");
  row("fraction_in_exponent_1e1_5", "1e1.5");
  row("two_exponent_signs_plus_plus", "1e++1");
  row("two_exponent_signs_plus_minus", "1e+-1");
  row("two_signs_plus_plus", "++1");
  row("two_signs_plus_minus", "+-1");
  row("two_signs_minus_minus", "--1");
  // Only the three-letter words are accepted, not the longer spelling.
  row("infinity_word", "Infinity");
  row("inf_then_letter", "infx");
  row("inf_cut_short", "in");
  row("digit_then_inf", "1inf");
  row("nan_then_digit", "nan1");
  row("minus_blank_inf", "- inf");
  // The UTF-8 bytes of a no-break space are not trimmed, unlike the control bytes.
  row("trailing_no_break_space", "7.1\xc2\xa0");
  // The literal is split so that the digit 7 is not read as part of the hex escape before it.
  row("leading_no_break_space",
      "\xc2\xa0"
      "7.1");
  row("del_is_not_trimmed", "7.1\x7f");
  // 256 bytes is one over the limit, and with a sign 255 digits also make 256 bytes.
  row("256_digits_too_long", Digits(256));
  row("sign_and_255_digits_too_long", "-" + Digits(255));
  // A NUL at the start leaves an empty text, which is rejected like "".
  row("nul_first", Bytes("\0"
                         "7.1"));
  // The part before the NUL is still checked in full, so the x fails it.
  row("junk_before_nul", Bytes("7.1x\0abc"));
  // The blanks before the NUL trim away to nothing, leaving the empty text.
  row("blanks_before_nul", Bytes("  \0"
                                 "7"));

  // Decimal "," with thousands ".".
  row("comma_decimal_7_point_1", "7.1", ',', '.');
  row("comma_decimal_two_commas", "1,5,3", ',', '.');
  row("comma_decimal_point_as_thousands", "1.000,5", ',', '.');
  // The message quotes the text as passed, blanks included, as the comparison in parseRejected
  // requires.
  row("comma_decimal_junk_blanks_kept_in_message", " 7,1x ", ',', '.');
  // Decimal "," with a blank as thousands: a blank at either end fails.
  row("comma_and_blank_trailing_blank", "7,1 ", ',', ' ');
  row("comma_and_blank_leading_blank", " 7,1", ',', ' ');
  row("comma_and_blank_inner_blank", "1 000,5", ',', ' ');
  // With "," as the decimal char, "." is rejected even when it is not the thousands char.
  row("comma_and_blank_7_point_1", "7.1", ',', ' ');
  // The same char for both.
  row("dot_for_both_two_points", "1.000.5", '.', '.');
  row("comma_for_both_7_point_1", "7.1", ',', ',');
  row("comma_for_both_two_commas", "7,1,1", ',', ',');
  // Other decimal chars: "." fails anywhere.
  row("apostrophe_decimal_7_point_1", "7.1", '\'', ',');
  row("apostrophe_decimal_two_apostrophes", "7'1'2", '\'', ',');
  row("blank_decimal_7_point_1", "7.1", ' ', ',');
  // The leading blank is taken as the point, so the inner blank that follows can no longer be one.
  row("blank_decimal_the_leading_blank_is_the_point", " 7 1", ' ', ',');
}

// Any accepted value fails the row, shown as a hexfloat. A rejection must carry exactly the text
// as given, in quotes, followed by "is an invalid float".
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

  // One text with its expected answer for each of three decimal chars. The loop below turns each
  // entry into three rows.
  struct Row {
    const char* tag;
    const char* text;
    bool wrong_for_point;
    bool wrong_for_comma;
    bool wrong_for_apostrophe;
  };
  // In every row, a text is wrong when it holds a "." or "," other than the decimal char. A text
  // with neither character, or an empty text, is never wrong.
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
    // The tag is built from the entry's tag and the decimal char, for example
    // "comma_with_point_decimal".
    QTest::addRow("%s_with_point_decimal", row.tag)
        << QByteArray(row.text) << '.' << row.wrong_for_point;
    QTest::addRow("%s_with_comma_decimal", row.tag)
        << QByteArray(row.text) << ',' << row.wrong_for_comma;
    QTest::addRow("%s_with_apostrophe_decimal", row.tag)
        << QByteArray(row.text) << '\'' << row.wrong_for_apostrophe;
  }
}

void TestNumeric::wrongDecimalSeparator() {
  QFETCH(QByteArray, text);
  QFETCH(char, decimal);
  QFETCH(bool, wrong);
  // Works on the raw text and the given char only; the loaded number format is not consulted.
  QCOMPARE(korvane::HasWrongDecimalSeparator(View(text), decimal), wrong);
}

// ---------------------------------------------------------------------------
// Writing numbers

void TestNumeric::formatFixed_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<int>("decimals");
  QTest::addColumn<char>("decimal");
  QTest::addColumn<QByteArray>("expected");

  // The decimal char defaults to "." and is passed through UseSeparators before the call.
  auto row = [](const char* tag, double value, int decimals, const QByteArray& expected,
                char dec = '.') { QTest::newRow(tag) << value << decimals << dec << expected; };

  row("39_2966_d3", 39.2966, 3, "39.297");
  // Rounding 9.9999 to 3 decimals carries through every digit into a new integer digit.
  row("9_9999_d3_carries", 9.9999, 3, "10.000");
  row("7_1_d8", 7.1, 8, "7.10000000");
  row("7_1_d0", 7.1, 0, "7");
  row("1e22_d1", 1e22, 1, "10000000000000000000000.0");
  row("123456789012345678901_d1", 0x1.ac53a7e04bcdap+66, 1, "123456789012345680000.0");
  // 2^63 is 9223372036854775808. Its 17-digit string is 92233720368547758, because the dropped
  // "08" is under half, and the remaining places are written as zeros.
  row("2_pow_63_d0_zeros_after_the_17th_digit", 0x1p+63, 0, "9223372036854775800");
  row("1_5_d1_comma", 1.5, 1, "1,5", ',');

  // Exact ties round half up, never to even.
  row("0_125_d2", 0.125, 2, "0.13");
  row("0_625_d2", 0.625, 2, "0.63");
  row("0_5_d0", 0.5, 0, "1");
  row("1_5_d0", 1.5, 0, "2");
  row("2_5_d0", 2.5, 0, "3");
  row("minus_2_5_d0", -2.5, 0, "-3");
  // 2^-10 is exactly 0.0009765625. The cut at 9 decimals falls on the final 5, a tie, which rounds
  // up to ...563.
  row("2_pow_minus_10_d9", 0x1p-10, 9, "0.000976563");
  row("2_pow_minus_10_d18_exact_digits", 0x1p-10, 18, "0.000976562500000000");
  // Around the tie of 0.125: one and two ulps below still end in nines.
  row("0_125_one_ulp_above", 0x1.0000000000001p-3, 2, "0.13");
  row("0_125_one_ulp_below", 0x1.fffffffffffffp-4, 2, "0.13");
  row("0_125_two_ulps_below", 0x1.ffffffffffffep-4, 2, "0.13");
  row("0_125_22_ulps_below", 0x1.fffffffffffeap-4, 2, "0.12");
  // Doubles just above a decimal midpoint.
  row("0_135_d2", 0.135, 2, "0.14");
  row("0_635_d2", 0.635, 2, "0.64");
  // Doubles just below a decimal midpoint whose 17-digit string rounds up to it.
  row("1_075_d2", 1.075, 2, "1.08");
  row("1_085_d2", 1.085, 2, "1.09");
  row("1_005_d2", 1.005, 2, "1.01");
  // Doubles below the midpoint, string rounded down: a 4 followed by nines.
  row("2_675_d2", 2.675, 2, "2.68");
  row("2_675_d3", 2.675, 3, "2.675");
  // A negative count of decimals gives the same text as 2 decimals.
  row("2_675_d_minus_1_means_2", 2.675, -1, "2.68");
  row("1_0005_d3", 1.0005, 3, "1.001");
  row("1_015_d2", 1.015, 2, "1.02");
  row("1_025_d2", 1.025, 2, "1.03");
  row("1_0004999_d3", 1.0004999, 3, "1.000");
  row("1_00049999999999_d3_string_ends_at_carry", 0x1.0020c49ba5e08p+0, 3, "1.001");

  // The rule for a 4 followed by nines, and its near misses.
  // 0.14999999999999988: string 14999999999999988, second-to-last digit 8.
  row("nines_rule_second_to_last_8", 0x1.333333333332fp-3, 1, "0.2");
  // 0.14999999999999977: string 14999999999999977.
  row("nines_rule_miss_second_to_last_7", 0x1.333333333332bp-3, 1, "0.1");
  // 0.14999999989999982: string 14999999989999982, an 8 among the nines.
  row("nines_rule_miss_an_8_between", 0x1.3333332fc396dp-3, 1, "0.1");
  // 0.5499999999000049: string 54999999990000492, only 492 dropped.
  row("nines_rule_miss_three_dropped", 0x1.19999998bdb56p-1, 14, "0.54999999990000");
  // 1.8482296822024988: string 18482296822024988, 4988 dropped.
  row("nines_rule_exactly_four_dropped", 0x1.d92594988e638p+0, 12, "1.848229682203");
  // 0.14999999999999799604...: rounds up to the 15-digit string
  // 149999999999998, whose second-to-last digit is 9.
  row("nines_rule_string_ended_at_the_carry", 0x1.33333333332ebp-3, 1, "0.2");
  // 0.14999999999998900324...: rounds down to 14999999999998900, the two
  // zeros stay and the second-to-last digit is 0.
  row("nines_rule_miss_trailing_zeros_kept", 0x1.33333333331a7p-3, 1, "0.1");
  // 0.49999999999999994: string 49999999999999994, no digit kept.
  row("nines_rule_with_no_digit_kept", 0x1.fffffffffffffp-2, 0, "1");

  // Digit strings: at most 17 digits, then zeros.
  // 0.1 = 0.1000000000000000055511...: its string is 10000000000000001.
  row("0_1_d18", 0.1, 18, "0.100000000000000010");
  row("1_over_3_d18", 0x1.5555555555555p-2, 18, "0.333333333333333310");
  // Counts above 18 give the same text as 18.
  row("0_1_d19_means_18", 0.1, 19, "0.100000000000000010");
  row("1_over_3_d1000_means_18", 0x1.5555555555555p-2, 1000, "0.333333333333333310");
  // Exact 18-digit values ending in 5 are ties of the 17-digit string, which
  // rounds half to even before the decimals are cut.
  // 2^50 + 0.25 = 1125899906842624.25: 11258999068426242|5 stays.
  row("string_tie_17_digits_even_stays", 0x1.0000000000001p+50, 2, "1125899906842624.20");
  row("string_tie_17_digits_even_stays_negative", -0x1.0000000000001p+50, 2,
      "-1125899906842624.20");
  // 2^50 + 0.75 = 1125899906842624.75: 11258999068426247|5 goes up to 8.
  row("string_tie_17_digits_odd_goes_up", 0x1.0000000000003p+50, 2, "1125899906842624.80");

  // Nothing or one digit left.
  row("0_0004_d2_no_digit_left", 0.0004, 2, "0.00");
  row("0_009_d1_no_digit_left", 0.009, 1, "0.0");
  // The round-up adds a digit in front: 0.09 becomes 0.1.
  row("0_09_d1_rounds_up_to_1", 0.09, 1, "0.1");
  row("0_05_d1", 0.05, 1, "0.1");
  row("0_049_d1", 0.049, 1, "0.0");

  // Zero and signs.
  row("0_d3", 0.0, 3, "0.000");
  row("0_d0", 0.0, 0, "0");
  // A negative zero is written without a sign.
  row("minus_0_d2", -0.0, 2, "0.00");
  row("minus_0_d0", -0.0, 0, "0");
  // A negative value that rounds to all zeros loses its sign, as the comma row after it shows too.
  row("minus_0_0004_d3", -0.0004, 3, "0.000");
  row("minus_0_0004_d3_comma", -0.0004, 3, "0,000", ',');
  // A tie at the cut rounds away from zero on the negative side as well, and the sign is kept
  // because a nonzero digit remains.
  row("minus_0_0005_d3", -0.0005, 3, "-0.001");
  row("minus_0_005_d2", -0.005, 2, "-0.01");
  row("minus_0_4_d0", -0.4, 0, "0");
  row("minus_0_5_d0", -0.5, 0, "-1");
  row("minus_1e_minus_300_d8", -1e-300, 8, "0.00000000");
  row("smallest_subnormal_d18", 0x1p-1074, 18, "0.000000000000000000");
  row("negative_smallest_subnormal_d18", -0x1p-1074, 18, "0.000000000000000000");

  // Beyond 255 characters: exponent form.
  row("1e246_d8", 1e246, 8, "1.0E+246");
  // 9.9999999999999987e245: 246 digits, the point and 8 decimals.
  row("largest_positional_with_d8", 0x1.24e8d737c5f0ap+817, 8,
      "99999999999999987" + QByteArray(229, '0') + ".00000000");
  // The minus sign brings the negative value to 256 characters. It switches to the exponent form,
  // where it rounds up to 1.0E+246.
  row("largest_positional_with_d8_negative", -0x1.24e8d737c5f0ap+817, 8, "-1.0E+246");
  // In each exponent-form row here, one digit follows the point whatever the decimals argument is.
  row("1e300_d3", 1e300, 3, "1.0E+300");
  row("1e300_d3_comma", 1e300, 3, "1,0E+300", ',');
  row("minus_1e300_d3", -1e300, 3, "-1.0E+300");
  row("1_5e300_d1", 1.5e300, 1, "1.5E+300");
  row("1_25e300_d1", 1.25e300, 1, "1.3E+300");
  // 9.96 rounds to 10.0 at one decimal, so the mantissa becomes 1.0 and the exponent goes up by
  // one.
  row("9_96e299_d1_carries_into_the_exponent", 9.96e299, 1, "1.0E+300");
  row("largest_double_d0", kMax, 0, "1.8E+308");

  // These texts ignore the decimals argument. The NaN text has no sign, even for the negated NaN.
  row("plus_inf", kInf, 3, "+Inf");
  row("minus_inf", -kInf, 3, "-Inf");
  row("nan", kNaN, 3, "Nan");
  row("negative_nan", -kNaN, 3, "Nan");
}

void TestNumeric::formatFixed() {
  QFETCH(double, value);
  QFETCH(int, decimals);
  QFETCH(char, decimal);
  QFETCH(QByteArray, expected);
  // The thousands char is set to whichever of "." and "," is not the decimal char, so the two
  // never coincide.
  QVERIFY(UseSeparators(decimal, decimal == ',' ? '.' : ','));

  QCOMPARE(QByteArray::fromStdString(korvane::FormatFixed(value, decimals)), expected);
}

void TestNumeric::formatGeneral_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<char>("decimal");
  QTest::addColumn<QByteArray>("expected");

  // The expected texts use up to 15 significant digits, trailing zeros dropped.
  auto row = [](const char* tag, double value, const QByteArray& expected, char dec = '.') {
    QTest::newRow(tag) << value << dec << expected;
  };
  row("7_1", 7.1, "7.1");
  row("1_4", 1.4, "1.4");
  row("3_68", 3.68, "3.68");
  row("3_72", 3.72, "3.72");
  row("3_7", 3.7, "3.7");
  row("minus_7_1", -7.1, "-7.1");
  row("50", 50.0, "50");
  row("0_5", 0.5, "0.5");
  // 0.1 + 0.2 gives 0.30000000000000004, which is 0.3 at 15 significant digits.
  row("0_1_plus_0_2", 0x1.3333333333334p-2, "0.3");
  row("1_over_3", 0x1.5555555555555p-2, "0.333333333333333");
  row("2_over_3", 0x1.5555555555555p-1, "0.666666666666667");
  row("2_675", 2.675, "2.675");
  row("0", 0.0, "0");
  // Negative zero is written as "0", with no sign.
  row("minus_0", -0.0, "0");
  row("7_1_comma", 7.1, "7,1", ',');

  // Positional up to e = 14, exponent form from e = 15 and at e = -6.
  row("1e14", 1e14, "100000000000000");
  row("123456789012345", 123456789012345.0, "123456789012345");
  row("999999999999999", 999999999999999.0, "999999999999999");
  // Rounding to 15 digits carries this value up to 1e15, so it takes the exponent form.
  row("999999999999999_9_rounds_to_1e15", 999999999999999.9, "1E15");
  row("1e15", 1e15, "1E15");
  // 16 digits do not fit in 15, so this whole number takes the exponent form with its mantissa
  // rounded.
  row("1234567890123456", 1234567890123456.0, "1.23456789012346E15");
  row("minus_1_5e20", -1.5e20, "-1.5E20");
  row("1_5e20_comma", 1.5e20, "1,5E20", ',');
  row("2_pow_63", 0x1p+63, "9.22337203685478E18");
  row("1e100", 1e100, "1E100");
  row("largest_double", kMax, "1.79769313486232E308");
  row("0_000123", 0.000123, "0.000123");
  // At e = -5 the form is still positional.
  row("1e_minus_5", 1e-5, "0.00001");
  // 9.999999999999999e-6 rounds to 15 digits as 1e-5.
  row("just_below_1e_minus_5", 0x1.4f8b588e368f0p-17, "0.00001");
  // From e = -6 the exponent form is used, with no sign after the E for positive exponents.
  row("1e_minus_6", 1e-6, "1E-6");
  row("1_5e_minus_6", 1.5e-6, "1.5E-6");
  row("minus_1e_minus_10", -1e-10, "-1E-10");
  row("smallest_subnormal", 0x1p-1074, "4.94065645841247E-324");

  row("plus_inf", kInf, "+Inf");
  row("minus_inf", -kInf, "-Inf");
  row("nan", kNaN, "Nan");
}

void TestNumeric::formatGeneral() {
  QFETCH(double, value);
  QFETCH(char, decimal);
  QFETCH(QByteArray, expected);
  // Separators are set as in formatFixed, so only the decimal char can differ between rows.
  QVERIFY(UseSeparators(decimal, decimal == ',' ? '.' : ','));

  QCOMPARE(QByteArray::fromStdString(korvane::FormatGeneral(value)), expected);
}

void TestNumeric::formatGeneralFloat_data() {
  QTest::addColumn<float>("value");
  QTest::addColumn<QByteArray>("expected");

  // A float keeps its 10-digit string; exponent form from e = 10.
  QTest::newRow("50") << 50.0f << QByteArray("50");
  // The float nearest 0.1 is 0.100000001490116..., which is 0.1000000015 at 10 digits.
  QTest::newRow("0_1") << 0.1f << QByteArray("0.1000000015");
  QTest::newRow("7_1") << 7.1f << QByteArray("7.099999905");
  QTest::newRow("1_4") << 1.4f << QByteArray("1.399999976");
  QTest::newRow("3_7") << 3.7f << QByteArray("3.700000048");
  QTest::newRow("minus_0") << -0.0f << QByteArray("0");
  QTest::newRow("16777216") << 16777216.0f << QByteArray("16777216");
  // 1e9 has e = 9 and is written positionally. The 1e10 row has e = 10 and takes the exponent
  // form.
  QTest::newRow("1e9") << 1e9f << QByteArray("1000000000");
  QTest::newRow("1234567936") << 1234567936.0f << QByteArray("1234567936");
  QTest::newRow("1e10") << 1e10f << QByteArray("1E10");
  QTest::newRow("1_5e12") << 1.5e12f << QByteArray("1.500000027E12");
  // Exact 11-digit values ending in 5: ties of the 10-digit string, half to
  // even. 2^16 + 2^-6 = 65536.015625 and 2^16 + 3 * 2^-6 = 65536.046875.
  QTest::newRow("string_tie_10_digits_even_stays") << 65536.015625f << QByteArray("65536.01562");
  QTest::newRow("string_tie_10_digits_odd_goes_up") << 65536.046875f << QByteArray("65536.04688");
  QTest::newRow("largest_float") << 0x1.fffffep+127f << QByteArray("3.402823466E38");
  // 1e-4f is just under 1e-4, so e = -5 and the form is positional. 1e-5f in the next row has e =
  // -6 and takes the exponent form.
  QTest::newRow("1e_minus_4") << 1e-4f << QByteArray("0.00009999999747");
  QTest::newRow("1e_minus_5") << 1e-5f << QByteArray("9.999999747E-6");
  QTest::newRow("smallest_float_subnormal") << 0x1p-149f << QByteArray("1.401298464E-45");
  QTest::newRow("plus_inf") << kInfF << QByteArray("+Inf");
  QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN() << QByteArray("Nan");
}

void TestNumeric::formatGeneralFloat() {
  QFETCH(float, value);
  QFETCH(QByteArray, expected);

  // The fetched value is a float, so the float overload of FormatGeneral is called.
  QCOMPARE(QByteArray::fromStdString(korvane::FormatGeneral(value)), expected);
}

// The conversions work on digits and bit fields: no status flag, not even
// inexact, is left behind.
void TestNumeric::numberTextLeavesNoFlags_data() {
  QTest::addColumn<Call>("call");

  // Each row holds a call whose result is thrown away; only the flags the call leaves behind are
  // checked.
  const auto row = [](const char* tag, const Call& call) { QTest::newRow(tag) << call; };

  using korvane::FormatFixed;
  using korvane::FormatGeneral;
  using korvane::ParseNumber;
  row("parse_7_1", Call([] { (void)ParseNumber("7.1"); }));
  row("parse_1e400", Call([] { (void)ParseNumber("1e400"); }));
  row("parse_1e_minus_400", Call([] { (void)ParseNumber("1e-400"); }));
  row("parse_a_subnormal", Call([] { (void)ParseNumber("2.4703282292062328e-324"); }));
  row("parse_20_digits", Call([] { (void)ParseNumber("9007199254740994.9995"); }));
  row("parse_nan", Call([] { (void)ParseNumber("nan"); }));
  // The rejection is caught inside the call itself, so the row checks the flags after an error
  // just as after a success.
  row("parse_rejected", Call([] {
        try {
          (void)ParseNumber("7,1");
        } catch (const EConvertError&) {
        }
      }));
  row("fixed_2_675", Call([] { (void)FormatFixed(2.675, 2); }));
  row("fixed_1e300", Call([] { (void)FormatFixed(1e300, 3); }));
  row("fixed_subnormal", Call([] { (void)FormatFixed(0x1p-1074, 18); }));
  row("fixed_inf", Call([] { (void)FormatFixed(kInf, 3); }));
  row("fixed_nan", Call([] { (void)FormatFixed(kNaN, 3); }));
  row("general_0_1", Call([] { (void)FormatGeneral(0.1); }));
  row("general_largest", Call([] { (void)FormatGeneral(kMax); }));
  row("general_subnormal", Call([] { (void)FormatGeneral(0x1p-1074); }));
  row("general_float_0_1", Call([] { (void)FormatGeneral(0.1f); }));
  row("general_float_nan",
      Call([] { (void)FormatGeneral(std::numeric_limits<float>::quiet_NaN()); }));
}

// Clears the flags once more right before the call, so that only the call's own effect is read.
// RaisedFlags must then report the text "none".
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

  // Only the fault is checked in these rows, so the expectation kind and the expected value are
  // filled with unused placeholders.
  auto fails = [](const char* tag, Op op, double a, double b, Fault fault) {
    QTest::newRow(tag) << op << a << b << fault << Expect::kExact << 0.0;
  };
  // A row that must return normally. The default kind compares bits; kNear allows 2 ulps; kFinite
  // checks only that the result is finite.
  auto gives = [](const char* tag, Op op, double a, double b, double expected,
                  Expect how = Expect::kExact) {
    QTest::newRow(tag) << op << a << b << Fault::kNone << how << expected;
  };
  // Named so the subnormal product reads as "times one".
  const double kOne = 1.0;

  gives("1_plus_2", Op::kAdd, 1.0, 2.0, 3.0);
  gives("0_1_plus_0_2_inexact", Op::kAdd, 0.1, 0.2, 0x1.3333333333334p-2);
  gives("0_3_minus_0_1", Op::kSub, 0.3, 0.1, 0x1.9999999999999p-3);
  // 2^969 is a quarter of kMax's ulp of 2^971, so the sum rounds back to kMax. That step is only
  // inexact, which is no fault.
  gives("largest_plus_quarter_ulp", Op::kAdd, kMax, 0x1p+969, kMax);
  // Half an ulp is a tie, and kMax's all-ones mantissa is odd, so the sum rounds up to 2^1024 and
  // overflows.
  fails("largest_plus_half_ulp_overflows", Op::kAdd, kMax, 0x1p+970, Fault::kOverflow);
  fails("minus_largest_minus_half_ulp_overflows", Op::kSub, -kMax, 0x1p+970, Fault::kOverflow);
  fails("inf_minus_inf", Op::kSub, kInf, kInf, Fault::kInvalidOp);
  fails("inf_plus_minus_inf", Op::kAdd, kInf, -kInf, Fault::kInvalidOp);
  // A NaN operand passes through quietly, with no invalid-operation fault, unlike inf - inf, which
  // makes a new NaN.
  gives("nan_plus_1", Op::kAdd, kNaN, 1.0, kNaN);
  gives("subnormal_plus_subnormal", Op::kAdd, 0x1p-1074, 0x1p-1074, 0x1p-1073);

  fails("0_times_inf", Op::kMul, 0.0, kInf, Fault::kInvalidOp);
  fails("1e200_times_1e200_overflows", Op::kMul, 1e200, 1e200, Fault::kOverflow);
  fails("minus_1e200_times_1e200_overflows", Op::kMul, -1e200, 1e200, Fault::kOverflow);
  gives("inf_times_2", Op::kMul, kInf, 2.0, kInf);
  gives("nan_times_0", Op::kMul, kNaN, 0.0, kNaN);
  // The product 1e-400 underflows to zero, and underflow is not treated as a fault.
  gives("1e_minus_200_times_1e_minus_200_underflows_to_0", Op::kMul, 1e-200, 1e-200, 0.0);
  gives("smallest_subnormal_times_1", Op::kMul, 0x1p-1074, kOne, 0x1p-1074);
  // 2^-1075 lies exactly halfway between 0 and 2^-1074, and goes to the even 0.
  gives("smallest_subnormal_times_0_5_ties_to_0", Op::kMul, 0x1p-1074, 0.5, 0.0);

  fails("1_over_0", Op::kDiv, 1.0, 0.0, Fault::kZeroDivide);
  fails("minus_1_over_0", Op::kDiv, -1.0, 0.0, Fault::kZeroDivide);
  // A negative zero divisor still raises the zero-divide fault.
  fails("1_over_minus_0", Op::kDiv, 1.0, -0.0, Fault::kZeroDivide);
  fails("subnormal_over_0", Op::kDiv, 0x1p-1074, 0.0, Fault::kZeroDivide);
  // 0/0 is an invalid operation, not a zero divide.
  fails("0_over_0", Op::kDiv, 0.0, 0.0, Fault::kInvalidOp);
  fails("minus_0_over_0", Op::kDiv, -0.0, 0.0, Fault::kInvalidOp);
  fails("inf_over_inf", Op::kDiv, kInf, kInf, Fault::kInvalidOp);
  fails("1e300_over_1e_minus_300", Op::kDiv, 1e300, 1e-300, Fault::kOverflow);
  // 1 / 2^-1074 is 2^1074, far beyond the largest double.
  fails("1_over_smallest_subnormal", Op::kDiv, 1.0, 0x1p-1074, Fault::kOverflow);
  // Dividing an infinity by zero gives infinity without any fault.
  gives("inf_over_0", Op::kDiv, kInf, 0.0, kInf);
  gives("nan_over_0", Op::kDiv, kNaN, 0.0, kNaN);
  gives("1_over_3", Op::kDiv, 1.0, 3.0, 0x1.5555555555555p-2);
  gives("2_pow_minus_1022_over_4_subnormal_exact", Op::kDiv, 0x1p-1022, 4.0, 0x1p-1024);
  gives("1e_minus_300_over_1e300_underflows_to_0", Op::kDiv, 1e-300, 1e300, 0.0);

  // The logarithm of either zero raises the zero-divide fault, while any negative argument, even a
  // tiny one, raises the invalid one.
  fails("ln_0", Op::kLn, 0.0, 0.0, Fault::kZeroDivide);
  fails("ln_minus_0", Op::kLn, -0.0, 0.0, Fault::kZeroDivide);
  fails("ln_minus_1", Op::kLn, -1.0, 0.0, Fault::kInvalidOp);
  fails("ln_minus_inf", Op::kLn, -kInf, 0.0, Fault::kInvalidOp);
  fails("ln_negative_subnormal", Op::kLn, -0x1p-1074, 0.0, Fault::kInvalidOp);
  gives("ln_inf", Op::kLn, kInf, 0.0, kInf);
  gives("ln_nan", Op::kLn, kNaN, 0.0, kNaN);
  gives("ln_1", Op::kLn, 1.0, 0.0, 0.0);
  gives("ln_2", Op::kLn, 2.0, 0.0, 0x1.62e42fefa39efp-1);
  gives("ln_smallest_subnormal", Op::kLn, 0x1p-1074, 0.0, -0x1.74385446d71c3p+9);

  gives("exp_0", Op::kExp, 0.0, 0.0, 1.0);
  // Just below the overflow limit, only finiteness is checked, so the row does not depend on the
  // library's last bits.
  gives("exp_709_782712893384", Op::kExp, 709.782712893384, 0.0, 0.0, Expect::kFinite);
  // The very next double above it overflows.
  fails("exp_next_above_709_782712893384", Op::kExp, std::nextafter(709.782712893384, kInf), 0.0,
        Fault::kOverflow);
  fails("exp_1000", Op::kExp, 1000.0, 0.0, Fault::kOverflow);
  // exp(-745) rounds to the smallest subnormal, and exp(-746) rounds to zero. Neither raises a
  // fault, since underflow is not one.
  gives("exp_minus_745_smallest_subnormal", Op::kExp, -745.0, 0.0, 0x1p-1074);
  gives("exp_minus_746_is_0", Op::kExp, -746.0, 0.0, 0.0);
  gives("exp_inf", Op::kExp, kInf, 0.0, kInf);
  gives("exp_minus_inf", Op::kExp, -kInf, 0.0, 0.0);
  gives("exp_nan", Op::kExp, kNaN, 0.0, kNaN);

  fails("log10_0", Op::kLog10, 0.0, 0.0, Fault::kZeroDivide);
  fails("log10_minus_1", Op::kLog10, -1.0, 0.0, Fault::kInvalidOp);
  gives("log10_1", Op::kLog10, 1.0, 0.0, 0.0);
  // Allowed 2 ulps so the row does not demand an exactly rounded log10.
  gives("log10_1000", Op::kLog10, 1000.0, 0.0, 3.0, Expect::kNear);
  gives("log10_inf", Op::kLog10, kInf, 0.0, kInf);
  gives("log10_nan", Op::kLog10, kNaN, 0.0, kNaN);

  // Whole exponents by repeated squaring: exact where every step is exact.
  gives("10_pow_22", Op::kPower, 10.0, 22.0, 1e22);
  gives("10_pow_0", Op::kPower, 10.0, 0.0, 1.0);
  // A negative exponent uses the reciprocal, so 10^-1 is the rounded 1/10.
  gives("10_pow_minus_1_is_1_over_10", Op::kPower, 10.0, -1.0, 0x1.999999999999ap-4);
  // The square of the rounded 1/10, rounded again, as the tag says.
  gives("10_pow_minus_2_is_1_over_10_times_1_over_10", Op::kPower, 10.0, -2.0,
        0x1.47ae147ae147cp-7);
  gives("minus_2_pow_3", Op::kPower, -2.0, 3.0, -8.0);
  // 600 is 1001011000 in binary, and its top bit is 512. Squaring the base up to 2^512 is enough,
  // and one more squaring would reach 2^1024 and overflow, so the squaring must stop after the top
  // bit.
  gives("2_pow_600_no_spare_squaring", Op::kPower, 2.0, 600.0, 0x1p+600);
  gives("2_pow_1023", Op::kPower, 2.0, 1023.0, 0x1p+1023);
  fails("2_pow_1024", Op::kPower, 2.0, 1024.0, Fault::kOverflow);
  // Every step is a power of two that a double holds, so the result is exact even in the subnormal
  // range.
  gives("2_pow_minus_1074", Op::kPower, 2.0, -1074.0, 0x1p-1074);
  fails("0_pow_minus_1", Op::kPower, 0.0, -1.0, Fault::kZeroDivide);
  // Other exponents through the logarithm.
  gives("10_pow_0_5", Op::kPower, 10.0, 0.5, 0x1.94c583ada5b53p+1, Expect::kNear);
  // 2147483648 is 2^31, one more than the largest 32-bit int. The result overflows.
  fails("10_pow_2147483648", Op::kPower, 10.0, 2147483648.0, Fault::kOverflow);
  fails("minus_8_pow_1_over_3", Op::kPower, -8.0, 1.0 / 3.0, Fault::kInvalidOp);
  // A zero base with a fraction exponent raises the zero-divide fault, as the logarithm of zero
  // does.
  fails("0_pow_0_5", Op::kPower, 0.0, 0.5, Fault::kZeroDivide);
  // A NaN exponent raises the invalid fault, unlike a NaN operand to Add, which passes quietly.
  fails("10_pow_nan", Op::kPower, 10.0, kNaN, Fault::kInvalidOp);
}

// Runs the operation, maps the exception type onto a Fault, and requires that no status flag is
// left, even after a fault or an inexact result. It then repeats two known calls to show that the
// next calculation is unaffected.
void TestNumeric::checkedArithmetic() {
  QFETCH(Op, op);
  QFETCH(double, a);
  QFETCH(double, b);
  QFETCH(Fault, fault);
  QFETCH(Expect, how);
  QFETCH(double, expected);

  std::feclearexcept(FE_ALL_EXCEPT);
  Fault got = Fault::kNone;
  // Stays 0 when Apply throws. It is compared only in rows that expect no fault.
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
  // The flags are read before any comparison runs, so they reflect the Apply call alone.
  const QByteArray flags = RaisedFlags();

  QCOMPARE(got, fault);
  QCOMPARE(flags, QByteArray("none"));
  if (fault == Fault::kNone) {
    switch (how) {
      case Expect::kExact:
        COMPARE_EXACT(result, expected);
        break;
      case Expect::kNear:
        // UlpDistance counts the steps between the two doubles, and both are printed as hexfloats
        // on a mismatch.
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
  // All five standard status flags at once.
  const int all = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;
  try {
    // The flags are raised again before each operation, so each call faces the full set of stale
    // flags.
    std::feraiseexcept(all);
    COMPARE_EXACT(korvane::Add(1.0, 2.0), 3.0);
    std::feraiseexcept(all);
    COMPARE_EXACT(korvane::Ln(1.0), 0.0);
    std::feraiseexcept(all);
    COMPARE_EXACT(korvane::Power(10.0, 22.0), 1e22);
  } catch (const Exception& e) {
    QFAIL(("raised " + e.Message()).c_str());
  }
  // Still "none" after the last call, so the checked operations also clear the stale flags they
  // find.
  QCOMPARE(RaisedFlags(), QByteArray("none"));
}

namespace {

// A processor trap on inexact, and whether any trap is on: glibc's
// feenableexcept and fegetexcept, the C runtime's _controlfp on Windows
// (where a set mask bit means no trap).
#ifdef _WIN32
void EnableInexactTrap() { _controlfp(_MCW_EM & ~_EM_INEXACT, _MCW_EM); }
// A set mask bit means no trap, so setting all mask bits turns every trap off.
void DisableTraps() { _controlfp(_MCW_EM, _MCW_EM); }
bool AnyTrapEnabled() { return (_controlfp(0, 0) & _MCW_EM) != _MCW_EM; }
#else
// feenableexcept, fedisableexcept and fegetexcept are glibc extensions, not standard C.
void EnableInexactTrap() { feenableexcept(FE_INEXACT); }
void DisableTraps() { fedisableexcept(FE_ALL_EXCEPT); }
bool AnyTrapEnabled() { return fegetexcept() != 0; }
#endif

}  // namespace

void TestNumeric::environmentIsReset() {
  // Its destructor runs on every way out of the function, including a failed QCOMPARE returning
  // early. That keeps the upward rounding and the inexact trap from reaching later tests.
  struct Restore {
    ~Restore() {
      DisableTraps();
      std::fesetround(FE_TONEAREST);
      std::feclearexcept(FE_ALL_EXCEPT);
    }
  } restore;

  // Sets up an environment that InitArithmeticEnvironment has to undo: upward rounding and a trap
  // on inexact.
  std::fesetround(FE_UPWARD);
  EnableInexactTrap();
  korvane::InitArithmeticEnvironment();
  QCOMPARE(std::fegetround(), FE_TONEAREST);
  QVERIFY(!AnyTrapEnabled());
  QCOMPARE(RaisedFlags(), QByteArray("none"));
  // 1/3 is inexact, so this call would trap if the trap were still on. Under upward rounding it
  // would also give the next double up.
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

  // Each row holds a call that must throw, a check for its exact class, the two base classes it
  // must or must not derive from, and its message.
  const auto row = [](const char* tag, const Call& raise, const ClassCheck& isClass,
                      bool isExternal, bool isMathError, const QByteArray& message) {
    QTest::newRow(tag) << raise << isClass << isExternal << isMathError << message;
  };

  // Rejected because init has reset the format, leaving "," as the thousands char.
  row("convert_error", Call([] { (void)korvane::ParseNumber("7,1"); }),
      ClassCheck(
          [](const Exception& e) { return dynamic_cast<const EConvertError*>(&e) != nullptr; }),
      false, false, QByteArray("\"7,1\" is an invalid float"));
  // Each of the three arithmetic faults derives from both EExternal and EMathError; the conversion
  // error derives from neither.
  row("zero_divide", Call([] { (void)korvane::Div(1.0, 0.0); }), ClassCheck([](const Exception& e) {
        return dynamic_cast<const korvane::EZeroDivide*>(&e) != nullptr;
      }),
      true, true, QByteArray("Floating point division by zero"));
  row("invalid_op", Call([] { (void)korvane::Ln(-1.0); }), ClassCheck([](const Exception& e) {
        return dynamic_cast<const korvane::EInvalidOp*>(&e) != nullptr;
      }),
      true, true, QByteArray("Invalid floating point operation"));
  row("overflow", Call([] { (void)korvane::Exp(1000.0); }), ClassCheck([](const Exception& e) {
        return dynamic_cast<const korvane::EOverflow*>(&e) != nullptr;
      }),
      true, true, QByteArray("Floating point overflow"));
}

// Catches through the base Exception, then checks the exact class with the row's lambda and the
// two base classes with dynamic_cast. The message must match both through Message() and through
// what().
void TestNumeric::errorClasses() {
  QFETCH(Call, raise);
  QFETCH(ClassCheck, isClass);
  QFETCH(bool, isExternal);
  QFETCH(bool, isMathError);
  QFETCH(QByteArray, message);

  try {
    raise();
    // Reached only when the call returned without throwing.
    QFAIL("nothing raised");
  } catch (const Exception& e) {
    QVERIFY(isClass(e));
    QCOMPARE(dynamic_cast<const korvane::EExternal*>(&e) != nullptr, isExternal);
    QCOMPARE(dynamic_cast<const korvane::EMathError*>(&e) != nullptr, isMathError);
    QCOMPARE(QByteArray::fromStdString(e.Message()), message);
    // Code that knows only standard exceptions sees the same message.
    QCOMPARE(QByteArray(static_cast<const std::exception&>(e).what()), message);
  }
}

// Builds a main that runs the test object without creating a QApplication.
QTEST_APPLESS_MAIN(TestNumeric)
#include "test_numeric.moc"
