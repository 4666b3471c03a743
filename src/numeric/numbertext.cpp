#include "numeric/numbertext.h"

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "numeric/digits.h"
#include "numeric/fpbarrier.h"

namespace korvane {
namespace {

using digits::DigitString;

NumberFormat g_format;

// --- Reading the separators --------------------------------------------------

bool IsBlankLike(char16_t c) {
  return c == u' ' || c == u'\u00A0' || c == u'\u2002' || c == u'\u2003' || c == u'\u2009' ||
         c == u'\u202F';
}

// The longest separator text that is read.
constexpr std::size_t kMaxSeparatorUnits = 3;

// The separator byte for one of the texts that QLocale gives (decimalPoint(),
// groupSeparator()). A text of more than 3 UTF-16 units is treated like a
// failed read and gives the fallback, as an empty or missing one does. Of a
// text of 2 or 3 units the first unit that is not blank-like counts, or the
// last one when all are blank-like. That unit gives itself when it is ASCII,
// its mapped byte below, or otherwise the fallback.
char MapSeparator(const std::optional<std::u16string>& text, char fallback) {
  if (!text || text->empty() || text->size() > kMaxSeparatorUnits) return fallback;
  char16_t c = (*text)[0];
  if (text->size() > 1) {
    c = text->back();
    for (char16_t u : *text) {
      if (!IsBlankLike(u)) {
        c = u;
        break;
      }
    }
  }
  if (c <= 0x7F) return static_cast<char>(c);
  switch (c) {
    case u'\u00A0':
    case u'\u2002':
    case u'\u2003':
    case u'\u2009':
    case u'\u202F':
      return ' ';
    case u'\u00B7':
      return '.';
    case u'\u02D9':
    case u'\u066C':
    case u'\u2396':
      return '\'';
    case u'\u066B':
      return ',';
    case u'\u2014':
      return '-';
    default:
      return fallback;
  }
}

// --- Reading a number ----------------------------------------------------------
//
// ParseNumber runs four steps: the separator rules and the trimming of the
// ends (TrimmedText); the scan of sign, word, digits and exponent
// (ScanNumber); the significant digits as a 19-digit integer rounded by the
// 20th (SignificantDigits, fed by the scan); and the scaling of that integer
// by its power of ten to a double (ScaleDecimal).

[[noreturn]] void Reject(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 22);
  message += '"';
  message += text;
  message += "\" is an invalid float";
  throw EConvertError(std::move(message));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text as the scan sees it: cut at its first NUL, with the first decimal
// separator standing for "." and the ends [begin, end) trimmed.
struct NumberChars {
  std::string_view t;
  std::size_t point = std::string_view::npos;  // the first decimal separator
  std::size_t begin = 0;
  std::size_t end = 0;

  char operator[](std::size_t i) const { return i == point ? '.' : t[i]; }
  // Control characters and blanks are trimmed; the decimal separator never is.
  bool Trimmable(std::size_t i) const {
    return i != point && static_cast<unsigned char>(t[i]) <= 32U;
  }
};

// Nullopt when the text holds the thousands separator (unless it is
// also the decimal one) or a "." that is not the decimal separator, or when
// nothing or more than kMaxNumberTextLength bytes are left after trimming.
std::optional<NumberChars> TrimmedText(std::string_view text, const NumberFormat& format) {
  NumberChars c;
  c.t = text.substr(0, text.find('\0'));  // a NUL ends the text for every rule
  const char dec = format.DecimalChar;
  const char thou = format.ThousandsChar;
  if (thou != dec && c.t.find(thou) != std::string_view::npos) return std::nullopt;
  if (dec != '.' && c.t.find('.') != std::string_view::npos) return std::nullopt;
  c.point = c.t.find(dec);
  c.end = c.t.size();
  while (c.begin < c.end && c.Trimmable(c.begin)) ++c.begin;
  while (c.end > c.begin && c.Trimmable(c.end - 1)) --c.end;
  if (c.begin == c.end || c.end - c.begin > static_cast<std::size_t>(kMaxNumberTextLength)) {
    return std::nullopt;
  }
  return c;
}

// The decimal value m * 10^exp10.
struct Decimal {
  std::uint64_t m = 0;
  int exp10 = 0;
};

constexpr std::uint64_t Pow10(int k) {
  std::uint64_t p = 1;
  for (; k > 0; --k) p *= 10U;
  return p;
}

// The significant digits as the reading rule uses them: the first
// kParseDigits (19) form an integer, the next one rounds it half to even, a
// nonzero digit after that one counts as above the half, and every digit
// past the 19th raises the power of ten by one.
class SignificantDigits {
 public:
  // The next digit of the text (0..9), leading zeros included.
  void Add(int digit) {
    if (digit == 0 && count_ == 0) return;  // a leading zero
    ++count_;
    if (count_ <= kParseDigits) {
      m_ = m_ * 10U + static_cast<std::uint64_t>(digit);
      return;
    }
    if (count_ == kParseDigits + 1) {
      rounding_ = digit;
    } else if (digit != 0) {
      sticky_ = true;
    }
  }

  // The rounded integer times 10^exp10.
  Decimal Rounded(int exp10) const {
    Decimal r{m_, exp10 + std::max(0, count_ - kParseDigits)};
    if (rounding_ > 5 || (rounding_ == 5 && (sticky_ || (m_ & 1U) != 0U))) {
      ++r.m;
      if (r.m == Pow10(kParseDigits)) {  // 999...9 rounded up: one digit more
        r.m = Pow10(kParseDigits - 1);
        ++r.exp10;
      }
    }
    return r;
  }

 private:
  std::uint64_t m_ = 0;
  int count_ = 0;        // significant digits so far
  int rounding_ = 0;     // the 20th digit
  bool sticky_ = false;  // a nonzero digit after the 20th
};

enum class Word { kNone, kInf, kNan };

struct Scanned {
  bool negative = false;
  Word word = Word::kNone;
  SignificantDigits digits;
  int exp10 = 0;  // the exponent, less one for each digit after the point
};

// "inf" or "nan" in any case at c[i..i+2].
Word WordAt(const NumberChars& c, std::size_t i) {
  const char w[3] = {Lower(c[i]), Lower(c[i + 1]), Lower(c[i + 2])};
  if (w[0] == 'i' && w[1] == 'n' && w[2] == 'f') return Word::kInf;
  if (w[0] == 'n' && w[1] == 'a' && w[2] == 'n') return Word::kNan;
  return Word::kNone;
}

// An optional sign, then either a word (the whole rest is "inf" or "nan") or
// digits, optionally a point and digits, optionally "e" or "E", a sign and
// digits. Any part may lack its digits, but a sign or an "e" must not end the
// text. Nullopt when the text does not have this form.
std::optional<Scanned> ScanNumber(const NumberChars& c) {
  Scanned s;
  std::size_t i = c.begin;
  const std::size_t e = c.end;
  if (c[i] == '+' || c[i] == '-') {
    s.negative = c[i] == '-';
    if (++i == e) return std::nullopt;
  }
  if (e - i == 3) {
    s.word = WordAt(c, i);
    if (s.word != Word::kNone) return s;
  }

  for (; i < e && IsDigit(c[i]); ++i) s.digits.Add(c[i] - '0');
  if (i < e && c[i] == '.') {
    for (++i; i < e && IsDigit(c[i]); ++i) {
      s.digits.Add(c[i] - '0');
      --s.exp10;
    }
  }
  if (i < e && (c[i] == 'e' || c[i] == 'E')) {
    if (++i == e) return std::nullopt;
    bool exp_negative = false;
    if (c[i] == '+' || c[i] == '-') {
      exp_negative = c[i] == '-';
      ++i;
    }
    // Past the cap the exponent stops growing: the value is far out of range.
    constexpr int kExponentCap = 100000;
    int exponent = 0;
    for (; i < e && IsDigit(c[i]); ++i) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (c[i] - '0');
    }
    s.exp10 += exp_negative ? -exponent : exponent;
  }
  if (i != e) return std::nullopt;
  return s;
}

// Keeps the floating-point status flags as they were: the conversion below
// may raise inexact, which must not leak into the caller's environment. On
// x86-64 double arithmetic is SSE only, so MXCSR holds every flag it can set.
class PreservedFlags {
 public:
#if defined(__x86_64__) && defined(__SSE2__)
  PreservedFlags() { asm volatile("stmxcsr %0" : "=m"(csr_)); }
  ~PreservedFlags() { asm volatile("ldmxcsr %0" ::"m"(csr_)); }

 private:
  unsigned csr_ = 0;
#else
  PreservedFlags() { std::fegetexceptflag(&saved_, FE_ALL_EXCEPT); }
  ~PreservedFlags() { std::fesetexceptflag(&saved_, FE_ALL_EXCEPT); }

 private:
  std::fexcept_t saved_{};
#endif
 public:
  PreservedFlags(const PreservedFlags&) = delete;
  PreservedFlags& operator=(const PreservedFlags&) = delete;
};

// Powers of ten that are exact doubles.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// m * 10^exp10 rounded once to the nearest double, ties to even.
double ScaleDecimal(Decimal decimal) {
  const std::uint64_t m = decimal.m;
  const int exp10 = decimal.exp10;
  int digits = 0;
  for (std::uint64_t v = m; v != 0; v /= 10) ++digits;
  const int magnitude = exp10 + digits;  // value lies in [10^(magnitude-1), 10^magnitude)
  if (magnitude > 310) return std::numeric_limits<double>::infinity();
  if (magnitude < -324) return 0.0;

  const PreservedFlags keep;
  if (m <= (std::uint64_t{1} << 53U) && exp10 >= -22 && exp10 <= 22) {
    // Both operands are exact, so one IEEE operation rounds correctly. The
    // barriers keep the operation between the flag save and restore.
    double value = static_cast<double>(m);
    double scale = kExactPowers[exp10 < 0 ? -exp10 : exp10];
    fp::Launder(value);
    fp::Launder(scale);
    const double result = exp10 < 0 ? value / scale : value * scale;
    fp::Use(result);
    return result;
  }

  char buf[48];
  const auto mantissa_end = std::to_chars(buf, buf + 24, m).ptr;  // at most 20 digits
  *mantissa_end = 'e';
  const auto end2 = std::to_chars(mantissa_end + 1, buf + sizeof buf, exp10).ptr;
  double value = 0.0;
  const auto result = std::from_chars(buf, end2, value, std::chars_format::scientific);
  if (result.ec == std::errc::result_out_of_range) {
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return value;
}

// --- Writing ---------------------------------------------------------------------

std::string SpecialText(const digits::Decomposed& d) {
  if (d.kind == digits::Kind::kNaN) return "Nan";
  return d.negative ? "-Inf" : "+Inf";
}

void AppendExponentDigits(std::string& out, int e, int min_width) {
  char buf[12];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, e);
  (void)ec;
  for (auto len = static_cast<int>(end - buf); len < min_width; ++len) out += '0';
  out.append(buf, end);
}

// The character of digit i of the string; positions the string does not
// reach, on either side, are zeros.
char DigitAt(const DigitString& ds, int i) {
  return (i >= 0 && i < ds.n) ? static_cast<char>('0' + ds.d[i]) : '0';
}

// Digits from..to-1 of the string, zero-padded where it does not reach.
void AppendDigits(std::string& out, const DigitString& ds, int from, int to) {
  for (int i = from; i < to; ++i) out += DigitAt(ds, i);
}

std::string General(DigitString ds, int precision) {
  if (ds.n == 0) return "0";
  while (ds.n > 0 && ds.d[ds.n - 1] == 0) --ds.n;
  const char dec = g_format.DecimalChar;
  const int e = ds.p - 1;
  std::string out;
  out.reserve(32);
  if (ds.negative) out += '-';
  if (e >= precision || e <= kGeneralSmallExponent) {
    out += DigitAt(ds, 0);
    if (ds.n > 1) {
      out += dec;
      AppendDigits(out, ds, 1, ds.n);
    }
    out += 'E';
    if (e < 0) out += '-';
    AppendExponentDigits(out, e < 0 ? -e : e, 1);
    return out;
  }
  if (e < 0) {
    out += '0';
    out += dec;
    AppendDigits(out, ds, e + 1, ds.n);  // the -e-1 zeros after the point, then the digits
    return out;
  }
  AppendDigits(out, ds, 0, e + 1);
  if (ds.n > e + 1) {
    out += dec;
    AppendDigits(out, ds, e + 1, ds.n);
  }
  return out;
}

// A "-" followed only by zeros, separators, "+" and "E" is dropped.
void DropSignOfZero(std::string& text) {
  if (text.empty() || text[0] != '-') return;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '0' && c != g_format.DecimalChar && c != g_format.ThousandsChar && c != '+' &&
        c != 'E') {
      return;
    }
  }
  text.erase(0, 1);
}

}  // namespace

void LoadNumberFormat(const RegionalTexts& texts) {
  g_format.ThousandsChar = MapSeparator(texts.thousands, ',');
  g_format.DecimalChar = MapSeparator(texts.decimal, '.');
}

const NumberFormat& CurrentNumberFormat() { return g_format; }

std::optional<double> ReadNumber(std::string_view text) {
  const std::optional<NumberChars> chars = TrimmedText(text, g_format);
  if (!chars) return std::nullopt;
  const std::optional<Scanned> scanned = ScanNumber(*chars);
  if (!scanned) return std::nullopt;

  const double sign = scanned->negative ? -1.0 : 1.0;
  switch (scanned->word) {
    case Word::kInf:
      return std::copysign(std::numeric_limits<double>::infinity(), sign);
    case Word::kNan:
      return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
    case Word::kNone:
      break;
  }
  const Decimal value = scanned->digits.Rounded(scanned->exp10);
  if (value.m == 0) return std::copysign(0.0, sign);
  return std::copysign(ScaleDecimal(value), sign);
}

double ParseNumber(std::string_view text) {
  const std::optional<double> value = ReadNumber(text);
  if (!value) Reject(text);
  return *value;
}

bool HasWrongDecimalSeparator(std::string_view text, char decimal_char) {
  if (text.find('.') != std::string_view::npos && decimal_char != '.') return true;
  return text.find(',') != std::string_view::npos && decimal_char != ',';
}

std::string FormatGeneral(double value) {
  const auto d = digits::Decompose(value);
  if (d.kind != digits::Kind::kFinite) return SpecialText(d);
  DigitString ds = digits::FromBinary(d.negative, d.mantissa, d.exponent2, kDoubleStringDigits);
  digits::Shorten(ds, kGeneralDigits);
  return General(ds, kGeneralDigits);
}

std::string FormatGeneral(float value) {
  const auto d = digits::Decompose(value);
  if (d.kind != digits::Kind::kFinite) return SpecialText(d);
  return General(digits::FromBinary(d.negative, d.mantissa, d.exponent2, kFloatStringDigits),
                 kFloatStringDigits);
}

std::string FormatFixed(double value, int decimals) {
  if (decimals == -1) decimals = kDefaultFixedDecimals;
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxFixedDecimals) decimals = kMaxFixedDecimals;

  const auto d = digits::Decompose(value);
  if (d.kind != digits::Kind::kFinite) return SpecialText(d);
  const DigitString exact =
      digits::FromBinary(d.negative, d.mantissa, d.exponent2, kDoubleStringDigits);
  DigitString ds = exact;
  const int k = ds.p + decimals;
  if (k < 0) {
    ds.n = 0;
  } else {
    digits::Shorten(ds, k);
  }

  const char dec = g_format.DecimalChar;
  const int int_len = (ds.n == 0 || ds.p <= 0) ? 1 : ds.p;
  const int length = (d.negative ? 1 : 0) + int_len + (decimals > 0 ? 1 + decimals : 0);

  std::string out;
  if (length > kMaxNumberTextLength) {
    DigitString two = exact;
    digits::Shorten(two, 2);
    out.reserve(12);
    if (d.negative) out += '-';
    out += DigitAt(two, 0);
    out += dec;
    out += DigitAt(two, 1);
    out += 'E';
    const int e = two.p - 1;
    out += e < 0 ? '-' : '+';
    AppendExponentDigits(out, e < 0 ? -e : e, 3);
  } else {
    out.reserve(static_cast<std::size_t>(length));
    if (d.negative) out += '-';
    if (ds.n == 0 || ds.p <= 0) {
      out += '0';
    } else {
      AppendDigits(out, ds, 0, ds.p);
    }
    if (decimals > 0) {
      out += dec;
      AppendDigits(out, ds, ds.p, ds.p + decimals);
    }
  }
  DropSignOfZero(out);
  return out;
}

}  // namespace korvane
