// Fill test: a row whose boxes are mostly filled with ink is no row of empty
// character boxes (it is more likely a table or a dark band) and is dropped.
#include <algorithm>

#include "boxes/box_ink.h"
#include "boxes/boxes.h"

namespace ostrel::engine {
namespace {

// A box is filled above this share of ink; a row above this share of filled boxes.
constexpr double kFilledShare = 0.4;

// True when more than 40 percent of the pixels between the walls `left` and
// `right`, in rows y0 up to y0 - rows + 1, are ink. The box starts at the left
// wall's last column and ends before the right wall's first.
bool IsBoxFilled(const BitPlane& workImage, const TickRun& left, const TickRun& right,
                 std::int32_t y0, std::int32_t rows) {
  const BoxInk count = CountBoxInk(workImage, left.lastX, right.firstX, y0, rows);
  return count.total > 0 &&
         static_cast<double>(count.ink) / static_cast<double>(count.total) > kFilledShare;
}

bool IsRowFilled(const BitPlane& workImage, const BoxRow& row) {
  const std::int32_t boxes = row.downCount - 1;
  if (boxes <= 0 || !row.bottomLine) return false;
  // From the bottom line's left end up toward the top line; row 0 never.
  const std::int32_t y0 = row.bottomLine->leftY;
  const std::int32_t rows = std::min(y0, row.height);
  std::int32_t filled = 0;
  for (std::int32_t i = 0; i < boxes; ++i) {
    const auto wall = static_cast<std::size_t>(i);
    if (IsBoxFilled(workImage, row.downTicks[wall], row.downTicks[wall + 1], y0, rows)) ++filled;
  }
  return static_cast<double>(filled) / static_cast<double>(boxes) > kFilledShare;
}

}  // namespace

int DropFilledRows(EngineState& state, const BitPlane& workImage) {
  BoxRow* kept = nullptr;
  BoxRow* row = state.boxRowList;
  while (row) {
    BoxRow* next = row->next;
    if (IsRowFilled(workImage, *row)) {
      (kept ? kept->next : state.boxRowList) = next;
      state.FreeBoxRow(row);
    } else {
      kept = row;
    }
    row = next;
  }
  return 0;
}

}  // namespace ostrel::engine
