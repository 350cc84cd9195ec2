// Line erasure: clears a traced line byte column by byte column along its top
// edge, keeping the pixels of strokes that cross it.
//
// The walk reads the TransitionMap and the TopEdgeMap as line detection left
// them; one map bit stands for a whole WorkImage byte, so the erase works on
// bytes and looks at single pixels only to thin the row above the line.
// Every read outside the WorkImage counts as clear and every write outside it
// is skipped: a rule never reaches into another row.
//
// The rules of a column are applied through one of two byte accessors: the
// checked one tests every access against the image, the direct one is used
// for columns whose whole neighbourhood lies inside the image, where the
// tests cannot fail. EraseLineKeepingStrokesPlain uses the checked accessor
// everywhere and serves as the reference of the two.
#include "erase/erase.h"

namespace ostrel::engine {
namespace {

// Ink above and below the line by this many rows more than its thickness
// marks a stroke passing through the column, which is then left alone.
constexpr std::int32_t kCrossingExtraRows = 4;

// Line rows at or above this row get neither the thinning nor the
// continuity-below rule: rows y - 2 and y + 2 would leave the image.
constexpr std::int32_t kTopRowsWithoutThinning = 2;

bool MapBit(const BitPlane& map, std::int32_t column, std::int32_t row) {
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

// Rule A: clears each pixel of byte(y - 1, c) whose two horizontal neighbours
// are both clear in row y - 2, or both clear in its own row. Pixels are
// tested left to right against the current bytes, so a pixel cleared here
// counts as clear for the pixel to its right.
template <typename Bytes>
void ThinRowAbove(const Bytes& bytes, std::int32_t y, std::int32_t c) {
  const std::int32_t above = y - 1;
  const std::int32_t twoAbove = y - 2;
  std::uint8_t target = bytes.Read(above, c);
  if (target == 0) return;

  const std::uint8_t leftOfOwn = bytes.Read(above, c - 1);
  const std::uint8_t rightOfOwn = bytes.Read(above, c + 1);
  const std::uint8_t farRow = bytes.Read(twoAbove, c);
  const std::uint8_t leftOfFar = bytes.Read(twoAbove, c - 1);
  const std::uint8_t rightOfFar = bytes.Read(twoAbove, c + 1);

  for (std::uint32_t mask = 0x80; mask != 0; mask >>= 1) {
    const bool farLeft = mask == 0x80 ? (leftOfFar & 0x01) != 0 : (farRow & (mask << 1)) != 0;
    const bool farRight = mask == 0x01 ? (rightOfFar & 0x80) != 0 : (farRow & (mask >> 1)) != 0;
    const bool ownLeft = mask == 0x80 ? (leftOfOwn & 0x01) != 0 : (target & (mask << 1)) != 0;
    const bool ownRight = mask == 0x01 ? (rightOfOwn & 0x80) != 0 : (target & (mask >> 1)) != 0;
    if ((!farLeft && !farRight) || (!ownLeft && !ownRight)) {
      target = static_cast<std::uint8_t>(target & ~mask);
    }
  }
  bytes.Write(above, c, target);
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
template <typename Bytes>
void ApplyRowRules(const Bytes& bytes, const LineWalk& walk, std::int32_t y, std::int32_t c) {
  // A: thin the row above.
  if (walk.thinAbove) ThinRowAbove(bytes, y, c);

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

// Distance from the walk row down to the next transition of column c, looked
// for up to `limit` rows down; `limit` when there is none that close, also at
// the map's last row. A run of `limit` rows or more leaves the column as it
// is, and so does a column without a transition below, so the search never
// needs to go further.
std::int32_t RunLengthBelow(const BitPlane& transitions, std::int32_t row, std::int32_t c,
                            std::int32_t limit) {
  for (std::int32_t j = 1; j < limit && row + j < transitions.height; ++j) {
    if (MapBit(transitions, c, row + j)) return j;
  }
  return limit;
}

// RunLengthBelow with a cursor stepping down the map column, for a column
// inside the map and a walk row at 0 or below: the same answer without a
// bounds test per row.
std::int32_t RunLengthBelowByCursor(const BitPlane& transitions, std::int32_t row, std::int32_t c,
                                    std::int32_t limit) {
  if (c < 0 || c >= 8 * transitions.stride || row < 0 || row + 1 >= transitions.height) {
    return RunLengthBelow(transitions, row, c, limit);
  }
  BitCursor at = BitCursor::At(transitions, c, row + 1);
  for (std::int32_t j = 1; j < limit && row + j < transitions.height; ++j) {
    if (at.Test(transitions)) return j;
    at.NextRow(transitions.stride);
  }
  return limit;
}

// The walk row for the next column: one row up, the same row or one row down,
// in that order of preference; the row stays when the top edge is lost.
std::int32_t FollowTopEdge(const BitPlane& topEdges, std::int32_t row, std::int32_t nextColumn) {
  if (MapBit(topEdges, nextColumn, row - 1)) return row - 1;
  if (MapBit(topEdges, nextColumn, row)) return row;
  if (MapBit(topEdges, nextColumn, row + 1)) return row + 1;
  return row;
}

// True when rows firstRow - 2 to lastRow + 2 and bytes c - 1 to c + 1 all lie
// inside the image: every access of the rules for rows firstRow to lastRow.
bool NeighbourhoodInside(const BitPlane& image, std::int32_t firstRow, std::int32_t lastRow,
                         std::int32_t c) {
  return firstRow >= 2 && lastRow + 2 < image.height && c >= 1 && c + 1 < image.stride;
}

template <bool kDirectInside>
int EraseAlongTopEdge(const EngineState& state, BitPlane& workImage, const LineSegment* line) {
  if (line == nullptr) return 2;
  const BitPlane& transitions = state.transitionMap;
  const BitPlane& topEdges = state.topEdgeMap;

  const std::int32_t leftRow = line->leftY;
  const std::int32_t h = workImage.height;
  const std::int32_t endColumn = line->rightX / 8;
  const LineWalk walk{leftRow,
                      line->leftX / 8 + 1,
                      endColumn,
                      leftRow > kTopRowsWithoutThinning &&
                          leftRow<h - 2, leftRow> kTopRowsWithoutThinning && leftRow < h - 3,
                      leftRow < h - 1,
                      endColumn < workImage.stride};
  if (walk.firstColumn >= walk.endColumn || !MapBit(transitions, walk.firstColumn, walk.leftRow)) {
    return 0;
  }

  // A run of this length or more is a stroke passing through the line.
  const std::int32_t crossingLength = line->thickness + kCrossingExtraRows;
  const CheckedBytes checked{workImage};
  const DirectBytes direct{ByteView(workImage)};
  std::int32_t row = walk.leftRow;
  for (std::int32_t c = walk.firstColumn; c < walk.endColumn; ++c) {
    const std::int32_t runLength = kDirectInside
                                       ? RunLengthBelowByCursor(transitions, row, c, crossingLength)
                                       : RunLengthBelow(transitions, row, c, crossingLength);
    if (runLength < crossingLength) {
      // The line's rows in this column and the row below them.
      const std::int32_t firstRow = row + 1;
      const std::int32_t lastRow = row + runLength + 1;
      if (kDirectInside && NeighbourhoodInside(workImage, firstRow, lastRow, c)) {
        for (std::int32_t y = firstRow; y <= lastRow; ++y) ApplyRowRules(direct, walk, y, c);
      } else {
        for (std::int32_t y = firstRow; y <= lastRow; ++y) ApplyRowRules(checked, walk, y, c);
      }
    }
    row = FollowTopEdge(topEdges, row, c + 1);
  }
  return 0;
}

}  // namespace

int EraseLine(const EngineState& state, BitPlane& workImage, const LineSegment* line) {
  if (line == nullptr) return kEraseNoLine;
  // A group is selected by its own kind only, whatever its members are.
  if ((line->kind & state.params.eraseSelection) == 0) return kEraseNotSelected;
  if (line->members != nullptr) {
    for (const LineSegment* member = line->members; member != nullptr; member = member->next) {
      EraseLineKeepingStrokes(state, workImage, member);
    }
    return 0;
  }
  EraseLineKeepingStrokes(state, workImage, line);
  return 0;
}

int EraseLineKeepingStrokes(const EngineState& state, BitPlane& workImage,
                            const LineSegment* line) {
  return EraseAlongTopEdge<true>(state, workImage, line);
}

int EraseLineKeepingStrokesPlain(const EngineState& state, BitPlane& workImage,
                                 const LineSegment* line) {
  return EraseAlongTopEdge<false>(state, workImage, line);
}

}  // namespace ostrel::engine
