// SPDX-License-Identifier: Apache-2.0
#include "support/row_extent.h"

#include <algorithm>
#include <cmath>

namespace ostrel::testing {
namespace {

// The row of the line's top at column x: of the member that covers x where
// the line is a group, else on the straight course between its ends.
double LineRowAt(const LineInfo& line, std::int32_t x) {
  // The first member whose column span covers x decides, recursively, so nested groups resolve to
  // a single line.
  for (const LineInfo& member : line.members) {
    if (x >= member.leftX && x <= member.rightX) return LineRowAt(member, x);
  }
  // Equal ends would divide by zero, so such a line is taken as level at leftY.
  if (line.rightX == line.leftX) return line.leftY;
  // Example: ends (0, 10) and (100, 20) give row 15 at x = 50.
  return line.leftY + static_cast<double>(line.rightY - line.leftY) * (x - line.leftX) /
                          (line.rightX - line.leftX);
}

bool Present(const LineInfo& line) {
  // A kind of 0 marks a line that is absent.
  return line.kind != 0;
}

}  // namespace

bool InRowExtent(const BoxRowInfo& row, std::int32_t x, std::int32_t y) {
  if (row.downTicks.empty() || !Present(row.topLine) || !Present(row.bottomLine)) return false;
  // The extent runs from 3 columns before the further left of the row's left end and first tick to
  // 2 columns past the further right.
  const std::int32_t left = std::min(row.leftX, row.downTicks.front().firstX) - 3;
  const std::int32_t right = std::max(row.rightX, row.downTicks.back().lastX) + 2;
  if (x < left || x > right) return false;
  double top = LineRowAt(row.topLine, x);
  // The smaller row lies higher, so min keeps whichever top line is above.
  if (Present(row.outerTopLine)) top = std::min(top, LineRowAt(row.outerTopLine, x));
  const LineInfo& lowest = Present(row.outerBottomLine) ? row.outerBottomLine : row.bottomLine;
  const double bottom = std::max(LineRowAt(row.bottomLine, x) + row.bottomLine.thickness,
                                 LineRowAt(lowest, x) + lowest.thickness);
  // floor and ceil widen fractional rows outward before the slack is added.
  return y >= std::floor(top) - kRowExtentSlack && y <= std::ceil(bottom) + kRowExtentSlackBelow;
}

ErasedOutside ErasedOutsideRows(const MonoImage& before, const MonoImage& after,
                                const RemovalReport& report) {
  ErasedOutside outside;
  for (std::int32_t y = 0; y < before.height; ++y) {
    for (std::int32_t x = 0; x < before.width; ++x) {
      // Only pixels inked before and cleared after count; added ink is ignored.
      if (!before.Ink(x, y) || after.Ink(x, y)) continue;
      const bool inside =
          std::any_of(report.rows.begin(), report.rows.end(),
                      [x, y](const BoxRowInfo& row) { return InRowExtent(row, x, y); });
      if (inside) continue;
      // The scan goes row by row, left to right, so the first recorded pixel is the first in
      // memory order.
      if (outside.pixels == 0) outside.first = {x, y};
      ++outside.pixels;
    }
  }
  return outside;
}

}  // namespace ostrel::testing
