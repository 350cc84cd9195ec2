// SPDX-License-Identifier: Apache-2.0
// PairByte: pass 1 of line tracing for the eight columns of one map byte.
//
// Pairing a position changes the copy only in its own column, at its row and
// below. So the walks down of all the byte's columns can be done together
// on the copy as it stands, and every neighbour that the isolation test of
// column c reads is as it stands too, except the two left ones in the byte
// itself, (r, c - 1) and (r + 1, c - 1): those follow from the verdicts on
// column c - 1. Only the few positions with no neighbour on the right and
// none above on the left need that column-by-column look.
#include "lines/byte_pairing.h"

#include <array>
#include <bit>

namespace ostrel::engine {
namespace {

// The bytes b - 1, b and b + 1 of row r as one 24-bit window: column 8b + j
// is bit 15 - j.
std::uint32_t ByteWindow(const ByteView& bytes, std::int32_t r, std::int32_t b) {
  const std::uint8_t* left = &bytes.At(r, b - 1);
  return static_cast<std::uint32_t>(left[0]) << 16 | static_cast<std::uint32_t>(left[1]) << 8 |
         left[2];
}

// From a window, the byte of the neighbours one column to the right (bit
// 7 - j set when column 8b + j + 1 is) or one column to the left.
std::uint8_t RightNeighbours(std::uint32_t window) {
  return static_cast<std::uint8_t>(window >> 7);
}
std::uint8_t LeftNeighbours(std::uint32_t window) {
  return static_cast<std::uint8_t>(window >> 9);
}

constexpr std::int32_t kSkippedRows = 4;

// The bytes of `kSkippedRows` rows from `row` down, ORed.
std::uint8_t RowsAhead(const std::uint8_t* row, std::ptrdiff_t stride) {
  return static_cast<std::uint8_t>(row[0] | row[stride] | row[2 * stride] | row[3 * stride]);
}

}  // namespace

std::int32_t PairByte(BitPlane& copy, BitPlane& transitions, std::int32_t r, std::int32_t c,
                      std::int32_t maxRunHeight) {
  const std::int32_t b = c >> 3;
  const std::int32_t byteEnd = 8 * b + 8;
  const ByteView copyBytes(copy), transitionBytes(transitions);
  std::uint8_t* top = &copyBytes.At(r, b);
  auto pending = static_cast<std::uint8_t>(*top & MaskFrom(c));
  if (byteEnd > copy.width) {  // columns from `width` on are not visited
    const std::int32_t visible = copy.width - 8 * b;
    pending = visible <= 0 ? 0 : static_cast<std::uint8_t>(pending & LeadingPositions(visible));
  }
  if (pending == 0) return byteEnd;

  // The walks down, grouped by the row they end on: the columns of
  // `endColumns[g]` find their bottom `endHeights[g]` rows down.
  std::array<std::uint8_t, 8> endColumns{};
  std::array<std::int32_t, 8> endHeights{};
  std::size_t groups = 0;
  std::uint8_t tall = 0, bottomBelow = 0;  // runs above the limit; runs of one row
  const std::ptrdiff_t stride = copy.stride;
  const std::int32_t rowsBelow = copy.height - 1 - r;
  const std::uint8_t* below = top + stride;  // the row `height` rows down
  std::uint8_t walking = pending;
  for (std::int32_t height = 1; walking != 0 && height <= rowsBelow; ++height, below += stride) {
    // Tall runs are common at low density thresholds: rows without a
    // bottom are passed over kSkippedRows at a time.
    if (height + kSkippedRows - 1 <= rowsBelow && (RowsAhead(below, stride) & walking) == 0) {
      height += kSkippedRows - 1;
      below += stride * (kSkippedRows - 1);
      continue;
    }
    const auto hits = static_cast<std::uint8_t>(*below & walking);
    if (hits == 0) continue;
    walking = static_cast<std::uint8_t>(walking & ~hits);
    endColumns[groups] = hits;
    endHeights[groups] = height;
    ++groups;
    if (height == 1) bottomBelow = hits;
    if (height > maxRunHeight) tall = static_cast<std::uint8_t>(tall | hits);
  }
  if (rowsBelow > maxRunHeight) tall = static_cast<std::uint8_t>(tall | walking);  // no bottom

  // Isolation. A neighbour on the right, or above on the left, settles it at once.
  const std::uint32_t above = ByteWindow(copyBytes, r - 1, b);
  const std::uint32_t here = ByteWindow(copyBytes, r, b);
  const std::uint32_t under = ByteWindow(copyBytes, r + 1, b);
  auto open = static_cast<std::uint8_t>(pending & ~RightNeighbours(above | here | under) &
                                        ~LeftNeighbours(above));
  std::uint8_t isolated = 0;
  const std::uint8_t hereLeft = LeftNeighbours(here), underLeft = LeftNeighbours(under);
  while (open != 0) {
    const auto column = static_cast<std::uint8_t>(0x80u >> std::countl_zero(open));
    // Column c - 1 of the byte has been paired by now: its top is gone when
    // it was isolated or too tall, and its bottom when that lay right below.
    const auto removedTops = static_cast<std::uint8_t>((isolated | tall) >> 1);
    const auto removedBelow = static_cast<std::uint8_t>(bottomBelow >> 1);
    const bool leftHere = (hereLeft & ~removedTops & column) != 0;
    const bool leftUnder = (underLeft & ~removedBelow & column) != 0;
    if (!leftHere && !leftUnder) isolated = static_cast<std::uint8_t>(isolated | column);
    open = static_cast<std::uint8_t>(open & ~column);
  }

  // An isolated or too tall run leaves both maps; every bottom found leaves the copy.
  const auto dropped = static_cast<std::uint8_t>(isolated | tall);
  *top = static_cast<std::uint8_t>(*top & ~dropped);
  std::uint8_t* transitionTop = &transitionBytes.At(r, b);
  *transitionTop = static_cast<std::uint8_t>(*transitionTop & ~dropped);
  for (std::size_t g = 0; g < groups; ++g) {
    const std::ptrdiff_t offset = stride * endHeights[g];
    top[offset] = static_cast<std::uint8_t>(top[offset] & ~endColumns[g]);
    transitionTop[offset] =
        static_cast<std::uint8_t>(transitionTop[offset] & ~(endColumns[g] & dropped));
  }
  return byteEnd;
}

std::int32_t PairBytePlain(BitPlane& copy, BitPlane& transitions, std::int32_t r, std::int32_t c,
                           std::int32_t maxRunHeight) {
  const std::int32_t byteEnd = 8 * (c >> 3) + 8;
  const NeighbourReader neighbours(copy);
  for (std::int32_t column = c; column < byteEnd && column < copy.width; ++column) {
    if (!TestBit(copy, column, r)) continue;
    const bool isolated =
        !neighbours.AnySetChecked(column + 1, r) && !neighbours.AnySetChecked(column - 1, r);
    PairPosition(copy, transitions, r, column, maxRunHeight, isolated);
  }
  return byteEnd;
}

}  // namespace ostrel::engine
