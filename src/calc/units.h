// Lengths in the units a builder also measures wire in.
#pragma once

namespace korvane::calc {

// A length in metres as whole feet and the inches left over, both of its
// magnitude: (|metres| / 0.0254) inches, split by 12. The inches lie in
// [0, 12).
struct FeetAndInches {
  double feet;
  double inches;
};
FeetAndInches ToFeetAndInches(double metres);

// Each leg of a dipole: half its length.
double LegLength(double length);

}  // namespace korvane::calc
