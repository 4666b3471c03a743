// Number text: the process-wide number format taken from the user's regional
// settings, and the conversions between number text and doubles. Locale-free:
// nothing here depends on the C library's locale. Every function leaves the
// floating-point status flags as it found them.
//
// Both writers start from the digit string of a value: its exact decimal
// expansion rounded to kDoubleStringDigits (17) significant digits, ties to
// even (kFloatStringDigits, 10, for a float). The string is then shortened
// by the writers' rule: round up when the first dropped digit is 5 or more,
// or when it is a 4, at least four digits are dropped, the second-to-last
// digit of the string is 8 or 9 and every digit between that 4 and it is 9.
//
//   2.675 is 2.67499999999999982236431605997495353221893310546875:
//   its string 26749999999999998 has a 4 and then nines, so 2 decimals
//   give "2.68" (3 decimals give "2.675").
//   0.125 is exact: a tie of the decimals rounds half up, "0.13".
//   1125899906842624.25 is exact, 18 digits ending in 5: its 17-digit string
//   rounds half to even, 11258999068426242, so 2 decimals give
//   "1125899906842624.20".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "numeric/errors.h"

namespace korvane {

// The longest number text: ParseNumber reads at most this many bytes after
// trimming; FormatFixed writes exponent form where the positional text would
// be longer.
inline constexpr int kMaxNumberTextLength = 255;

// ParseNumber forms an integer of this many significant digits; the next
// digit rounds it.
inline constexpr int kParseDigits = 19;

// The length of a digit string (see above).
inline constexpr int kDoubleStringDigits = 17;
inline constexpr int kFloatStringDigits = 10;

// FormatGeneral writes this many significant digits at most (a float: all of
// its kFloatStringDigits), and exponent form when the decimal exponent is at
// least that count or at most kGeneralSmallExponent.
inline constexpr int kGeneralDigits = 15;
inline constexpr int kGeneralSmallExponent = -6;

// FormatFixed writes at most this many decimals; -1 stands for the default.
inline constexpr int kMaxFixedDecimals = 18;
inline constexpr int kDefaultFixedDecimals = 2;

struct NumberFormat {
  char DecimalChar = '.';
  char ThousandsChar = ',';
};

// The platform's separator texts, UTF-16; nullopt: the query failed.
struct RegionalTexts {
  std::optional<std::u16string> decimal;
  std::optional<std::u16string> thousands;
};

// Maps the platform's texts to separator bytes and makes them the
// process-wide format. Never fails: a missing, empty or unmapped text, or
// one longer than 3 UTF-16 units, gives the default ("." and ",").
//   One unit is taken as it is when it is ASCII: u"," gives ','.
//   Blank-like units (U+0020, U+00A0, U+2002, U+2003, U+2009, U+202F) give
//   ' ', U+00B7 '.', U+02D9 U+066C U+2396 '\'', U+066B ',', U+2014 '-'.
//   Of 2 or 3 units the first that is not blank-like counts, or the last
//   when all are: u"\u00A0," gives ',', u" \u00A0" gives ' '.
void LoadNumberFormat(const RegionalTexts& texts);
const NumberFormat& CurrentNumberFormat();

// Reads a number (UTF-8) in the current format. Throws EConvertError with
// the message "\"<text>\" is an invalid float", the whole text between the
// quotes, when the text is no number.
//   A NUL ends the text. Control characters and blanks (bytes up to 32) at
//   either end are trimmed; at most kMaxNumberTextLength bytes may be left.
//   The thousands separator is refused anywhere (unless it is the decimal
//   one too), and so is "." when it is not the decimal separator.
//   Form: a sign, then "Inf" or "Nan" in any case, or digits with the
//   decimal separator and an exponent ("e"/"E", a sign, digits), each part
//   optional: "7.1", " -7.1 ", ".5", "5.", "1e-3", "-INF", "nan" are numbers;
//   "." is 0, "-e5" is -0, "1e+" is 1. "1,000", "1e", "+ 7", "Infinity" and
//   "" are not. With "," as the decimal separator "7,1" is 7.1 and "7.1" is
//   no number.
//   Out of range is no error: "1e400" is +Inf, "1e-400" is 0.
//   Reading rule: the first kParseDigits (19) significant digits form an
//   integer, the 20th rounds it half to even (a nonzero digit after it counts
//   as above the half), and only that integer times its power of ten is
//   rounded to the nearest double. "9007199254740994.9995" is read as
//   9007199254740995, the midpoint of 2^53 + 2 and 2^53 + 4, and gives the
//   even 2^53 + 4, although the text lies nearer to 2^53 + 2.
double ParseNumber(std::string_view text);

// The number that ParseNumber reads from text, or nothing where it would
// throw: for code that only wants to know whether a text holds a number.
std::optional<double> ReadNumber(std::string_view text);

// True when the text holds a decimal separator other than decimal_char: a
// "." while decimal_char is not ".", or a "," while it is not ",". Other
// characters do not count.
bool HasWrongDecimalSeparator(std::string_view text, char decimal_char);

// General form: the digit string shortened to kGeneralDigits (15) by the
// writers' rule, trailing zeros dropped, the current decimal separator, no
// thousands separator. Positional for a decimal exponent from -5 to 14,
// otherwise exponent form without "+" or leading zeros.
//   7.1 gives "7.1", 1.0 / 3 "0.333333333333333", -0.0 "0", 1e14
//   "100000000000000", 1e15 "1E15", 999999999999999.9 "1E15",
//   1234567890123456 "1.23456789012346E15", 0.00001 "0.00001", 0.000001
//   "1E-6". Infinities give "+Inf" and "-Inf", any NaN "Nan".
std::string FormatGeneral(double value);
// The float's kFloatStringDigits (10) digit string as it is, positional for
// a decimal exponent from -5 to 9: 0.1f gives "0.1000000015", 1e10f "1E10",
// 1e-5f "9.999999747E-6", 65536.015625f (a tie of the string) "65536.01562".
std::string FormatGeneral(float value);

// Fixed form with the given count of decimals (-1 means
// kDefaultFixedDecimals, other negative counts 0, at most
// kMaxFixedDecimals), rounded by the writers' rule; places past the digit
// string are zeros. A "-" in front of a text of zeros only is dropped.
//   39.2966 with 3 decimals gives "39.297", 9.9999 "10.000", 2.675 with 2
//   "2.68", 2.5 with 0 "3", 0.1 with 18 "0.100000000000000010", 2^63 with 0
//   "9223372036854775800", -0.0004 with 3 "0.000", -0.0005 with 3 "-0.001".
//   Longer than kMaxNumberTextLength: the digit string shortened to 2 digits
//   in exponent form with a sign and at least 3 exponent digits, whatever
//   the decimals: 1e300 with 3 decimals gives "1.0E+300", 9.96e299 with 1
//   "1.0E+300".
//   Infinities give "+Inf" and "-Inf", any NaN "Nan".
std::string FormatFixed(double value, int decimals);

}  // namespace korvane
