#include "numeric/digits.h"

#include <bit>
#include <cstring>

namespace korvane::digits {
namespace {

// Unsigned big integer in base 10^9, least significant limb first. Large
// enough for 2^53 * 5^1074 (767 digits) and for 2^53 * 2^971 (309 digits).
class BigDecimal {
 public:
  static constexpr std::uint32_t kBase = 1000000000U;

  explicit BigDecimal(std::uint64_t v) {
    do {
      limb_[size_++] = static_cast<std::uint32_t>(v % kBase);
      v /= kBase;
    } while (v != 0);
  }

  void MulSmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t t = std::uint64_t{limb_[i]} * factor + carry;
      limb_[i] = static_cast<std::uint32_t>(t % kBase);
      carry = t / kBase;
    }
    while (carry != 0) {
      limb_[size_++] = static_cast<std::uint32_t>(carry % kBase);
      carry /= kBase;
    }
  }

  void MulPow5(int k) {
    constexpr std::uint32_t kPow5_13 = 1220703125U;  // 5^13
    for (; k >= 13; k -= 13) MulSmall(kPow5_13);
    std::uint32_t f = 1;
    for (; k > 0; --k) f *= 5U;
    if (f != 1) MulSmall(f);
  }

  void MulPow2(int k) {
    for (; k >= 31; k -= 31) MulSmall(std::uint32_t{1} << 31U);
    if (k > 0) MulSmall(std::uint32_t{1} << static_cast<unsigned>(k));
  }

  // Writes the decimal digits (values 0..9), most significant first, without
  // leading zeros; returns their count.
  int ToDigits(char* out) const {
    int len = 0;
    char tmp[9];
    std::uint32_t top = limb_[size_ - 1];
    int t = 0;
    do {
      tmp[t++] = static_cast<char>(top % 10U);
      top /= 10U;
    } while (top != 0);
    while (t > 0) out[len++] = tmp[--t];
    for (int i = size_ - 2; i >= 0; --i) {
      std::uint32_t v = limb_[i];
      for (int j = 8; j >= 0; --j) {
        out[len + j] = static_cast<char>(v % 10U);
        v /= 10U;
      }
      len += 9;
    }
    return len;
  }

  static constexpr int kMaxDigits = 9 * 90;

 private:
  std::uint32_t limb_[90] = {};
  int size_ = 0;
};

__extension__ typedef unsigned __int128 UInt128;

// The fraction digit loop multiplies a fraction below 2^k by ten in 128 bits.
constexpr int kMaxFractionBits = 124;

int IntegerDigits(std::uint64_t v, char* out) {
  char tmp[20];
  int t = 0;
  while (v != 0) {
    tmp[t++] = static_cast<char>(v % 10U);
    v /= 10U;
  }
  int len = 0;
  while (t > 0) out[len++] = tmp[--t];
  return len;
}

}  // namespace

namespace {

// The bit fields of an IEEE binary format with Bits bits in all and
// FractionBits stored fraction bits.
template <typename Word, int Bits, int FractionBits>
Decomposed DecomposeBits(Word bits) {
  constexpr int kExponentBits = Bits - 1 - FractionBits;
  constexpr int kMaxBiased = (1 << kExponentBits) - 1;
  constexpr int kBias = kMaxBiased / 2 + FractionBits;  // value = mantissa * 2^(biased - kBias)
  Decomposed r;
  r.negative = ((bits >> static_cast<unsigned>(Bits - 1)) & 1U) != 0U;
  const auto biased =
      static_cast<int>((bits >> static_cast<unsigned>(FractionBits)) & Word{kMaxBiased});
  const std::uint64_t fraction = bits & ((Word{1} << static_cast<unsigned>(FractionBits)) - 1U);
  if (biased == kMaxBiased) {
    r.kind = fraction == 0 ? Kind::kInfinite : Kind::kNaN;
    return r;
  }
  if (biased == 0) {  // subnormal
    r.mantissa = fraction;
    r.exponent2 = 1 - kBias;
  } else {
    r.mantissa = fraction | (std::uint64_t{1} << static_cast<unsigned>(FractionBits));
    r.exponent2 = biased - kBias;
  }
  return r;
}

// Keeps the first k digits of ds (0 <= k <= ds.n) and adds one unit in the
// place of the last of them, or in the place just before the first digit
// when k == 0. The string ends at the digit that took the carry: digits 1299
// kept to 2 give 13, digits 9950 kept to 3 give 1 with p one higher.
void RoundUp(DigitString& ds, int k) {
  int i = k - 1;
  while (i >= 0 && ds.d[i] == 9) --i;
  if (i < 0) {
    ds.d[0] = 1;
    ds.n = 1;
    ds.p += 1;
  } else {
    ds.d[i] = static_cast<char>(ds.d[i] + 1);
    ds.n = i + 1;
  }
}

}  // namespace

Decomposed Decompose(double value) {
  return DecomposeBits<std::uint64_t, 64, 52>(std::bit_cast<std::uint64_t>(value));
}

Decomposed Decompose(float value) {
  return DecomposeBits<std::uint32_t, 32, 23>(std::bit_cast<std::uint32_t>(value));
}

DigitString FromBinary(bool negative, std::uint64_t mantissa, int exponent2, int max_digits) {
  DigitString ds;
  ds.negative = negative;
  if (mantissa == 0) return ds;

  // Odd mantissa: fewer limbs, and no trailing zeros from the 5^k side.
  const int tz = std::countr_zero(mantissa);
  mantissa >>= static_cast<unsigned>(tz);
  exponent2 += tz;

  // all[0..len) are the leading significant digits; tail_nonzero tells
  // whether any digit after them is not zero.
  char all[BigDecimal::kMaxDigits];
  int len = 0;
  bool tail_nonzero = false;
  if (exponent2 >= 0 && exponent2 < 64 &&
      (mantissa >> static_cast<unsigned>(63 - exponent2)) == 0 &&
      (mantissa << static_cast<unsigned>(exponent2)) < 10000000000000000000ULL) {
    // An integer below 10^19.
    len = IntegerDigits(mantissa << static_cast<unsigned>(exponent2), all);
    ds.p = len;
  } else if (exponent2 < 0 && exponent2 >= -kMaxFractionBits) {
    // mantissa / 2^k: the integer part, then the fraction digit by digit
    // (each step multiplies the fraction by ten; the digit is what passes
    // 2^k). Only as many digits as the rounding needs are made.
    const auto k = static_cast<unsigned>(-exponent2);
    const std::uint64_t integer = k >= 64 ? 0 : mantissa >> k;
    UInt128 fraction = UInt128{mantissa} & ((UInt128{1} << k) - 1U);
    const UInt128 mask = (UInt128{1} << k) - 1U;
    len = integer != 0 ? IntegerDigits(integer, all) : 0;
    ds.p = len;
    while (fraction != 0 && len <= max_digits) {
      fraction *= 10U;
      const auto digit = static_cast<char>(fraction >> k);
      fraction &= mask;
      if (len == 0 && digit == 0) {
        --ds.p;  // a leading zero of the fraction
        continue;
      }
      all[len++] = digit;
    }
    tail_nonzero = fraction != 0;
  } else {
    BigDecimal big(mantissa);
    if (exponent2 >= 0) {
      big.MulPow2(exponent2);
      len = big.ToDigits(all);
      ds.p = len;
    } else {
      big.MulPow5(-exponent2);
      len = big.ToDigits(all);
      ds.p = len + exponent2;
    }
  }
  while (len > 0 && all[len - 1] == 0 && !tail_nonzero) --len;

  if (len <= max_digits && !tail_nonzero) {
    std::memcpy(ds.d, all, static_cast<std::size_t>(len));
    ds.n = len;
    return ds;
  }

  // Round to max_digits, ties to even.
  std::memcpy(ds.d, all, static_cast<std::size_t>(max_digits));
  ds.n = max_digits;
  const char first = all[max_digits];
  bool sticky = tail_nonzero;
  for (int i = max_digits + 1; i < len && !sticky; ++i) sticky = all[i] != 0;
  const bool up = first > 5 || (first == 5 && (sticky || (ds.d[max_digits - 1] & 1) != 0));
  if (up) RoundUp(ds, max_digits);
  return ds;
}

void Shorten(DigitString& ds, int k) {
  if (k >= ds.n) return;
  if (k < 0) k = 0;
  const int n = ds.n;
  const char first = ds.d[k];  // d(k+1)
  bool up = first >= 5;
  if (!up && first == 4 && k <= n - 4 && ds.d[n - 2] >= 8) {
    up = true;
    for (int i = k + 1; i <= n - 3; ++i) {  // d(k+2) .. d(n-2)
      if (ds.d[i] != 9) {
        up = false;
        break;
      }
    }
  }
  if (up) {
    RoundUp(ds, k);
  } else {
    ds.n = k;
  }
}

}  // namespace korvane::digits
