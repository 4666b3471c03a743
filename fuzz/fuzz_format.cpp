// FormatFixed and FormatGeneral on arbitrary doubles, floats and decimal
// counts. Input: 8 bytes of a double, 4 bytes of a float, 1 byte of the
// decimal count, 1 byte choosing the decimal separator.
//   - no floating-point flag is left set;
//   - the texts use only digits, the separator, "-", "+", "E", "Inf", "Nan";
//   - FormatFixed stays within 255 characters;
//   - a double written by FormatGeneral reads back within the rounding of 15
//     significant digits, a float within that of 10.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "numeric/numbertext.h"

namespace {

void CheckAlphabet(const std::string& s, char dec) {
  if (s == "Nan" || s == "+Inf" || s == "-Inf") return;
  for (char c : s) {
    const bool ok = (c >= '0' && c <= '9') || c == dec || c == '-' || c == '+' || c == 'E';
    if (!ok) std::abort();
  }
}

void CheckRoundTrip(double original, const std::string& text, double relative) {
  if (!std::isfinite(original)) return;
  const double back = korvane::ParseNumber(text);
  // Rounded up to 15 digits, the largest doubles read back beyond the range.
  if (std::isinf(back) && std::fabs(original) > 1.7976931348623e308) return;
  const double tolerance =
      std::fmax(std::fabs(original) * relative, std::numeric_limits<double>::denorm_min());
  if (!(std::fabs(back - original) <= tolerance)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 14) return 0;
  double d = 0.0;
  float f = 0.0F;
  std::memcpy(&d, data, sizeof d);
  std::memcpy(&f, data + 8, sizeof f);
  const int decimals = static_cast<int>(data[12] % 24U) - 2;  // -2 .. 21
  const char dec = (data[13] & 1U) != 0U ? ',' : '.';
  korvane::RegionalTexts texts;
  texts.decimal = std::u16string(1, static_cast<char16_t>(dec));
  texts.thousands = std::u16string(1, dec == ',' ? u'.' : u',');
  korvane::LoadNumberFormat(texts);

  std::feclearexcept(FE_ALL_EXCEPT);
  const std::string fixed = korvane::FormatFixed(d, decimals);
  const std::string general = korvane::FormatGeneral(d);
  const std::string general_float = korvane::FormatGeneral(f);
  if (std::fetestexcept(FE_ALL_EXCEPT) != 0) std::abort();

  CheckAlphabet(fixed, dec);
  CheckAlphabet(general, dec);
  CheckAlphabet(general_float, dec);
  if (fixed.size() > 255) std::abort();

  // 15 significant digits, rounded by the writers' rule: within 1e-14.
  CheckRoundTrip(d, general, 1e-14);
  if (std::isfinite(f)) CheckRoundTrip(static_cast<double>(f), general_float, 1e-9);
  return 0;
}
