// Number text: the process-wide number format taken from the user's regional
// settings, and the conversions between number text and doubles. Locale-free:
// nothing here depends on the C library's locale.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "numeric/errors.h"

namespace korvane {

// The longest number text: ParseNumber reads at most this many bytes after
// trimming, FormatFixed writes a longer text in exponent form.
inline constexpr std::size_t kMaxNumberTextLength = 255;

// ParseNumber forms an integer of this many significant digits.
inline constexpr int kParseDigits = 19;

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
// process-wide format. Never fails: a missing, empty, too long or unmapped
// text gives the default ("." and ",").
void LoadNumberFormat(const RegionalTexts& texts);
const NumberFormat& CurrentNumberFormat();

// Reads a number (UTF-8). Throws EConvertError with the message
// "\"<text>\" is an invalid float" when the text is no number.
double ParseNumber(std::string_view text);

// True when the text holds a decimal separator other than decimal_char: a
// "." while decimal_char is not ".", or a "," while it is not ",". Other
// characters do not count.
bool HasWrongDecimalSeparator(std::string_view text, char decimal_char);

// General form with up to 15 significant digits (10 for a float).
std::string FormatGeneral(double value);
std::string FormatGeneral(float value);

// Fixed form with the given count of decimals (-1 means 2; at most 18).
std::string FormatFixed(double value, int decimals);

}  // namespace korvane
