// The rules of the line erase, shared by the fast walk and its plain
// reference: the byte accessors, rules A to E for one row of a column, the
// run-length search down the TransitionMap and the edge following on the
// TopEdgeMap. Internal to the erase folder.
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

// Rule A: thins byte(y - 1, c) against its neighbours in its own row and in
// row y - 2. The fast walk decides the byte's eight pixels at once, the plain
// one pixel by pixel.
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
  bytes.Write(above, c, kWholeByte ? ThinByte(neighbourhood) : ThinBytePixelByPixel(neighbourhood));
}

struct LineWalk {
  std::int32_t leftRow;  // Y: the line's top transition at its left end
  std::int32_t firstColumn;
  std::int32_t endColumn;  // one past the last column
  bool thinAbove;          // rule A applies (decided by Y for the whole walk)
  bool keepBelow;          // rule B applies
  bool keepAbove;          // rule C applies
  bool rightEndInside;     // byte cEnd exists in the row (rule E)
};

// Rules A to E for row y of column c, in that order.
template <bool kWholeByte, typename Bytes>
void ApplyRowRules(const Bytes& bytes, const LineWalk& walk, std::int32_t y, std::int32_t c) {
  // A: thin the row above.
  if (walk.thinAbove) ThinRowAbove<kWholeByte>(bytes, y, c);

  // B: keep a pixel of the next row only above ink in the row after it.
  if (walk.keepBelow && bytes.Read(y + 1, c) != 0) bytes.And(y + 1, c, bytes.Read(y + 2, c));

  // C: keep a pixel of this row only under ink in the row above.
  if (walk.keepAbove) bytes.And(y, c, bytes.Read(y - 1, c));

  // D and E: the bytes just outside the chain's ends, against the row two above.
  if (c == walk.firstColumn) bytes.And(y, c - 1, bytes.Read(y - 2, c - 1));
  if (c == walk.endColumn - 1 && walk.rightEndInside) {
    bytes.And(y, walk.endColumn, bytes.Read(y - 2, walk.endColumn));
  }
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

// Rules D and E alone for rows firstRow to lastRow of column c.
template <typename Bytes>
void ApplyEndRules(const Bytes& bytes, const LineWalk& walk, std::int32_t firstRow,
                   std::int32_t lastRow, std::int32_t c) {
  const bool atRightEnd = c == walk.endColumn - 1 && walk.rightEndInside;
  if (c != walk.firstColumn && !atRightEnd) return;
  for (std::int32_t y = firstRow; y <= lastRow; ++y) {
    if (c == walk.firstColumn) bytes.And(y, c - 1, bytes.Read(y - 2, c - 1));
    if (atRightEnd) bytes.And(y, walk.endColumn, bytes.Read(y - 2, walk.endColumn));
  }
}

// The walk with direct access where a column's reads cannot leave the
// planes; gives the bits of the plain walk. kWalkDone, or kWalkWithoutLine.
int EraseAlongTopEdgeFast(const LineEvidenceMaps& maps, BitPlane& workImage,
                          const LineSegment* line);

}  // namespace ostrel::engine::line_rules
