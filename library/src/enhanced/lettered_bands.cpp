// SPDX-License-Identifier: Apache-2.0
// White lettering cut out of a black band (a section bar) looks like a row
// of boxes: the solid bands above and below the letters are thick lines and
// the black between the letters stands like walls. The gaps between letters
// are of every width, while the walls of a row of boxes are drawn with one
// pen: a row with band-thick lines and walls of no steady width is dropped.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "enhanced/enhanced.h"

namespace ostrel::engine {
namespace {

// Lines at least this thick are bands rather than the strokes of a frame.
constexpr std::int32_t kBandThickness = 8;
// A wall is of the row's usual width within half the median width, and
// within this many columns however thin the walls are.
constexpr std::int32_t kWallWidthSlack = 2;

}  // namespace

bool IsLetteredBand(const BoxRow& row) {
  if (!row.topLine || !row.bottomLine || row.downTicks.empty()) return false;
  if (std::min(row.topLine->thickness, row.bottomLine->thickness) < kBandThickness) return false;
  std::vector<std::int32_t> widths;
  for (const TickRun& wall : row.downTicks) widths.push_back(wall.lastX - wall.firstX + 1);
  std::vector<std::int32_t> sorted = widths;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const std::int32_t median = sorted[sorted.size() / 2];
  const std::int32_t slack = std::max(kWallWidthSlack, median / 2);
  const auto steady = std::count_if(widths.begin(), widths.end(),
                                    [&](std::int32_t w) { return std::abs(w - median) <= slack; });
  // Fewer than nine walls in ten of the usual width.
  return 10 * steady < 9 * static_cast<std::int64_t>(widths.size());
}

void DropLetteredBands(BoxRow*& boxRowList, RecordStore& records) {
  records.FreeBoxRowsWhere(boxRowList, IsLetteredBand);
}

}  // namespace ostrel::engine
