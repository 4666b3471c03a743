// ParseNumber under arbitrary separator pairs. The first two bytes choose the
// decimal and thousands separators (as ASCII), the rest is the text.
//   - it returns a double or throws EConvertError, nothing else;
//   - no floating-point flag is left set;
//   - a rejected text is quoted whole in the message.
#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "numeric/numbertext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  korvane::RegionalTexts texts;
  texts.decimal = std::u16string(1, static_cast<char16_t>(data[0] & 0x7FU));
  texts.thousands = std::u16string(1, static_cast<char16_t>(data[1] & 0x7FU));
  korvane::LoadNumberFormat(texts);
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

  std::feclearexcept(FE_ALL_EXCEPT);
  try {
    const double value = korvane::ParseNumber(text);
    (void)value;
  } catch (const korvane::EConvertError& e) {
    const std::string expected = "\"" + std::string(text) + "\" is an invalid float";
    if (e.Message() != expected) std::abort();
  }
  if (std::fetestexcept(FE_ALL_EXCEPT) != 0) std::abort();
  return 0;
}
