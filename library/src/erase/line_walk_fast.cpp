// SPDX-License-Identifier: Apache-2.0
// The fast walk of the line erase. It gives the bits of the plain walk
// (line_erasure.cpp) with less work per column:
//  - the planes' addresses and sizes are held in locals, and bounds tests
//    are made once per column, not once per access;
//  - ThinRowAbove decides the eight pixels of a byte at once, and a column
//    that is not an end column carries the bytes its rules leave from row to
//    row;
//  - a column is cleared at once from the first row whose byte above is
//    clear, which is where every further rule of the column has a known
//    outcome;
//  - along a plain stretch of the line, where the walk keeps its row and the
//    TransitionMap shows the same run for a whole map byte, eight columns
//    are decided from one map byte and cleared eight bytes to a word.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "erase/line_rules.h"

namespace ostrel::engine::line_rules {
namespace {

// Clears rows y to lastRow of column c and keeps the strokes going on below
// the last row: what the rules do from row y on once the byte above row y is
// clear (and KeepStrokesComingFromAbove applies). ThinRowAbove then finds
// nothing more to thin in this column and KeepStrokesComingFromAbove clears
// the rows one after the other; of the KeepStrokesGoingOnBelow steps on the
// way only the last one, on the row below lastRow, leaves a mark.
void ClearColumnFrom(const DirectBytes& bytes, const LineWalk& walk, std::int32_t y,
                     std::int32_t lastRow, std::int32_t c) {
  for (std::int32_t cleared = y; cleared <= lastRow; ++cleared) bytes.Write(cleared, c, 0);
  if (walk.keepBelow) KeepStrokesGoingOnBelow(bytes, lastRow, c);
}

// Every rule for rows firstRow to lastRow of a column whose neighbourhood
// lies inside the image, cleared at once from the first row whose byte above
// is clear. TrimBeyondEnds touches other bytes, which nothing else of the
// column reads any more, so it follows for the cleared rows.
void EraseColumnInside(const DirectBytes& bytes, const LineWalk& walk, std::int32_t firstRow,
                       std::int32_t lastRow, std::int32_t c) {
  for (std::int32_t y = firstRow; y <= lastRow; ++y) {
    if (walk.keepAbove && bytes.Read(y - 1, c) == 0) {
      ClearColumnFrom(bytes, walk, y, lastRow, c);
      TrimBeyondEndsInRows(bytes, walk, y, lastRow, c);
      return;
    }
    ApplyRowRules<true>(bytes, walk, y, c);
  }
}

// EraseColumnInside for a column that is not an end column of the line, so
// that TrimBeyondEnds does not apply and nothing changes the bytes beside the
// column while it is erased. The bytes that one row's rules leave behind are
// then the ones the next row's ThinRowAbove reads: they are carried from row
// to row instead of being read again.
void EraseInteriorColumn(const DirectBytes& bytes, const LineWalk& walk, std::int32_t firstRow,
                         std::int32_t lastRow, std::int32_t c) {
  // Bytes c - 1, c and c + 1 of rows y - 2 (far) and y - 1 (own, of which
  // only byte c changes here) for the first row.
  std::uint8_t farRow = bytes.Read(firstRow - 2, c);
  std::uint8_t leftOfFar = bytes.Read(firstRow - 2, c - 1);
  std::uint8_t rightOfFar = bytes.Read(firstRow - 2, c + 1);
  std::uint8_t above = bytes.Read(firstRow - 1, c);
  for (std::int32_t y = firstRow; y <= lastRow; ++y) {
    if (walk.keepAbove && above == 0) {
      ClearColumnFrom(bytes, walk, y, lastRow, c);
      return;
    }
    const std::uint8_t leftOfOwn = bytes.Read(y - 1, c - 1);
    const std::uint8_t rightOfOwn = bytes.Read(y - 1, c + 1);
    // The rules of ApplyRowRules, with the carried bytes.
    if (walk.thinAbove && above != 0) {
      above = ThinByte({above, leftOfOwn, rightOfOwn, farRow, leftOfFar, rightOfFar});
      bytes.Write(y - 1, c, above);
    }
    if (walk.keepBelow) KeepStrokesGoingOnBelow(bytes, y, c);
    const std::uint8_t current =
        walk.keepAbove ? KeepStrokesComingFromAbove(bytes, y, c, above) : bytes.Read(y, c);
    // Row y - 1 becomes the far row of the next row, row y its own row.
    farRow = above;
    leftOfFar = leftOfOwn;
    rightOfFar = rightOfOwn;
    above = current;
  }
}

// The planes of the fast walk, with their addresses and sizes held here: a
// byte written to the WorkImage could otherwise alias the planes' fields and
// make the compiler load them again.
struct WalkPlanes {
  WalkPlanes(const LineEvidenceMaps& maps, BitPlane& workImage)
      : checked{workImage},
        direct{ByteView(workImage)},
        height(workImage.height),
        stride(workImage.stride),
        transitions(maps.transitionMap),
        transitionRows(maps.transitionMap.height),
        transitionColumns(8 * maps.transitionMap.stride),
        topEdges(maps.topEdgeMap),
        topEdgeRows(maps.topEdgeMap.height),
        topEdgeColumns(8 * maps.topEdgeMap.stride),
        transitionMap(maps.transitionMap),
        topEdgeMap(maps.topEdgeMap) {}

  CheckedBytes checked;
  DirectBytes direct;
  std::int32_t height;
  std::int32_t stride;
  ConstByteView transitions;
  std::int32_t transitionRows;
  std::int32_t transitionColumns;
  ConstByteView topEdges;
  std::int32_t topEdgeRows;
  std::int32_t topEdgeColumns;
  const BitPlane& transitionMap;  // for the checked reads at the map's borders
  const BitPlane& topEdgeMap;
};

// RunLengthBelow without a bounds test per row.
std::int32_t RunLengthBelowFast(const WalkPlanes& planes, std::int32_t row, std::int32_t c,
                                std::int32_t limit) {
  if (c < 0 || c >= planes.transitionColumns || row < 0) {
    return RunLengthBelow(planes.transitionMap, row, c, limit);
  }
  // The rows the search may look at: below the walk row, inside the map.
  const std::int32_t lastStep = std::min(limit - 1, planes.transitionRows - 1 - row);
  for (std::int32_t j = 1; j <= lastStep; ++j) {
    if (planes.transitions.Test(c, row + j)) return j;
  }
  return limit;
}

// FollowTopEdge without bounds tests where the three rows lie inside the map.
inline std::int32_t FollowTopEdgeFast(const WalkPlanes& planes, std::int32_t row,
                                      std::int32_t nextColumn) {
  if (nextColumn < 0 || nextColumn >= planes.topEdgeColumns || row < 1 ||
      row + 1 >= planes.topEdgeRows) {
    return FollowTopEdge(planes.topEdgeMap, row, nextColumn);
  }
  if (planes.topEdges.Test(nextColumn, row - 1)) return row - 1;
  if (planes.topEdges.Test(nextColumn, row)) return row;
  if (planes.topEdges.Test(nextColumn, row + 1)) return row + 1;
  return row;
}

constexpr std::int32_t kWordBytes = 8;

// What the rules do from the first row on to those of the eight columns from
// c whose byte above that row is clear (ClearColumnFrom for each): rows
// firstRow to lastRow cleared, and the strokes going on below the last row kept.
// `columns` holds 0xFF in the bytes of those columns, in memory order.
void ClearColumnsBelowClearBytes(const ByteView& bytes, const LineWalk& walk, std::int32_t firstRow,
                                 std::int32_t lastRow, std::int32_t c, std::uint64_t columns) {
  const std::uint64_t keep = ~columns;
  for (std::int32_t y = firstRow; y <= lastRow; ++y) {
    bytes.SetEightBytes(y, c, bytes.EightBytes(y, c) & keep);
  }
  if (walk.keepBelow) {
    bytes.SetEightBytes(
        lastRow + 1, c,
        bytes.EightBytes(lastRow + 1, c) & (keep | bytes.EightBytes(lastRow + 2, c)));
  }
}

// Words whose bytes 0 to k - 1 in memory order are 0xFF and the others 0, for
// k from 0 to 8: the columns c to c + k - 1 of an eight-byte word from c.
const std::array<std::uint64_t, kWordBytes + 1>& LeadingColumns() {
  static const std::array<std::uint64_t, kWordBytes + 1> masks = [] {
    std::array<std::uint64_t, kWordBytes + 1> words{};
    for (std::int32_t k = 0; k <= kWordBytes; ++k) {
      std::uint8_t leading[kWordBytes] = {};
      std::memset(leading, 0xFF, static_cast<std::size_t>(k));
      std::memcpy(&words[static_cast<std::size_t>(k)], leading, sizeof leading);
    }
    return words;
  }();
  return masks;
}

// Columns c to c + 7 (one map byte, c a multiple of 8, none of them an end
// column of the line), handled together when the walk keeps its row from each
// of them to the next and their transitions agree: either every column is
// left alone by the crossing test, or every column has the same run length.
// Then the map is read once for all eight. Where all eight bytes above the
// first row are clear, EraseColumnInside would clear every column from that
// row, so the eight bytes go in one word; otherwise the columns with ink
// above are erased one after the other and the others a word at a time. False, with nothing
// changed, when the columns differ or their rows would leave the image; they are then taken one by
// one.
bool EraseEightColumnsAtOnce(const WalkPlanes& planes, const LineWalk& walk, std::int32_t row,
                             std::int32_t c, std::int32_t crossingLength) {
  if (row < 1 || row + 1 >= planes.topEdgeRows || c + 8 > planes.topEdgeColumns ||
      c + 8 > planes.transitionColumns) {
    return false;
  }
  const std::int32_t mapByte = c >> 3;
  // The walk moves on from columns c to c + 6 to the next one; their bits
  // are the seven lower ones of the map byte (column c is bit 0x80).
  constexpr std::uint8_t kNextColumns = 0x7F;
  if ((planes.topEdges.At(row - 1, mapByte) & kNextColumns) != 0) return false;  // a step up
  const auto staysOnRow = static_cast<std::uint8_t>(planes.topEdges.At(row, mapByte) |
                                                    ~planes.topEdges.At(row + 1, mapByte));
  if ((staysOnRow & kNextColumns) != kNextColumns) return false;  // a step down

  const std::int32_t lastStep = std::min(crossingLength - 1, planes.transitionRows - 1 - row);
  std::int32_t runLength = crossingLength;
  for (std::int32_t j = 1; j <= lastStep; ++j) {
    const std::uint8_t transitionBits = planes.transitions.At(row + j, mapByte);
    if (transitionBits == 0) continue;
    if (transitionBits != 0xFF) return false;  // the columns' runs differ
    runLength = j;
    break;
  }
  if (runLength == crossingLength) return true;  // every column is crossed

  // The line's rows and the row below them, with the neighbourhood of every
  // column inside the image.
  const std::int32_t firstRow = row + 1;
  const std::int32_t lastRow = row + runLength + 1;
  if (lastRow + 2 >= planes.height || c + 8 >= planes.stride) return false;
  const ByteView& bytes = planes.direct.image;
  const std::uint64_t aboveWord = bytes.EightBytes(row, c);
  const auto& leading = LeadingColumns();
  if (aboveWord == 0) {
    ClearColumnsBelowClearBytes(bytes, walk, firstRow, lastRow, c, leading[kWordBytes]);
    return true;
  }
  // Columns with ink above are erased one by one; the clear ones between
  // them go together, after the column to their left and before the one to
  // their right, as the walk would take them.
  std::uint8_t above[kWordBytes];
  std::memcpy(above, &aboveWord, sizeof above);
  std::int32_t pendingFrom = 0;  // the first column not yet erased
  for (std::int32_t k = 0; k < kWordBytes; ++k) {
    if (above[k] == 0) continue;
    if (pendingFrom < k) {
      ClearColumnsBelowClearBytes(
          bytes, walk, firstRow, lastRow, c,
          leading[static_cast<std::size_t>(k)] & ~leading[static_cast<std::size_t>(pendingFrom)]);
    }
    EraseInteriorColumn(planes.direct, walk, firstRow, lastRow, c + k);
    pendingFrom = k + 1;
  }
  if (pendingFrom < kWordBytes) {
    ClearColumnsBelowClearBytes(bytes, walk, firstRow, lastRow, c,
                                ~leading[static_cast<std::size_t>(pendingFrom)]);
  }
  return true;
}

// Whether the rules of column c may write a pixel outside `window`: byte c,
// and the bytes beyond the line's ends that TrimBeyondEnds trims (bytes
// outside the image are never written).
bool WritesOutside(const LineWalk& walk, const ColumnWindow& window, std::int32_t stride,
                   std::int32_t c) {
  const auto outside = [&window, stride](std::int32_t byte) {
    return byte >= 0 && byte < stride && (8 * byte < window.firstX || 8 * byte + 7 > window.lastX);
  };
  return outside(c) || (c == walk.firstColumn && outside(c - 1)) ||
         (c == walk.endColumn - 1 && walk.rightEndInside && outside(walk.endColumn));
}

// The rules of rows firstRow to lastRow of column c, with the pixels outside
// `window` that they change put back: bytes c - 1 to c + 1 of rows
// firstRow - 1 to lastRow + 1 are all they write.
void EraseColumnWithin(const WalkPlanes& planes, const LineWalk& walk, std::int32_t firstRow,
                       std::int32_t lastRow, std::int32_t c, const ColumnWindow& window) {
  struct Saved {
    std::int32_t r, byte;
    std::uint8_t value;
  };
  std::vector<Saved> saved;
  for (std::int32_t r = std::max(firstRow - 1, 0); r <= std::min(lastRow + 1, planes.height - 1);
       ++r) {
    for (std::int32_t byte = std::max(c - 1, 0); byte <= std::min(c + 1, planes.stride - 1);
         ++byte) {
      saved.push_back({r, byte, planes.direct.image.At(r, byte)});
    }
  }
  for (std::int32_t y = firstRow; y <= lastRow; ++y)
    ApplyRowRules<true>(planes.checked, walk, y, c);
  for (const Saved& s : saved) {
    std::uint8_t outside = 0;
    for (std::int32_t bit = 0; bit < 8; ++bit) {
      const std::int32_t x = 8 * s.byte + bit;
      if (x < window.firstX || x > window.lastX) outside |= static_cast<std::uint8_t>(0x80 >> bit);
    }
    std::uint8_t& now = planes.direct.image.At(s.r, s.byte);
    now = static_cast<std::uint8_t>((now & ~outside) | (s.value & outside));
  }
}

}  // namespace

int EraseAlongTopEdgeFast(const LineEvidenceMaps& maps, BitPlane& workImage,
                          const LineSegment* line, const ColumnWindow& window) {
  if (line == nullptr) return kWalkWithoutLine;
  const LineWalk walk = StartWalk(workImage, *line);
  if (walk.firstColumn >= walk.endColumn ||
      !MapBit(maps.transitionMap, walk.firstColumn, walk.leftRow)) {
    return kWalkDone;
  }
  const std::int32_t crossingLength = line->thickness + kCrossingExtraRows;
  const WalkPlanes planes(maps, workImage);
  // The columns the window reaches; the walk follows the top edge from the
  // line's left end all the same.
  const std::int32_t fromColumn = std::max(walk.firstColumn, window.firstX >> 3);
  const std::int32_t endColumn = std::min(walk.endColumn, (window.lastX >> 3) + 1);

  std::int32_t row = walk.leftRow;
  std::int32_t c = walk.firstColumn;
  while (c < endColumn) {
    if (c < fromColumn) {
      row = FollowTopEdgeFast(planes, row, c + 1);
      ++c;
      continue;
    }
    if ((c & 7) == 0 && c > fromColumn && c + 8 < endColumn && walk.keepAbove &&
        EraseEightColumnsAtOnce(planes, walk, row, c, crossingLength)) {
      row = FollowTopEdgeFast(planes, row, c + 8);
      c += 8;
      continue;
    }
    const std::int32_t runLength = RunLengthBelowFast(planes, row, c, crossingLength);
    if (runLength < crossingLength) {
      // The line's rows in this column and the row below them.
      const std::int32_t firstRow = row + 1;
      const std::int32_t lastRow = row + runLength + 1;
      if ((c == fromColumn || c == endColumn - 1) &&
          WritesOutside(walk, window, planes.stride, c)) {
        EraseColumnWithin(planes, walk, firstRow, lastRow, c, window);
      } else if (NeighbourhoodInside(planes.height, planes.stride, firstRow, lastRow, c)) {
        if (c != walk.firstColumn && c != walk.endColumn - 1) {
          EraseInteriorColumn(planes.direct, walk, firstRow, lastRow, c);
        } else {
          EraseColumnInside(planes.direct, walk, firstRow, lastRow, c);
        }
      } else {
        for (std::int32_t y = firstRow; y <= lastRow; ++y) {
          ApplyRowRules<true>(planes.checked, walk, y, c);
        }
      }
    }
    row = FollowTopEdgeFast(planes, row, c + 1);
    ++c;
  }
  return kWalkDone;
}

}  // namespace ostrel::engine::line_rules
