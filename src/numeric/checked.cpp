#include "numeric/checked.h"

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "numeric/errors.h"
#include "numeric/fpbarrier.h"

namespace korvane {
namespace {

constexpr int kTrapped = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

using fp::Launder;
using fp::Use;

[[noreturn]] void Raise(int flags) {
  InitArithmeticEnvironment();
  if (flags & FE_INVALID) throw EInvalidOp();
  if (flags & FE_DIVBYZERO) throw EZeroDivide();
  throw EOverflow();
}

inline double Check(double r) {
  Use(r);
  const int raised = std::fetestexcept(kTrapped);
  std::feclearexcept(FE_ALL_EXCEPT);
  if (raised != 0) Raise(raised);
  return r;
}

inline void Begin() { std::feclearexcept(FE_ALL_EXCEPT); }

// Not every C library raises the flags for its logarithm and exponential
// (mingw-w64's raise none), so their results are checked as well: a NaN
// from a number is an invalid operation, an infinity from a finite number
// is the error given (a pole for the logarithm, an overflow for the
// exponential). Where the library raises the flags, Check has thrown
// already, with the same error.
inline double CheckResult(double x, double r, int infinite_from_finite) {
  if (std::isnan(r) && !std::isnan(x)) Raise(FE_INVALID);
  if (std::isinf(r) && std::isfinite(x)) Raise(infinite_from_finite);
  return r;
}

}  // namespace

void InitArithmeticEnvironment() {
  std::fesetenv(FE_DFL_ENV);
#ifdef _WIN32
  // mingw-w64's default environment leaves a trap that other code enabled
  // through the C runtime as it was: every one is masked again here.
  _controlfp(_MCW_EM, _MCW_EM);
  _controlfp(_RC_NEAR, _MCW_RC);
#endif
  std::feclearexcept(FE_ALL_EXCEPT);
}

double Add(double a, double b) {
  Begin();
  Launder(a);
  Launder(b);
  return Check(a + b);
}

double Sub(double a, double b) {
  Begin();
  Launder(a);
  Launder(b);
  return Check(a - b);
}

double Mul(double a, double b) {
  Begin();
  Launder(a);
  Launder(b);
  return Check(a * b);
}

double Div(double a, double b) {
  Begin();
  Launder(a);
  Launder(b);
  return Check(a / b);
}

double Ln(double x) {
  Begin();
  Launder(x);
  return CheckResult(x, Check(std::log(x)), FE_DIVBYZERO);
}

double Exp(double x) {
  Begin();
  Launder(x);
  return CheckResult(x, Check(std::exp(x)), FE_OVERFLOW);
}

double Log10(double x) { return Mul(Ln(x), 0.4342944819032518); }

double Power(double base, double q) {
  if (std::isnan(q)) Raise(FE_INVALID);  // the exponent test signals on a NaN
  if (q == 0.0) return 1.0;
  const double magnitude = std::fabs(q);
  if (magnitude <= 2147483647.0 && std::trunc(q) == q) {
    auto n = static_cast<std::uint32_t>(magnitude);
    double factor = q < 0.0 ? Div(1.0, base) : base;
    double result = 1.0;
    for (;;) {
      if ((n & 1U) != 0U) result = Mul(result, factor);
      n >>= 1U;
      if (n == 0U) break;
      factor = Mul(factor, factor);
    }
    return result;
  }
  return Exp(Mul(Ln(base), q));
}

}  // namespace korvane
