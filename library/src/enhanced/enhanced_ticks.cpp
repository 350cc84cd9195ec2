// SPDX-License-Identifier: Apache-2.0
// Enhanced tick scan: the classic window, start rows and runs, with stroke
// measurement that follows walls drifting aside on skewed pages and crosses
// single white rows of broken walls.
#include <algorithm>
#include <vector>

#include "boxes/tick_scan.h"
#include "boxes/tick_tables.h"
#include "engine/line_slope.h"
#include "enhanced/enhanced.h"
#include "enhanced/enhanced_strokes.h"

namespace ostrel::engine {
namespace {

bool RowInRange(const BitPlane& image, std::int32_t r, std::int32_t step) {
  // Upward the count never reaches row 0, as in the classic scan.
  return step < 0 ? r > 0 : r < image.height;
}

bool InkAt(const BitPlane& image, std::int32_t x, std::int32_t r) {
  return TestBitOrClear(image, x, r);
}

// Whether the short piece of a stroke that ends at the white row r is the
// first dot of a dotted wall: kDotsAfterFirst dots of at most kLongestDot
// rows follow in column x, each after 1 to maxGap white rows.
bool StartsDottedWall(const BitPlane& image, std::int32_t x, std::int32_t r, std::int32_t step,
                      std::int32_t maxGap) {
  for (std::int32_t dot = 0; dot < kDotsAfterFirst; ++dot) {
    for (std::int32_t gap = 0; !InkAt(image, x, r); r += step) {
      if (++gap > maxGap || !RowInRange(image, r + step, step)) return false;
    }
    std::int32_t rows = 0;
    for (; RowInRange(image, r, step) && InkAt(image, x, r); r += step) {
      if (++rows > kLongestDot) return false;
    }
    if (!RowInRange(image, r, step)) return dot + 1 == kDotsAfterFirst;
  }
  return true;
}

}  // namespace

StrokeBridge BridgeWhiteRow(const BitPlane& workImage, std::int32_t x, std::int32_t r,
                            std::int32_t length, std::int32_t step, std::int32_t side,
                            const EnhancedOptions& options) {
  const std::int32_t maxGap = BridgeRows(options);
  if (length < kRowsBeforeBridging) {
    // So short a stroke goes on only as the first dot of a dotted wall.
    if (length == 0 || !options.dottedWalls || !StartsDottedWall(workImage, x, r, step, maxGap)) {
      return {};
    }
  } else if (options.sideStep && side != 0 && InkAt(workImage, x + side, r)) {
    return {x + side, 1};
  }
  // A gap of up to maxWallGap white rows with ink right after it.
  std::int32_t gap = 1;
  while (gap <= maxGap && RowInRange(workImage, r + gap * step, step) &&
         !InkAt(workImage, x, r + gap * step)) {
    ++gap;
  }
  if (gap > maxGap || !RowInRange(workImage, r + gap * step, step)) return {};
  return {x, gap};  // the white rows count as part of the stroke
}

std::int32_t StrokeLengthEnhanced(const BitPlane& workImage, std::int32_t x, std::int32_t startRow,
                                  std::int32_t step, std::int32_t side,
                                  const EnhancedOptions& options) {
  std::int32_t r = startRow;
  for (std::int32_t skipped = 0; skipped < kMaxSkippedWhiteRows; ++skipped) {
    if (!RowInRange(workImage, r, step) || InkAt(workImage, x, r)) break;
    r += step;
  }
  std::int32_t length = 0;
  while (RowInRange(workImage, r, step)) {
    if (InkAt(workImage, x, r)) {
      ++length;
      r += step;
      continue;
    }
    const StrokeBridge bridge = BridgeWhiteRow(workImage, x, r, length, step, side, options);
    if (bridge.rows == 0) break;
    x = bridge.x;
    length += bridge.rows;
    r += bridge.rows * step;
  }
  return length;
}

namespace {

// Sets back to 0 the lengths of the columns of `runs`, the only non-zero
// lengths of a window whose first column is at x = firstX.
void ZeroRunColumns(std::vector<std::int32_t>& lengths, const std::vector<TickRun>& runs,
                    std::int32_t firstX) {
  for (const TickRun& run : runs) {
    std::fill(lengths.begin() + (run.firstX - firstX), lengths.begin() + (run.lastX - firstX + 1),
              0);
  }
}

}  // namespace

bool ScanTicksEnhanced(const BitPlane& workImage, LineSegment* firstSegment, RecordStore& records,
                       BoxRow*& boxRowList, const EnhancedOptions& options) {
  // One set of working arrays, as long as the widest window needs, serves
  // every line; the lengths are zero on entry to each line's measurement.
  std::int32_t widest = 0;
  for (const LineSegment* line = firstSegment; line; line = line->next) {
    widest = std::max(widest, AnalysisWindow(workImage, *line).columnCount);
  }
  const auto size = static_cast<std::size_t>(widest + kWorkingArraySlack);
  std::vector<std::int32_t> up;
  std::vector<std::int32_t> down;
  std::vector<TickRun> upRuns;
  std::vector<TickRun> downRuns;
  StrokeRests rests;
  if (!TryAllocateZeroed(up, size, records.allocation) ||
      !TryAllocateZeroed(down, size, records.allocation) ||
      !TryReserve(upRuns, size, records.allocation) ||
      !TryReserve(downRuns, size, records.allocation) ||
      !rests.Reset(8 * workImage.stride, records.allocation)) {
    return false;
  }
  bool complete = true;
  for (LineSegment* line = firstSegment; line; line = line->next) {
    const TickWindow window = AnalysisWindow(workImage, line[0]);
    const double angle = LineAngle(line->rightY - line->leftY, line->rightX - line->leftX + 1);
    // Lengths of 10 rows or less come back as 0.
    MeasureStrokesEnhanced(workImage, *line, window, SlopeOfAngle(angle), options, rests, up, down);
    const std::int32_t upCount = CollectTickRuns(up, window.columnCount, window.FirstX(), upRuns);
    const std::int32_t downCount =
        CollectTickRuns(down, window.columnCount, window.FirstX(), downRuns);
    ZeroRunColumns(up, upRuns, window.FirstX());
    ZeroRunColumns(down, downRuns, window.FirstX());
    if (upCount == 0 && downCount == 0) continue;

    BoxRow* row = records.NewBoxRow();
    if (!row) {
      complete = false;
      break;
    }
    row->leftX = line->leftX;
    row->topY = line->leftY;
    row->rightX = line->rightX;
    row->rightY = line->rightY;
    row->angle = angle;
    row->scanX = window.FirstX();
    row->scanY = line->leftY;
    // A table that cannot be had stays empty.
    CopyTickRuns(upRuns.data(), upCount, row->upTicks, records.allocation);
    CopyTickRuns(downRuns.data(), downCount, row->downTicks, records.allocation);
    row->topLine = line;
    row->next = boxRowList;
    boxRowList = row;
  }
  boxRowList = ReverseList(boxRowList);
  return complete;
}

}  // namespace ostrel::engine
