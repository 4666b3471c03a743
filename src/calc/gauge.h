// American Wire Gauge sizes offered by the gauge box, and their diameters.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace korvane::calc {

struct Gauge {
  std::string_view name;  // as listed: "0000", "000", "00", "0", "1" ... "28"
  double diameter_mm;
};

// In list order; the position in this table is the gauge box's item index.
extern const std::array<Gauge, 32> kGauges;

// The diameter of the gauge at a list position, or nullopt outside 0..31.
std::optional<double> GaugeDiameter(int position);

}  // namespace korvane::calc
