// Floating-point helpers shared by the tests: the names of the raised status
// flags, and the exact comparison of doubles with hexfloat text on a mismatch.
// The texts are made with std::to_chars, so a test program whose QApplication
// has set the user's locale prints them the same way.
#pragma once

#include <QByteArray>
#include <QTest>

#include <bit>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace korvane::testing {

// The flags that make a checked operation throw. Qt's own code raises
// inexact (QLineEdit::setText does), so a window test can only look at these.
inline constexpr int kTrappedFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// "invalid divbyzero overflow underflow inexact", in that order, for the
// flags set in the bit set; "none" when none is set.
inline QByteArray FlagNames(int flags) {
  QByteArray names;
  if (flags & FE_INVALID) names += " invalid";
  if (flags & FE_DIVBYZERO) names += " divbyzero";
  if (flags & FE_OVERFLOW) names += " overflow";
  if (flags & FE_UNDERFLOW) names += " underflow";
  if (flags & FE_INEXACT) names += " inexact";
  return names.isEmpty() ? QByteArray("none") : names.trimmed();
}

// The names of the flags in mask that are raised now.
inline QByteArray RaisedFlags(int mask = FE_ALL_EXCEPT) {
  return FlagNames(std::fetestexcept(mask));
}

// The hexfloat text of v as printf's %a writes it ("0x1.8p+0", "-0x0p+0",
// "inf", "-nan").
inline QByteArray Hex(double v) {
  char buf[40];
  char* p = buf;
  const bool finite = std::isfinite(v);
  if (std::signbit(v)) *p++ = '-';
  if (finite) {
    *p++ = '0';
    *p++ = 'x';
  }
  const auto result = std::to_chars(p, buf + sizeof buf, std::fabs(v), std::chars_format::hex);
  return QByteArray(buf, static_cast<qsizetype>(result.ptr - buf));
}

// The same value bit for bit (so 0.0 and -0.0 differ); any NaN matches any
// NaN, since no rule gives a NaN's sign or payload.
inline bool SameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// "actual <hex> (<17 digits>), expected <hex> (<17 digits>)".
inline QByteArray Mismatch(double actual, double expected) {
  auto text = [](double v) {
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    return Hex(v) + " (" + QByteArray(buf, static_cast<qsizetype>(result.ptr - buf)) + ")";
  };
  return "actual " + text(actual) + ", expected " + text(expected);
}

}  // namespace korvane::testing

// Fails the test function unless the two doubles are the same (SameDouble).
#define COMPARE_EXACT(actual, expected)                                     \
  do {                                                                      \
    const double actual_ = (actual);                                        \
    const double expected_ = (expected);                                    \
    QVERIFY2(::korvane::testing::SameDouble(actual_, expected_),            \
             ::korvane::testing::Mismatch(actual_, expected_).constData()); \
  } while (false)
