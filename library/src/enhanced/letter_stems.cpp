// SPDX-License-Identifier: Apache-2.0
// Bold capitals pair like a row of boxes: the bars of E, T and H (or their
// serifs, or an underline) make the lines and the stems the walls. But the
// bars do not run on between the stems as a box's lines do, so no box is
// found in such a row; where its walls are strokes as wide as a bold stem,
// it is lettering and is dropped. Thin walls of a row without boxes are
// kept: a faint row whose lines broke up is still a row.
#include <algorithm>
#include <vector>

#include "enhanced/enhanced.h"

namespace ostrel::engine {
namespace {

// Walls at least this wide (the median of a row's) are stems of bold type.
constexpr std::int32_t kStemWidth = 4;

std::int32_t MedianWidth(const std::vector<TickRun>& walls) {
  std::vector<std::int32_t> widths;
  for (const TickRun& wall : walls) widths.push_back(wall.lastX - wall.firstX + 1);
  std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
  return widths[widths.size() / 2];
}

}  // namespace

bool IsLetterStems(const BoxRow& row) {
  return row.cells.empty() && !row.downTicks.empty() && MedianWidth(row.downTicks) >= kStemWidth;
}

void DropLetterStems(BoxRow*& boxRowList, RecordStore& records) {
  records.FreeBoxRowsWhere(boxRowList, IsLetterStems);
}

}  // namespace ostrel::engine
