// The antenna formulas. Each step is one checked operation, in the order that
// fixes the rounding; the first failing operation throws (numeric/checked.h).
// Where a window writes a result between two steps, the formula is split.
#pragma once

namespace korvane::calc {

// Free-space wavelength constants for a frequency in MHz.
inline constexpr double kLightMm = 299792.0;  // 299792 / f: wavelength in mm
inline constexpr double kLightM = 299.792;    // 299.792 / f: wavelength in m

// --- Half-wave dipole ---

// Velocity in percent to the velocity factor: percent / 100.
double VelocityFactor(double percent);

// Half-wave length in metres: (299.792 / f) * v * 0.5.
double DipoleLength(double frequency_mhz, double velocity_factor);

// --- Spacing law shared by both spacing calculators ---

// (f * a) / 299792: the wire diameter over the wavelength, both in mm.
double DiameterOverWavelength(double frequency_mhz, double diameter_mm);

// 10^(log10(t * 0.25) * 0.54).
double SpacingFactor(double t);

// --- Multiband parasitic element ---

// Spacing in mm: SpacingFactor(DiameterOverWavelength(f, a)) * 299792 / f.
double MultibandSpacing(double frequency_mhz, double diameter_mm);

// --- Bandwidth resonator ---

// F2 / F1.
double FrequencyRatio(double f2_mhz, double f1_mhz);

// Spacing in mm from t = DiameterOverWavelength(F2, a), the impedance and
// both frequencies: (299792 / F2) * SpacingFactor(t) * (2Z + 35.5) / 109 *
// (exp((F2 / F1 - 1.1) * 11.3 + 0.1) + 1).
double ResonatorSpacing(double t, double impedance_ohm, double f1_mhz, double f2_mhz);

}  // namespace korvane::calc
