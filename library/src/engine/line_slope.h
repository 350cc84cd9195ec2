/* SPDX-License-Identifier: Apache-2.0 */
// Slope of a line: its angle in degrees, and the tangent by which the tick
// scan steps along it and wall removal shifts each wall's strip.
//
// Both conversions take pi as 3.1415926535 and are evaluated left to right
// with no constant folded: an offset truncated from j * slope flips when the
// product lies within one rounding step of an integer, and folding the
// constants changes the rounding for many real slopes.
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
