#include "numeric/numbertext.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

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

char MapSeparator(const std::optional<std::u16string>& text, char fallback) {
  // The platform query has room for three UTF-16 units; longer texts fail.
  if (!text || text->empty() || text->size() > 3) return fallback;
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

// --- Parsing -------------------------------------------------------------------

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

// M * 10^exp10 rounded once to the nearest double, ties to even.
double ScaleDecimal(std::uint64_t m, int exp10) {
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
  if (e >= precision || e <= -6) {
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

double ParseNumber(std::string_view text) {
  const char dec = g_format.DecimalChar;
  const char thou = g_format.ThousandsChar;
  // A NUL ends the text for every rule; the message still shows all of it.
  const std::string_view t = text.substr(0, text.find('\0'));

  if (thou != dec && t.find(thou) != std::string_view::npos) Reject(text);
  if (dec != '.' && t.find('.') != std::string_view::npos) Reject(text);
  // The first decimal separator stands for "." from here on.
  const std::size_t point = t.find(dec);
  auto at = [&](std::size_t i) { return i == point ? '.' : t[i]; };
  auto trimmed = [&](std::size_t i) {
    return i != point && static_cast<unsigned char>(t[i]) <= 32U;
  };

  std::size_t b = 0;
  std::size_t e = t.size();
  while (b < e && trimmed(b)) ++b;
  while (e > b && trimmed(e - 1)) --e;
  if (e - b > 255 || b == e) Reject(text);

  std::size_t i = b;
  bool negative = false;
  if (at(i) == '+' || at(i) == '-') {
    negative = at(i) == '-';
    ++i;
    if (i == e) Reject(text);
  }
  const double sign = negative ? -1.0 : 1.0;

  if (e - i == 3) {
    const char w[3] = {Lower(at(i)), Lower(at(i + 1)), Lower(at(i + 2))};
    if (w[0] == 'i' && w[1] == 'n' && w[2] == 'f') {
      return std::copysign(std::numeric_limits<double>::infinity(), sign);
    }
    if (w[0] == 'n' && w[1] == 'a' && w[2] == 'n') {
      return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
    }
  }

  std::uint64_t m = 0;
  int significant = 0;
  int exp10 = 0;
  char twentieth = 0;
  bool sticky = false;
  auto take = [&](char c, bool fraction) {
    if (fraction) --exp10;
    if (c == '0' && significant == 0) return;
    ++significant;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (significant <= 19) {
      m = m * 10U + digit;
    } else {
      ++exp10;
      if (significant == 20) {
        twentieth = static_cast<char>(digit);
      } else if (digit != 0) {
        sticky = true;
      }
    }
  };
  for (; i < e && IsDigit(at(i)); ++i) take(at(i), false);
  if (i < e && at(i) == '.') {
    for (++i; i < e && IsDigit(at(i)); ++i) take(at(i), true);
  }
  if (i < e && (at(i) == 'e' || at(i) == 'E')) {
    ++i;
    if (i == e) Reject(text);
    bool exp_negative = false;
    if (at(i) == '+' || at(i) == '-') {
      exp_negative = at(i) == '-';
      ++i;
    }
    int exponent = 0;
    for (; i < e && IsDigit(at(i)); ++i) {
      if (exponent < 100000) exponent = exponent * 10 + (at(i) - '0');
    }
    exp10 += exp_negative ? -exponent : exponent;
  }
  if (i != e) Reject(text);

  if (significant >= 20 && (twentieth > 5 || (twentieth == 5 && (sticky || (m & 1U) != 0U)))) {
    ++m;
    if (m == 10000000000000000000ULL) {
      m = 1000000000000000000ULL;
      ++exp10;
    }
  }
  if (m == 0) return std::copysign(0.0, sign);
  return std::copysign(ScaleDecimal(m, exp10), sign);
}

bool HasWrongDecimalSeparator(std::string_view text, char decimal_char) {
  if (text.find('.') != std::string_view::npos && decimal_char != '.') return true;
  return text.find(',') != std::string_view::npos && decimal_char != ',';
}

std::string FormatGeneral(double value) {
  const auto d = digits::Decompose(value);
  if (d.kind != digits::Kind::kFinite) return SpecialText(d);
  DigitString ds = digits::FromBinary(d.negative, d.mantissa, d.exponent2, 17);
  digits::Shorten(ds, 15);
  return General(ds, 15);
}

std::string FormatGeneral(float value) {
  const auto d = digits::Decompose(value);
  if (d.kind != digits::Kind::kFinite) return SpecialText(d);
  return General(digits::FromBinary(d.negative, d.mantissa, d.exponent2, 10), 10);
}

std::string FormatFixed(double value, int decimals) {
  if (decimals == -1) decimals = 2;
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;

  const auto d = digits::Decompose(value);
  if (d.kind != digits::Kind::kFinite) return SpecialText(d);
  const DigitString exact = digits::FromBinary(d.negative, d.mantissa, d.exponent2, 17);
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
  if (length > 255) {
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
