/* SPDX-License-Identifier: Apache-2.0 */
// Box erasure: the two lines and the wall strips of every accepted row.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/bit_plane.h"
#include "engine/records.h"

namespace ostrel::engine {

// The maps line detection left, which the erase walks along a line: the
// TransitionMap finds the line's rows in each column, the TopEdgeMap its
// top edge from column to column.
struct LineEvidenceMaps {
  const BitPlane& transitionMap;
  const BitPlane& topEdgeMap;
};

// What line erasure reads besides the image and the line: the maps, and the
// kinds of line to erase (SegmentKind bits of the stored EngineParams).
struct LineErasure {
  LineEvidenceMaps maps;
  std::uint8_t eraseSelection = 0;
};

// Result codes of EraseLine.
inline constexpr int kEraseDone = 0;
inline constexpr int kEraseNoLine = 5001;
inline constexpr int kEraseNotSelected = -1;

// Result codes of the walk along a line's top edge (EraseLineKeepingStrokes).
inline constexpr int kWalkDone = 0;
inline constexpr int kWalkWithoutLine = 2;

// Erases every row of `boxRowList` in list order.
void EraseBoxRows(const LineErasure& erasure, BitPlane& workImage, const BoxRow* boxRowList);

// Erases the row's top line, its bottom line, then its wall strips.
void EraseBoxRow(const LineErasure& erasure, BitPlane& workImage, const BoxRow& row);

// The pixel columns firstX to lastX, where a line erase may change ink.
struct ColumnWindow {
  std::int32_t firstX = 0;
  std::int32_t lastX = std::numeric_limits<std::int32_t>::max() - 8;
};

// Erases a line (a group member by member) when its kind is selected:
// kEraseDone, kEraseNoLine without a line, kEraseNotSelected. With a window,
// only the line's pixels in the window's columns go (the rest of a line
// that runs past a row of boxes stays).
int EraseLine(const LineErasure& erasure, BitPlane& workImage, const LineSegment* line,
              const ColumnWindow& window = {});

// The byte-wise erase along the line's top edge that keeps crossing strokes:
// kWalkDone, or kWalkWithoutLine.
int EraseLineKeepingStrokes(const LineEvidenceMaps& maps, BitPlane& workImage,
                            const LineSegment* line, const ColumnWindow& window = {});

// The same erase column by column, with every byte access checked against
// the image and the row above thinned pixel by pixel; the reference against
// which EraseLineKeepingStrokes is tested.
int EraseLineKeepingStrokesPlain(const LineEvidenceMaps& maps, BitPlane& workImage,
                                 const LineSegment* line);

// Clears one vertical strip per wall of the row's downTicks.
void EraseWalls(BitPlane& workImage, const BoxRow& row);

// Clears the pixels of columns x0 to x1 - 1 (0 <= x0, x1 <= 8 * stride) in
// rows firstRow to firstRow + rowCount - 1; rows outside the image are not
// written. ClearStrip clears a row of the strip with one masked word when the
// strip lies within eight bytes, else byte by byte; ClearStripPlain
// walks a bit mask down each column and is kept as its reference.
void ClearStrip(BitPlane& image, std::int32_t x0, std::int32_t x1, std::int32_t firstRow,
                std::int32_t rowCount);
void ClearStripPlain(BitPlane& image, std::int32_t x0, std::int32_t x1, std::int32_t firstRow,
                     std::int32_t rowCount);

}  // namespace ostrel::engine
