// Line erasure: clears a traced line byte column by byte column along its top
// edge, keeping the pixels of strokes that cross it.
//
// The walk reads the TransitionMap and the TopEdgeMap as line detection left
// them; one map bit stands for a whole WorkImage byte, so the erase works on
// bytes and looks at single pixels only to thin the row above the line.
// Every read outside the WorkImage counts as clear and every write outside it
// is skipped: a rule never reaches into another row.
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

// byte(r, c) &= value, skipped outside the plane.
void AndByteIfInside(BitPlane& image, std::int32_t r, std::int32_t c, std::uint8_t value) {
  if (IsByteInside(image, r, c)) ByteAt(image, r, c) &= value;
}

// Rule A: clears each pixel of byte(y - 1, c) whose two horizontal neighbours
// are both clear in row y - 2, or both clear in its own row. Pixels are
// tested left to right against the current bytes, so a pixel cleared here
// counts as clear for the pixel to its right.
void ThinRowAbove(BitPlane& image, std::int32_t y, std::int32_t c) {
  const std::int32_t above = y - 1;
  const std::int32_t twoAbove = y - 2;
  if (!IsByteInside(image, above, c)) return;
  std::uint8_t& target = ByteAt(image, above, c);
  if (target == 0) return;

  const std::uint8_t leftOfOwn = ByteOrZero(image, above, c - 1);
  const std::uint8_t rightOfOwn = ByteOrZero(image, above, c + 1);
  const std::uint8_t farRow = ByteOrZero(image, twoAbove, c);
  const std::uint8_t leftOfFar = ByteOrZero(image, twoAbove, c - 1);
  const std::uint8_t rightOfFar = ByteOrZero(image, twoAbove, c + 1);

  for (std::uint32_t mask = 0x80; mask != 0; mask >>= 1) {
    const bool farLeft = mask == 0x80 ? (leftOfFar & 0x01) != 0 : (farRow & (mask << 1)) != 0;
    const bool farRight = mask == 0x01 ? (rightOfFar & 0x80) != 0 : (farRow & (mask >> 1)) != 0;
    const bool ownLeft = mask == 0x80 ? (leftOfOwn & 0x01) != 0 : (target & (mask << 1)) != 0;
    const bool ownRight = mask == 0x01 ? (rightOfOwn & 0x80) != 0 : (target & (mask >> 1)) != 0;
    if ((!farLeft && !farRight) || (!ownLeft && !ownRight)) {
      target = static_cast<std::uint8_t>(target & ~mask);
    }
  }
}

struct LineWalk {
  std::int32_t leftRow;  // Y: the line's top transition at its left end
  std::int32_t firstColumn;
  std::int32_t endColumn;  // one past the last column
  std::int32_t imageHeight;
};

// Rules A to E for row y of column c, in that order.
void ApplyRowRules(BitPlane& image, const LineWalk& walk, std::int32_t y, std::int32_t c) {
  const std::int32_t leftRow = walk.leftRow;
  const std::int32_t h = walk.imageHeight;

  // A: thin the row above.
  if (leftRow > kTopRowsWithoutThinning && leftRow < h - 2) ThinRowAbove(image, y, c);

  // B: keep a pixel of the next row only above ink in the row after it.
  if (leftRow > kTopRowsWithoutThinning && leftRow < h - 3 && ByteOrZero(image, y + 1, c) != 0) {
    AndByteIfInside(image, y + 1, c, ByteOrZero(image, y + 2, c));
  }

  // C: keep a pixel of this row only under ink in the row above.
  if (leftRow < h - 1) AndByteIfInside(image, y, c, ByteOrZero(image, y - 1, c));

  // D and E: the bytes just outside the chain's ends, against the row two above.
  if (c == walk.firstColumn) {
    AndByteIfInside(image, y, c - 1, ByteOrZero(image, y - 2, c - 1));
  }
  if (c == walk.endColumn - 1 && walk.endColumn < image.stride) {
    AndByteIfInside(image, y, walk.endColumn, ByteOrZero(image, y - 2, walk.endColumn));
  }
}

// Distance from the walk row down to the next transition of column c, or 0
// when there is none down to the map's last row.
std::int32_t RunLengthBelow(const BitPlane& transitions, std::int32_t row, std::int32_t c) {
  for (std::int32_t j = 1; row + j < transitions.height; ++j) {
    if (MapBit(transitions, c, row + j)) return j;
  }
  return 0;
}

// The walk row for the next column: one row up, the same row or one row down,
// in that order of preference; the row stays when the top edge is lost.
std::int32_t FollowTopEdge(const BitPlane& topEdges, std::int32_t row, std::int32_t nextColumn) {
  if (MapBit(topEdges, nextColumn, row - 1)) return row - 1;
  if (MapBit(topEdges, nextColumn, row)) return row;
  if (MapBit(topEdges, nextColumn, row + 1)) return row + 1;
  return row;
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
  if (line == nullptr) return 2;
  const BitPlane& transitions = state.transitionMap;
  const BitPlane& topEdges = state.topEdgeMap;

  const LineWalk walk{line->leftY, line->leftX / 8 + 1, line->rightX / 8, workImage.height};
  const std::int32_t thickness = line->thickness;
  if (walk.firstColumn >= walk.endColumn || !MapBit(transitions, walk.firstColumn, walk.leftRow)) {
    return 0;
  }

  std::int32_t row = walk.leftRow;
  for (std::int32_t c = walk.firstColumn; c < walk.endColumn; ++c) {
    const std::int32_t runLength = RunLengthBelow(transitions, row, c);
    const bool strokeCrosses = runLength >= thickness + kCrossingExtraRows;
    if (runLength > 0 && !strokeCrosses) {
      // The line's rows in this column and the row below them.
      for (std::int32_t y = row + 1; y <= row + runLength + 1; ++y) {
        ApplyRowRules(workImage, walk, y, c);
      }
    }
    row = FollowTopEdge(topEdges, row, c + 1);
  }
  return 0;
}

}  // namespace ostrel::engine
