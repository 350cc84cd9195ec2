// SPDX-License-Identifier: Apache-2.0
// Rows bounded by double lines: a second line runs a few rows outside the
// top or the bottom line of a row of boxes, along the same stretch. It is
// part of the frame and goes with the row.
#include <algorithm>
#include <cmath>

#include "enhanced/enhanced.h"

namespace ostrel::engine {
namespace {

// The row of the line's top transition at column x, between its two ends.
double LineRowAt(const LineSegment& line, double x) {
  if (line.rightX == line.leftX) return line.leftY;
  return line.leftY + (line.rightY - line.leftY) * (x - line.leftX) /
                          static_cast<double>(line.rightX - line.leftX);
}

// How much of [from, to] the line covers, as a share of to - from.
double Coverage(const LineSegment& line, std::int32_t from, std::int32_t to) {
  const std::int32_t covered = std::min(line.rightX, to) - std::max(line.leftX, from);
  return to > from ? std::max(covered, 0) / static_cast<double>(to - from) : 0.0;
}

// The nearest line running within `gap` rows of `frame` on either side,
// covering most of the row and not much more. Rows are counted between the
// lines' edges: from `frame`'s last ink row down, or up to its first.
const LineSegment* Companion(const LineSegment* lines, const BoxRow& row, const LineSegment& frame,
                             std::int32_t gap) {
  const std::int32_t width = row.rightX - row.leftX;
  const double middle = (row.leftX + row.rightX) / 2.0;
  const double frameRow = LineRowAt(frame, middle);
  const LineSegment* best = nullptr;
  double bestDistance = gap + 1;
  for (const LineSegment* line = lines; line; line = line->next) {
    if (line == row.topLine || line == row.bottomLine) continue;
    if (Coverage(*line, row.leftX, row.rightX) < 0.8) continue;
    if (line->rightX - line->leftX > width + width / 2 + 40) continue;
    const double offset = LineRowAt(*line, middle) - frameRow;
    const double distance = offset < 0 ? -offset - line->thickness : offset - frame.thickness;
    if (distance <= 0 || distance > gap) continue;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = line;
    }
  }
  return best;
}

}  // namespace

CompanionLines FindCompanionLines(const LineSegment* lines, const BoxRow& row, std::int32_t gap) {
  CompanionLines found;
  if (row.topLine) found.ofTop = Companion(lines, row, *row.topLine, gap);
  if (row.bottomLine) found.ofBottom = Companion(lines, row, *row.bottomLine, gap);
  return found;
}

}  // namespace ostrel::engine
