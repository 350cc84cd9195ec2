// SPDX-License-Identifier: Apache-2.0
// Fill test: a row whose boxes are mostly filled with ink is no row of empty
// character boxes (it is more likely a table or a dark band) and is dropped.
#include "boxes/fill_test.h"

#include <algorithm>

#include "boxes/box_ink.h"
#include "boxes/boxes.h"

namespace ostrel::engine {
namespace {

bool ShareAbove(std::int64_t part, std::int64_t whole, double share) {
  return static_cast<double>(part) / static_cast<double>(whole) > share;
}

bool ShareAboveFilled(std::int64_t part, std::int64_t whole) {
  return ShareAbove(part, whole, kFilledShare);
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

bool IsRowFilled(const BitPlane& workImage, const BoxRow& row, double rowShare) {
  const std::int32_t boxes = row.DownCount() - 1;
  if (boxes <= 0 || !row.bottomLine) return false;
  const BoxRows band = BoxRowsOf(row);
  std::int32_t filled = 0;
  for (std::int32_t i = 0; i < boxes; ++i) {
    // The share only grows with the filled boxes: decided once the boxes
    // filled so far pass it, or all the others together could not.
    if (ShareAbove(filled, boxes, rowShare)) return true;
    if (!ShareAbove(filled + (boxes - i), boxes, rowShare)) return false;
    const TickRun& left = row.downTicks[static_cast<std::size_t>(i)];
    const TickRun& right = row.downTicks[static_cast<std::size_t>(i) + 1];
    if (IsInkShareAbove(workImage, left.lastX, right.firstX, band.y0, band.rows, kFilledShare)) {
      ++filled;
    }
  }
  return ShareAbove(filled, boxes, rowShare);
}

bool IsRowFilledPlain(const BitPlane& workImage, const BoxRow& row, double rowShare) {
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
  return ShareAbove(filled, boxes, rowShare);
}

void DropFilledRows(const BitPlane& workImage, BoxRow*& boxRowList, RecordStore& records,
                    double rowShare) {
  BoxRow* kept = nullptr;
  BoxRow* row = boxRowList;
  while (row) {
    BoxRow* next = row->next;
    if (IsRowFilled(workImage, *row, rowShare)) {
      (kept ? kept->next : boxRowList) = next;
      records.FreeBoxRow(row);
    } else {
      kept = row;
    }
    row = next;
  }
}

}  // namespace ostrel::engine
