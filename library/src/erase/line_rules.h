/* SPDX-License-Identifier: Apache-2.0 */
// The rules of the line erase, shared by the fast walk and its plain
// reference: the byte accessors, the rules for one row of a column, the
// run-length search down the TransitionMap and the edge following on the
// TopEdgeMap. Internal to the erase folder.
//
// For row y of the line in column c the rules are, in this order:
//  - ThinRowAbove: the row just above the line loses the pixels that only
//    the line held up (row_thinning.h);
//  - KeepStrokesGoingOnBelow: the row just below the line keeps only the
//    pixels above ink in the row after it;
//  - KeepStrokesComingFromAbove: row y keeps only the pixels under ink in
//    the row above it;
//  - TrimBeyondEnds: in the end columns, the byte just beyond the line's end
//    keeps only the pixels under ink two rows above.
// So a stroke that crosses the line survives it, and the line goes.
#pragma once

#include <cstdint>

#include "engine/bit_plane.h"
#include "erase/erase.h"
#include "erase/row_thinning.h"

namespace ostrel::engine::line_rules {

// Ink above and below the line by this many rows more than its thickness
// marks a stroke passing through the column, which is then left alone.
constexpr std::int32_t kCrossingExtraRows = 4;

// Line rows at or above this row get neither the thinning nor the
// continuity-below rule: rows y - 2 and y + 2 would leave the image.
constexpr std::int32_t kTopRowsWithoutThinning = 2;

inline bool MapBit(const BitPlane& map, std::int32_t column, std::int32_t row) {
  return TestBitOrClear(map, column, row);
}

// Reads outside the image are 0, writes outside it are skipped.
struct CheckedBytes {
  BitPlane& image;
  std::uint8_t Read(std::int32_t r, std::int32_t c) const { return ByteOrZero(image, r, c); }
  void And(std::int32_t r, std::int32_t c, std::uint8_t value) const {
    if (IsByteInside(image, r, c)) ByteAt(image, r, c) &= value;
  }
  void Write(std::int32_t r, std::int32_t c, std::uint8_t value) const {
    if (IsByteInside(image, r, c)) ByteAt(image, r, c) = value;
  }
};

// For positions known to lie inside the image.
struct DirectBytes {
  ByteView image;
  std::uint8_t Read(std::int32_t r, std::int32_t c) const { return image.At(r, c); }
  void And(std::int32_t r, std::int32_t c, std::uint8_t value) const { image.At(r, c) &= value; }
  void Write(std::int32_t r, std::int32_t c, std::uint8_t value) const { image.At(r, c) = value; }
};

// Thins byte(y - 1, c) against its neighbours in its own row and in row
// y - 2. The fast walk decides the byte's eight pixels at once, the plain one
// pixel by pixel.
template <bool kWholeByte, typename Bytes>
void ThinRowAbove(const Bytes& bytes, std::int32_t y, std::int32_t c) {
  const std::int32_t above = y - 1;
  const std::int32_t twoAbove = y - 2;
  const std::uint8_t target = bytes.Read(above, c);
  if (target == 0) return;
  const ThinningBytes neighbourhood{target,
                                    bytes.Read(above, c - 1),
                                    bytes.Read(above, c + 1),
                                    bytes.Read(twoAbove, c),
                                    bytes.Read(twoAbove, c - 1),
                                    bytes.Read(twoAbove, c + 1)};
  bytes.Write(above, c, kWholeByte ? ThinByte(neighbourhood) : ThinBytePlain(neighbourhood));
}

struct LineWalk {
  std::int32_t leftRow;  // Y: the line's top transition at its left end
  std::int32_t firstColumn;
  std::int32_t endColumn;  // one past the last column
  // Which rules apply, decided by the left end's row for the whole walk.
  bool thinAbove;       // ThinRowAbove
  bool keepBelow;       // KeepStrokesGoingOnBelow
  bool keepAbove;       // KeepStrokesComingFromAbove
  bool rightEndInside;  // byte endColumn exists in the row (TrimBeyondEnds)
};

// The pixels of `below` that stand above ink in `twoBelow`.
inline std::uint8_t StrokesGoingOnBelow(std::uint8_t below, std::uint8_t twoBelow) {
  return static_cast<std::uint8_t>(below & twoBelow);
}

// The pixels of `own` that stand under ink in `above`.
inline std::uint8_t StrokesComingFromAbove(std::uint8_t own, std::uint8_t above) {
  return static_cast<std::uint8_t>(own & above);
}

// Row y + 1, just below the line's row y, keeps only its strokes that go on
// into row y + 2.
template <typename Bytes>
void KeepStrokesGoingOnBelow(const Bytes& bytes, std::int32_t y, std::int32_t c) {
  const std::uint8_t below = bytes.Read(y + 1, c);
  if (below != 0) bytes.Write(y + 1, c, StrokesGoingOnBelow(below, bytes.Read(y + 2, c)));
}

// Row y keeps only the strokes that come from row y - 1; returns what stays.
template <typename Bytes>
std::uint8_t KeepStrokesComingFromAbove(const Bytes& bytes, std::int32_t y, std::int32_t c,
                                        std::uint8_t above) {
  const std::uint8_t kept = StrokesComingFromAbove(bytes.Read(y, c), above);
  bytes.Write(y, c, kept);
  return kept;
}

// In the line's end columns, the byte just beyond the end keeps in row y only
// the pixels under ink in row y - 2.
template <typename Bytes>
void TrimBeyondEnds(const Bytes& bytes, const LineWalk& walk, std::int32_t y, std::int32_t c) {
  if (c == walk.firstColumn) bytes.And(y, c - 1, bytes.Read(y - 2, c - 1));
  if (c == walk.endColumn - 1 && walk.rightEndInside) {
    bytes.And(y, walk.endColumn, bytes.Read(y - 2, walk.endColumn));
  }
}

// Every rule for row y of column c, in order.
template <bool kWholeByte, typename Bytes>
void ApplyRowRules(const Bytes& bytes, const LineWalk& walk, std::int32_t y, std::int32_t c) {
  if (walk.thinAbove) ThinRowAbove<kWholeByte>(bytes, y, c);
  if (walk.keepBelow) KeepStrokesGoingOnBelow(bytes, y, c);
  if (walk.keepAbove) KeepStrokesComingFromAbove(bytes, y, c, bytes.Read(y - 1, c));
  TrimBeyondEnds(bytes, walk, y, c);
}

// The walk of a line; the rules' conditions use its left-end row throughout.
inline LineWalk StartWalk(const BitPlane& workImage, const LineSegment& line) {
  const std::int32_t leftRow = line.leftY;
  const std::int32_t h = workImage.height;
  const std::int32_t endColumn = line.rightX / 8;
  const bool belowTopRows = leftRow > kTopRowsWithoutThinning;
  const bool thinAbove = belowTopRows && leftRow < h - 2;
  const bool keepBelow = belowTopRows && leftRow < h - 3;
  const bool keepAbove = leftRow < h - 1;
  return {leftRow,   line.leftX / 8 + 1,          endColumn, thinAbove, keepBelow,
          keepAbove, endColumn < workImage.stride};
}

// Distance from the walk row down to the next transition of column c, looked
// for up to `limit` rows down; `limit` when there is none that close, also at
// the map's last row. A run of `limit` rows or more leaves the column as it
// is, and so does a column without a transition below, so the search never
// needs to go further.
inline std::int32_t RunLengthBelow(const BitPlane& transitions, std::int32_t row, std::int32_t c,
                                   std::int32_t limit) {
  for (std::int32_t j = 1; j < limit && row + j < transitions.height; ++j) {
    if (MapBit(transitions, c, row + j)) return j;
  }
  return limit;
}

// The walk row for the next column: one row up, the same row or one row down,
// in that order of preference; the row stays when the top edge is lost.
inline std::int32_t FollowTopEdge(const BitPlane& topEdges, std::int32_t row,
                                  std::int32_t nextColumn) {
  if (MapBit(topEdges, nextColumn, row - 1)) return row - 1;
  if (MapBit(topEdges, nextColumn, row)) return row;
  if (MapBit(topEdges, nextColumn, row + 1)) return row + 1;
  return row;
}

// True when rows firstRow - 2 to lastRow + 2 and bytes c - 1 to c + 1 all lie
// inside an image of `height` rows of `stride` bytes: every access of the
// rules for rows firstRow to lastRow.
inline bool NeighbourhoodInside(std::int32_t height, std::int32_t stride, std::int32_t firstRow,
                                std::int32_t lastRow, std::int32_t c) {
  return firstRow >= 2 && lastRow + 2 < height && c >= 1 && c + 1 < stride;
}

// TrimBeyondEnds alone for rows firstRow to lastRow of column c.
template <typename Bytes>
void TrimBeyondEndsInRows(const Bytes& bytes, const LineWalk& walk, std::int32_t firstRow,
                          std::int32_t lastRow, std::int32_t c) {
  const bool atRightEnd = c == walk.endColumn - 1 && walk.rightEndInside;
  if (c != walk.firstColumn && !atRightEnd) return;
  for (std::int32_t y = firstRow; y <= lastRow; ++y) TrimBeyondEnds(bytes, walk, y, c);
}

// The walk with direct access where a column's reads cannot leave the
// planes; gives the bits of the plain walk. Pixels outside `window` keep
// their ink (the walk still follows the line from its left end).
// kWalkDone, or kWalkWithoutLine.
int EraseAlongTopEdgeFast(const LineEvidenceMaps& maps, BitPlane& workImage,
                          const LineSegment* line, const ColumnWindow& window = {});

}  // namespace ostrel::engine::line_rules
