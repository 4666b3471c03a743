/*
 * Evaluates the antenna formulas one checked operation at a time, so the first invalid operation,
 * zero division or overflow throws; MultibandSpacing chains DiameterOverWavelength and
 * SpacingFactor, while ResonatorSpacing takes t ready-made.
 */
#include "calc/antenna.h"

#include "numeric/checked.h"

namespace korvane::calc {

double VelocityFactor(double percent) { return Div(percent, 100.0); }

double DipoleLength(double frequency_mhz, double velocity_factor) {
  // At 14 MHz and v = 0.95: 299.792 / 14 = 21.414 m, times 0.95 is 20.343, half is 10.172 m.
  double length = Div(kLightM, frequency_mhz);
  length = Mul(length, velocity_factor);
  return Mul(length, 0.5);
}

double DiameterOverWavelength(double frequency_mhz, double diameter_mm) {
  const double x = Mul(frequency_mhz, diameter_mm);
  return Div(x, kLightMm);
}

double SpacingFactor(double t) {
  const double x = Mul(t, 0.25);
  // t must be above 0: Ln of 0 throws a zero division, and Ln of a negative throws an invalid
  // operation.
  const double y = Log10(x);
  return Power(10.0, Mul(y, 0.54));
}

double MultibandSpacing(double frequency_mhz, double diameter_mm) {
  const double p = SpacingFactor(DiameterOverWavelength(frequency_mhz, diameter_mm));
  const double d = Mul(p, kLightMm);
  return Div(d, frequency_mhz);
}

double FrequencyRatio(double f2_mhz, double f1_mhz) { return Div(f2_mhz, f1_mhz); }

double ResonatorSpacing(double t, double impedance_ohm, double f1_mhz, double f2_mhz) {
  const double p = SpacingFactor(t);

  double k = Mul(2.0, impedance_ohm);
  k = Add(k, 35.5);
  k = Div(k, 109.0);

  double u = Div(f2_mhz, f1_mhz);
  u = Sub(u, 1.1);
  u = Mul(u, 11.3);
  u = Add(u, 0.1);

  const double e = Add(Exp(u), 1.0);

  double s = Mul(p, k);
  s = Mul(s, e);

  const double d = Div(kLightMm, f2_mhz);
  return Mul(d, s);
}

}  // namespace korvane::calc
