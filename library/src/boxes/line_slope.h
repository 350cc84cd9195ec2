// Slope of a line, in degrees and as the tangent the tick scan steps by.
//
// Both conversions take pi as 3.1415926535. The expressions are evaluated
// exactly as written, left to right, with no constant folded: an offset
// truncated from j * slope flips when the product lies within one rounding
// step of an integer, and a reordered formula does that for many real slopes.
#pragma once

#include <cmath>
#include <cstdint>

namespace ostrel::engine {

// Angle in degrees of a line rising `dy` rows over `dx` columns.
inline double LineAngle(std::int32_t dy, std::int32_t dx) {
  return std::atan(static_cast<double>(dy) / static_cast<double>(dx)) * 180 * 0.31830988619288864;
}

// Rows per column of a line at `angle` degrees.
inline double SlopeOfAngle(double angle) {
  return std::tan(angle * 3.1415926535 * 0.005555555555555556);
}

}  // namespace ostrel::engine
