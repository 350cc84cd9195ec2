/* SPDX-License-Identifier: Apache-2.0 */
// The records that line and box detection build: LineSegment (one traced line
// piece, or a group of collinear pieces), TickRun and BoxRow.
//
// Records are created zero-filled by the run's EngineState, which owns their
// memory. Lists are singly linked through `next`; the links do not own. A
// record "freed" by a stage is unlinked and returned to the state, which
// releases all records at the end of the run.
#pragma once

#include <cstdint>
#include <vector>

namespace ostrel::engine {

enum SegmentKind : std::int32_t {
  kSolidLine = 1,   // density 80 or more
  kBrokenLine = 2,  // density below 80
  kShortPiece = 8,  // short chain beside a solid stretch of ink
  kLineGroup = 16,  // group of collinear records (members)
};

struct LineSegment {
  std::int32_t leftX = 0;   // pixels: 8 * (first map column - 1)
  std::int32_t leftY = 0;   // row of the top transition at the left end
  std::int32_t rightX = 0;  // pixels: 8 * (last map column + 1)
  std::int32_t rightY = 0;  // row of the top transition at the right end
  std::int32_t span = 0;    // rightX - leftX - 8 for a traced chain
  std::int32_t coveredLength = 0;
  std::int32_t thickness = 0;      // rows
  std::int32_t density = 0;        // percent, 0 to 100
  std::int32_t kind = 0;           // a SegmentKind
  LineSegment* members = nullptr;  // first member of a group
  LineSegment* next = nullptr;
};

struct TickRun {
  std::int32_t firstX = 0;
  std::int32_t lastX = 0;
  std::int32_t meanLength = 0;  // rows, integer mean over the columns
  std::int32_t columnCount = 0;
};

// One box of a paired row: its inside, between two walls and the two lines,
// in WorkImage coordinates (x, row). Corners are the inside's first and last
// pixels: 0 at the left end of the top line (toward row 0), 1 at its right end,
// 2 at the right end of the bottom line, 3 at its left end. left..right and
// top..bottom bound them, inclusive.
struct Cell {
  std::int32_t index = 0;  // place in the row from the left, 0 first
  std::int32_t field = 0;  // group of boxes it belongs to, 0 first
  std::int32_t cornerX[4] = {};
  std::int32_t cornerY[4] = {};
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool inferred = false;  // placed from the row's pitch, not between two found walls
  bool probed = false;    // a wall of it was found in the image, not in the row's tick list
};

// A row of boxes: made by the tick scan for each line with strokes above or
// below it, completed by pairing with the line below.
struct BoxRow {
  std::int32_t leftX = 0;   // pixels: the top line's left end; after pairing the first wall's
  std::int32_t topY = 0;    // row of the top line's left end
  std::int32_t rightX = 0;  // pixels: the top line's right end; after pairing the last wall's
  std::int32_t rightY = 0;  // row of the top line's right end; after pairing the bottom line's
  std::int32_t height = 0;  // rows from topY through the bottom line; 0 until paired
  double angle = 0.0;       // degrees, of the top line; down the page is positive
  // Where the tick scan of the top line started (enhanced mode): the line's
  // row at x is scanY + tan(angle) * (x - scanX). Copies of a row inherit it.
  std::int32_t scanX = 0;
  std::int32_t scanY = 0;
  // Strokes above the top line, left to right; after pairing the matched walls.
  std::vector<TickRun> upTicks;
  // Strokes below the top line, left to right; after pairing a second copy of
  // the matched walls, one run per wall, which erasure and the fill test read.
  std::vector<TickRun> downTicks;
  // The boxes between the walls, left to right; filled after detection.
  std::vector<Cell> cells;
  LineSegment* bottomLine = nullptr;  // the partner's top line; null until paired
  LineSegment* topLine = nullptr;     // the line the row was scanned along
  // Enhanced mode: the second line of a double top or bottom line, erased
  // with the row; null when there is none.
  const LineSegment* outerTopLine = nullptr;
  const LineSegment* outerBottomLine = nullptr;
  BoxRow* next = nullptr;

  std::int32_t UpCount() const { return static_cast<std::int32_t>(upTicks.size()); }
  std::int32_t DownCount() const { return static_cast<std::int32_t>(downTicks.size()); }
};

// Reverses a list linked through `next` in place and returns its new head.
template <typename Record>
Record* ReverseList(Record* head) {
  Record* reversed = nullptr;
  while (head) {
    Record* next = head->next;
    head->next = reversed;
    reversed = head;
    head = next;
  }
  return reversed;
}

}  // namespace ostrel::engine
