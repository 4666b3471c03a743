// Checked arithmetic: every operation of a calculation goes through one of
// these. The first operation that signals invalid operation, division by zero
// or overflow throws the matching error (in that priority); underflow and
// inexact never throw. After every call, successful or not, the floating-point
// status flags are clear.
#pragma once

namespace korvane {

// Puts the floating-point environment into the state every calculation
// expects: round to nearest, subnormals kept, no trap enabled, flags clear.
void InitArithmeticEnvironment();

double Add(double a, double b);
double Sub(double a, double b);
double Mul(double a, double b);
double Div(double a, double b);
double Ln(double x);
double Exp(double x);
// The common logarithm, formed as Ln(x) * 0.4342944819032518.
double Log10(double x);
// base raised to q. A whole q of magnitude up to 2147483647 is done by
// repeated squaring (of 1/base for a negative q); any other q through
// Exp(Ln(base) * q). A NaN exponent is an invalid operation.
double Power(double base, double q);

}  // namespace korvane
