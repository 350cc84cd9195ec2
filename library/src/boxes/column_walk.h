/* SPDX-License-Identifier: Apache-2.0 */
// The byte-wide walk of the tick scans: the eight columns of one WorkImage
// byte followed together from one start row, as a stroke is counted.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "boxes/tick_scan.h"
#include "engine/bit_plane.h"

namespace ostrel::engine {

// Calls `visit(i)` for each set bit of `bits`, i = 0 for mask 0x80.
template <typename Visit>
void ForEachColumn(std::uint32_t bits, Visit visit) {
  while (bits != 0) {
    const int i = std::countl_zero(static_cast<std::uint8_t>(bits));
    visit(i);
    bits &= ~static_cast<std::uint32_t>(MaskOf(i));
  }
}

// Rows the walk passes with one test.
inline constexpr std::int32_t kRowsPerPass = 8;

// The AND of byte column c in the kRowsPerPass rows from r on, stepping `Step`
// rows; all of them must lie inside the plane.
template <std::int32_t Step>
std::uint32_t BytesOfRowsAnded(const ConstByteView& bytes, std::int32_t r, std::int32_t c) {
  std::uint32_t all = 0xFF;
  for (std::int32_t k = 0; k < kRowsPerPass; ++k) all &= bytes.At(r + Step * k, c);
  return all;
}

// Follows the `columns` of byte `byteColumn` (mask 0x80 the first) together
// from `startRow`, a row inside the plane, in the direction. A column skips
// white rows from the start row (at most five, the row five beyond the start
// the last one tested), counts from its first ink row, and ends at a white
// row r, calling `atWhiteRow(i, r, counted)`, or where rows are no longer
// counted, calling `atEnd(i, r, counted)`; `counted` is the number of rows it
// counted. Where every column counts, the rows in which all of them hold ink
// are passed eight to a test.
template <typename Direction, typename AtWhiteRow, typename AtEnd>
void WalkColumnsTogether(const BitPlane& workImage, std::int32_t byteColumn, std::int32_t startRow,
                         std::uint8_t columns, AtWhiteRow atWhiteRow, AtEnd atEnd) {
  constexpr std::int32_t kStep = Direction::kStep;
  const std::int32_t height = workImage.height;
  const ConstByteView bytes(workImage);
  std::array<std::int32_t, 8> countFrom{};  // first counted row of column i (mask 0x80 >> i)
  std::uint32_t skipping = columns;
  std::uint32_t counting = 0;
  const std::int32_t lastSkipRow = startRow + kStep * kMaxSkippedWhiteRows;
  // Rows counted from countFrom[i] up to the current row r, excluded.
  const auto countedTo = [&countFrom](int i, std::int32_t r) { return kStep * (r - countFrom[i]); };
  std::int32_t r = startRow;
  for (; (skipping | counting) != 0 && Direction::Counts(r, height); r += kStep) {
    if (skipping == 0) {
      while (Direction::Counts(r + kStep * (kRowsPerPass - 1), height) &&
             (BytesOfRowsAnded<kStep>(bytes, r, byteColumn) & counting) == counting) {
        r += kStep * kRowsPerPass;
      }
      while (Direction::Counts(r, height) && (bytes.At(r, byteColumn) & counting) == counting) {
        r += kStep;
      }
    }
    if (!Direction::Counts(r, height)) break;
    const std::uint32_t ink = bytes.At(r, byteColumn);
    ForEachColumn(counting & ~ink, [&](int i) { atWhiteRow(i, r, countedTo(i, r)); });
    const std::uint32_t starting = skipping & ink;
    ForEachColumn(starting, [&](int i) { countFrom[i] = r; });
    counting = (counting & ink) | starting;
    skipping &= ~ink;
    if (r == lastSkipRow) skipping = 0;
  }
  ForEachColumn(counting, [&](int i) { atEnd(i, r, countedTo(i, r)); });
}

}  // namespace ostrel::engine
