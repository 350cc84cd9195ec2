// Fill test: a row whose boxes are mostly filled with ink is no row of empty
// character boxes (it is more likely a table or a dark band) and is dropped.
#include "boxes/fill_test.h"

#include <algorithm>

#include "boxes/box_ink.h"
#include "boxes/boxes.h"

namespace ostrel::engine {
namespace {

// A box is filled above this share of ink; a row above this share of filled boxes.
constexpr double kFilledShare = 0.4;

bool ShareAboveFilled(std::int64_t part, std::int64_t whole) {
  return static_cast<double>(part) / static_cast<double>(whole) > kFilledShare;
}

// The rows a row's boxes are examined in: from the bottom line's left end
// up toward the top line; row 0 never.
struct BoxRows {
  std::int32_t y0 = 0;
  std::int32_t rows = 0;
};

BoxRows BoxRowsOf(const BoxRow& row) {
  const std::int32_t y0 = row.bottomLine->leftY;
  return {y0, std::min(y0, row.height)};
}

}  // namespace

bool IsRowFilled(const BitPlane& workImage, const BoxRow& row) {
  const std::int32_t boxes = row.DownCount() - 1;
  if (boxes <= 0 || !row.bottomLine) return false;
  const BoxRows band = BoxRowsOf(row);
  std::int32_t filled = 0;
  for (std::int32_t i = 0; i < boxes; ++i) {
    // The share only grows with the filled boxes: decided once the boxes
    // filled so far pass it, or all the others together could not.
    if (ShareAboveFilled(filled, boxes)) return true;
    if (!ShareAboveFilled(filled + (boxes - i), boxes)) return false;
    const TickRun& left = row.downTicks[static_cast<std::size_t>(i)];
    const TickRun& right = row.downTicks[static_cast<std::size_t>(i) + 1];
    if (IsInkShareAbove(workImage, left.lastX, right.firstX, band.y0, band.rows, kFilledShare)) {
      ++filled;
    }
  }
  return ShareAboveFilled(filled, boxes);
}

bool IsRowFilledPlain(const BitPlane& workImage, const BoxRow& row) {
  const std::int32_t boxes = row.DownCount() - 1;
  if (boxes <= 0 || !row.bottomLine) return false;
  const BoxRows band = BoxRowsOf(row);
  std::int32_t filled = 0;
  for (std::int32_t i = 0; i < boxes; ++i) {
    const TickRun& left = row.downTicks[static_cast<std::size_t>(i)];
    const TickRun& right = row.downTicks[static_cast<std::size_t>(i) + 1];
    const BoxInk count = CountBoxInkPlain(workImage, left.lastX, right.firstX, band.y0, band.rows);
    if (count.total > 0 && ShareAboveFilled(count.ink, count.total)) ++filled;
  }
  return ShareAboveFilled(filled, boxes);
}

void DropFilledRows(const BitPlane& workImage, BoxRow*& boxRowList, RecordStore& records) {
  BoxRow* kept = nullptr;
  BoxRow* row = boxRowList;
  while (row) {
    BoxRow* next = row->next;
    if (IsRowFilled(workImage, *row)) {
      (kept ? kept->next : boxRowList) = next;
      records.FreeBoxRow(row);
    } else {
      kept = row;
    }
    row = next;
  }
}

}  // namespace ostrel::engine
