// Decimal digit strings of binary floating-point values, and the decimal
// rounding rule that both number writers use. Integer arithmetic only: nothing
// here touches the floating-point status flags.
#pragma once

#include <cstdint>

namespace korvane::digits {

// value = 0.d[0] d[1] ... d[n-1] x 10^p; zero has n == 0.
struct DigitString {
  static constexpr int kCapacity = 20;
  bool negative = false;
  int n = 0;
  int p = 0;
  char d[kCapacity] = {};  // digit values 0..9, not characters
};

// The digit string of sign * mantissa * 2^exponent2, at most max_digits
// (1..17) long: the exact decimal expansion when it has at most max_digits
// significant digits, otherwise that expansion rounded to max_digits digits,
// ties to even. Rounding up ends the string at the digit that took the carry;
// rounding down keeps all max_digits digits, zeros at the end included.
DigitString FromBinary(bool negative, std::uint64_t mantissa, int exponent2, int max_digits);

// Classification of a double by its bit fields.
enum class Kind { kFinite, kInfinite, kNaN };
struct Decomposed {
  Kind kind = Kind::kFinite;
  bool negative = false;
  std::uint64_t mantissa = 0;
  int exponent2 = 0;
};
Decomposed Decompose(double value);
Decomposed Decompose(float value);

// Shortens ds to its first k digits (k >= 0) by the writers' rounding rule:
// round up when the first dropped digit is 5 or more, or when it is 4, at
// least four digits are dropped, the second-to-last digit is 8 or 9 and every
// digit between the first dropped digit and that one is 9. Rounding up with a
// carry out of the first digit, or with k == 0, leaves the single digit 1 and
// moves p up by one. Cutting with k == 0 leaves no digit.
void Shorten(DigitString& ds, int k);

}  // namespace korvane::digits
