/* SPDX-License-Identifier: Apache-2.0 */
// Tick scan: for every pixel column along a line, how far ink continues away
// from the line upward and downward. Strokes longer than 10 rows are ticks;
// runs of adjacent tick columns become TickRuns, and every line with at least
// one run becomes a candidate BoxRow.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/bit_plane.h"
#include "engine/record_store.h"

namespace ostrel::engine {

// Longest stroke length, in rows, that is not yet a tick.
inline constexpr std::int32_t kMaxDroppedStrokeLength = 10;
// White rows, the start row included, skipped before a stroke is measured.
inline constexpr std::int32_t kMaxSkippedWhiteRows = 5;
// Pixels the analysis window reaches beyond each end of a line.
inline constexpr std::int32_t kWindowMargin = 10;
// Entries the working arrays have beyond the window's columns.
inline constexpr std::int32_t kWorkingArraySlack = 10;

// The whole bytes of a WorkImage row that the scan of one line examines.
// `columnCount` is 0 when the line lies wholly beyond the row's last byte.
struct TickWindow {
  std::int32_t startByte = 0;
  std::int32_t endByte = 0;
  std::int32_t columnCount = 0;  // 8 * (endByte - startByte + 1), or 0

  std::int32_t FirstX() const { return 8 * startByte; }
};

// The window of `line`: 10 pixels beyond both ends where the image allows,
// widened outward to whole bytes, never past the row's last byte.
TickWindow AnalysisWindow(const BitPlane& workImage, const LineSegment& line);

// Rows where the upward and the downward measurement of one column start.
struct ScanStartRows {
  std::int32_t up = 0;
  std::int32_t down = 0;
};

// Start rows for a column `offset` rows below the line's left end, in an
// image of `height` rows: up = leftY + offset + 2 (H - 1 at most, 1 when
// negative), down = up + thickness - 4 (H - 1 at most, 0 when negative).
inline ScanStartRows StartRows(std::int32_t height, std::int32_t leftY, std::int32_t offset,
                               std::int32_t thickness) {
  ScanStartRows start;
  start.up = leftY + offset + 2;
  if (start.up >= height) {
    start.up = height - 1;
  } else if (start.up < 0) {
    start.up = 1;  // row 1, not row 0: the upward count never reaches row 0
  }
  start.down = start.up + thickness - 4;
  if (start.down >= height) start.down = height - 1;
  if (start.down < 0) start.down = 0;
  return start;
}

// Ink rows counted upward from `startRow` after up to 5 white rows; row 0 is
// never counted.
std::int32_t UpLength(const BitPlane& workImage, std::int32_t x, std::int32_t startRow);

// Ink rows counted downward from `startRow` after up to 5 white rows.
std::int32_t DownLength(const BitPlane& workImage, std::int32_t x, std::int32_t startRow);

// Turns the first `columnCount` stroke lengths into runs of adjacent non-zero
// columns (column j at x = firstX + j): `runs` is emptied and gets them
// appended. Returns their number. `runs` needs capacity for
// columnCount / 2 + 1 runs, so that appending never allocates.
// Passes stretches of 16 stroke-free columns in one test.
std::int32_t CollectTickRuns(const std::vector<std::int32_t>& lengths, std::int32_t columnCount,
                             std::int32_t firstX, std::vector<TickRun>& runs);

// The same runs, one column at a time: the reference for CollectTickRuns.
std::int32_t CollectTickRunsPlain(const std::vector<std::int32_t>& lengths,
                                  std::int32_t columnCount, std::int32_t firstX,
                                  std::vector<TickRun>& runs);

// Scans every line from `firstSegment` on and puts a BoxRow for each line
// with ticks into `boxRowList` (empty on entry), in line order. Stops early,
// keeping the rows made so far, when a working array or a row record cannot
// be allocated; returns false then.
bool ScanTicks(const BitPlane& workImage, LineSegment* firstSegment, RecordStore& records,
               BoxRow*& boxRowList);

}  // namespace ostrel::engine
