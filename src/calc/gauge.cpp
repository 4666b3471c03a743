#include "calc/gauge.h"

namespace korvane::calc {

// Rounded catalogue diameters, not the gauge formula: "00" is 9.26 and "6" is
// 4.11 in wire tables, though the formula gives 9.27 and 4.12.
const std::array<Gauge, 32> kGauges = {{
    {"0000", 11.7}, {"000", 10.4}, {"00", 9.26},  {"0", 8.25},   {"1", 7.35},   {"2", 6.54},
    {"3", 5.83},    {"4", 5.19},   {"5", 4.62},   {"6", 4.11},   {"7", 3.66},   {"8", 3.26},
    {"9", 2.91},    {"10", 2.59},  {"11", 2.3},   {"12", 2.05},  {"13", 1.83},  {"14", 1.63},
    {"15", 1.45},   {"16", 1.29},  {"17", 1.15},  {"18", 1.02},  {"19", 0.912}, {"20", 0.812},
    {"21", 0.723},  {"22", 0.644}, {"23", 0.573}, {"24", 0.511}, {"25", 0.455}, {"26", 0.405},
    {"27", 0.361},  {"28", 0.321},
}};

std::optional<double> GaugeDiameter(int position) {
  if (position < 0 || position >= static_cast<int>(kGauges.size())) return std::nullopt;
  return kGauges[static_cast<std::size_t>(position)].diameter_mm;
}

}  // namespace korvane::calc
