/* SPDX-License-Identifier: Apache-2.0 */
// The enhanced removal: the classic line detection and line erasure, with a
// box detection and a wall erasure that follow EnhancedOptions. Every step
// takes the options it reads as an argument; nothing of them is kept in the
// run's state.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/bit_plane.h"
#include "engine/engine_state.h"
#include "engine/mono_bitmap.h"
#include "engine/record_store.h"
#include "erase/erase.h"
#include "ostrel/ostrel.hpp"

namespace ostrel::engine {

// Joins lines that continue one another (a left end within the grouping
// reach of a right end, within 4 rows) into one group, wherever they lie in
// the list: the grouping walk joins list neighbours only, and on a skewed
// page the pieces of one line are not neighbours. False when a group record
// could not be had (those lines stay apart).
bool JoinCollinearLines(LineSegment*& segmentList, std::int32_t groupingGap, RecordStore& records);

// Builds `boxRowList` from the lines of `segmentList`: tick scan with the
// options' stroke rules, pairing, fill test. Pairing appends the group lines
// it splits off to `segmentList`. Only reads the image.
void DetectBoxRowsEnhanced(const BitPlane& workImage, LineSegment*& segmentList,
                           RecordStore& records, BoxRow*& boxRowList,
                           const EnhancedOptions& options);

// The tick scan: one candidate row per line with ticks, in line order, each
// knowing where its scan started (scanX, scanY), put into `boxRowList`
// (empty on entry). False when memory ran out (the rows made so far stay).
bool ScanTicksEnhanced(const BitPlane& workImage, LineSegment* firstSegment, RecordStore& records,
                       BoxRow*& boxRowList, const EnhancedOptions& options);

// Ink rows a stroke must have counted in its first column before a side step
// or a gap is tried: a stroke whose first ink row does not begin a run of
// this many ink rows ends there. The fast stroke measurement relies on it.
inline constexpr std::int32_t kRowsBeforeBridging = 3;

// A stroke of fewer rows (but one at least) still crosses its first gap when
// it is the first dot of a dotted wall (dottedWalls): kDotsAfterFirst dots of
// at most kLongestDot rows follow in its column, each after at most
// BridgeRows white rows. The fast measurement relies on the dots being in the
// stroke's own column and within BridgeRows of one another.
inline constexpr std::int32_t kDotsAfterFirst = 2;
inline constexpr std::int32_t kLongestDot = 3;

// Where BridgeWhiteRow may find the ink for a stroke to go on: in the
// stroke's column or the one either side, in the white row or the
// BridgeRows rows beyond it. Without ink there the stroke ends at the white
// row. The fast stroke measurement's candidate test relies on it: a change to
// BridgeWhiteRow that looks further must widen this reach.
// maxWallGap is taken between 0 and kLongestWallGap: the row arithmetic of
// a bridge stays far from overflow whatever the option says.
inline constexpr std::int32_t kLongestWallGap = 255;
inline std::int32_t BridgeRows(const EnhancedOptions& options) {
  return options.oneRowGap ? std::clamp(options.maxWallGap, 0, kLongestWallGap) : 0;
}

// Length in rows of the stroke that leaves row `startRow` at column x going
// `step` (-1 up, +1 down), after up to 5 white rows. `side` is the column a
// wall drifts to per row on a skewed page (-1, 0 or +1).
std::int32_t StrokeLengthEnhanced(const BitPlane& workImage, std::int32_t x, std::int32_t startRow,
                                  std::int32_t step, std::int32_t side,
                                  const EnhancedOptions& options);

// What a stroke of column x that has counted `length` rows does at the white
// row r: it ends (rows 0), or goes on in column x (a side step, or the same
// column over a gap) at row r + rows * step, the `rows` rows from r on counted
// as part of it. StrokeLengthEnhanced's one rule for white rows.
struct StrokeBridge {
  std::int32_t x = 0;
  std::int32_t rows = 0;
};
StrokeBridge BridgeWhiteRow(const BitPlane& workImage, std::int32_t x, std::int32_t r,
                            std::int32_t length, std::int32_t step, std::int32_t side,
                            const EnhancedOptions& options);

// True when a paired row is white lettering in a black band (a section
// bar): both its lines at least 8 rows thick, and fewer than nine of its
// walls in ten within half the median wall width (2 columns at least) of
// that width. Letter gaps are of every width; the walls of a frame are not.
bool IsLetteredBand(const BoxRow& row);

// Removes the rows that IsLetteredBand finds.
void DropLetteredBands(BoxRow*& boxRowList, RecordStore& records);

// True when a paired row, its cells found, is the stems and bars of bold
// lettering: no box was found between its walls, and the median wall is at
// least 4 columns wide.
bool IsLetterStems(const BoxRow& row);

// Removes the rows that IsLetterStems finds.
void DropLetterStems(BoxRow*& boxRowList, RecordStore& records);

// Pairs the candidate rows; rows without a partner leave the list.
void PairBoxRowsEnhanced(BoxRow*& boxRowList, LineSegment*& segmentList, RecordStore& records,
                         const EnhancedOptions& options);

// Erases both lines of every row (and their doubles, outerTopLine and
// outerBottomLine, which detection sets with doubleLines), then its wall
// strips.
void EraseBoxRowsEnhanced(const LineErasure& erasure, BitPlane& workImage, const BoxRow* boxRowList,
                          const EnhancedOptions& options);

// Lines that double a row's top line and its bottom line: within `gap` rows
// of it on either side, covering at least 80 percent of the row's stretch
// and not much more.
struct CompanionLines {
  const LineSegment* ofTop = nullptr;
  const LineSegment* ofBottom = nullptr;
};
CompanionLines FindCompanionLines(const LineSegment* lines, const BoxRow& row, std::int32_t gap);

// Clears one row's wall strips (geometry of the classic strips); with
// stripsKeepStrokes only the ink runs that lie wholly inside a strip; with
// eraseWithinRows the strips end two rows outside the row's lines.
// `firstRow`, when not below 0, is where the strips start at the first wall
// if that is above their usual start (a double top line); `extraBelow` the
// rows a double bottom line adds below the row.
// Runs inside a strip are found a word at a time.
void EraseWallsEnhanced(BitPlane& workImage, const BoxRow& row, const EnhancedOptions& options,
                        std::int32_t firstRow = -1, std::int32_t extraBelow = 0);

// The same strips, pixel by pixel: the reference for EraseWallsEnhanced.
void EraseWallsEnhancedPlain(BitPlane& workImage, const BoxRow& row, const EnhancedOptions& options,
                             std::int32_t firstRow = -1, std::int32_t extraBelow = 0);

// The columns of a paired row that its erasure may change: from its first
// wall's strip to its last wall's, or to the row's ends where they lie
// beyond (rowsToLineEnds).
ColumnWindow RowColumns(const BoxRow& row);

}  // namespace ostrel::engine
