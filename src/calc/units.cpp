/*
 * Converts metres to feet and leftover inches, and halves a length.
 */
#include "calc/units.h"

#include <cmath>

#include "numeric/checked.h"

namespace korvane::calc {

FeetAndInches ToFeetAndInches(double metres) {
  const double inches = Div(std::fabs(metres), 0.0254);
  // 1 m: 39.370 inches, floor(3.281) = 3 feet, 3.370 inches left.
  const double feet = std::floor(Div(inches, 12.0));
  return {feet, Sub(inches, Mul(feet, 12.0))};
}

double LegLength(double length) { return Mul(length, 0.5); }

}  // namespace korvane::calc
