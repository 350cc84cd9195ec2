// SPDX-License-Identifier: Apache-2.0
// Chain stretches and their measurement, a map byte at a time.
//
// A printed line shows in the working copy as long stretches of tops on one
// row, with a step up or down now and then. Along such a stretch the chain
// rule always keeps the row, so the stretch is found from whole bytes of
// the row and of the row above. The runs below the stretch's columns are
// then walked down together, eight columns to a step: the thickness sum
// gains one for each column still walking, and the ink sum the ink of its
// WorkImage bytes, counted as one word.
#include "lines/chain_runs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "engine/pop_count.h"
#include "lines/chain_walk.h"

namespace ostrel::engine {
namespace {

// Positions of row r that the chain rule keeps the chain on, in byte b:
// set in row r and clear in row r - 1 (clear when there is no such row).
std::uint8_t StayBits(const BitPlane& plane, std::int32_t r, std::int32_t b) {
  const std::uint8_t above = r > 0 ? ByteAt(plane, r - 1, b) : std::uint8_t{0};
  return static_cast<std::uint8_t>(ByteAt(plane, r, b) & ~above);
}

// For each map byte value, the mask of the WorkImage bytes of its columns
// in a word loaded from memory on a little-endian machine: column bit
// 0x80 >> j selects byte j of the word.
constexpr std::array<std::uint64_t, 256> MakeColumnByteMasks() {
  std::array<std::uint64_t, 256> masks{};
  for (std::uint32_t columns = 0; columns < 256; ++columns) {
    for (std::uint32_t j = 0; j < 8; ++j) {
      if (columns & (0x80u >> j)) masks[columns] |= std::uint64_t{0xFF} << (8 * j);
    }
  }
  return masks;
}
constexpr std::array<std::uint64_t, 256> kColumnByteMasks = MakeColumnByteMasks();

// Inlined into its callers whatever their instruction set, so that a
// population-count instruction of the caller reaches the loop.
#if defined(__GNUC__)
#define OSTREL_WALK_INLINE inline __attribute__((always_inline))
#else
#define OSTREL_WALK_INLINE inline
#endif

// The runs below the tops at the columns `active` of map byte b of row r,
// walked down together, the ink of a row's bytes counted by `wordInk`. The
// WorkImage must hold the eight bytes 8b .. 8b + 7 in every row the walk
// reaches.
template <typename WordInkOf>
OSTREL_WALK_INLINE void MeasureByteWith(const BitPlane& transitions, const BitPlane& workImage,
                                        std::int32_t r, std::int32_t b, std::uint8_t active,
                                        std::int64_t& thicknessSum, std::int64_t& inkSum,
                                        WordInkOf wordInk) {
  const std::ptrdiff_t mapStride = transitions.stride, workStride = workImage.stride;
  const std::uint8_t* mapByte = transitions.pixels.data() + ByteIndex(transitions, r, b);
  const std::uint8_t* workBytes = workImage.pixels.data() + ByteIndex(workImage, r, 8 * b);
  const std::int32_t rowsBelow = transitions.height - 1 - r;
  std::int64_t thickness = 0, ink = 0;
  for (std::int32_t i = 1; active != 0 && i <= rowsBelow; ++i) {
    mapByte += mapStride;
    workBytes += workStride;
    std::uint64_t word;
    std::memcpy(&word, workBytes, sizeof word);
    thickness += InkPixels(active);  // one row more for every column still walking
    ink += wordInk(word & kColumnByteMasks[active]);
    active = static_cast<std::uint8_t>(active & ~*mapByte);
  }
  thicknessSum += thickness;
  inkSum += ink;
}

void MeasureByte(const BitPlane& transitions, const BitPlane& workImage, std::int32_t r,
                 std::int32_t b, std::uint8_t active, std::int64_t& thicknessSum,
                 std::int64_t& inkSum) {
  MeasureByteWith(transitions, workImage, r, b, active, thicknessSum, inkSum,
                  [](std::uint64_t word) { return WordInk(word); });
}

#ifdef OSTREL_POPCOUNT_INSTRUCTION
// The same with the processor's population-count instruction; only called
// where the processor has it.
OSTREL_POPCOUNT_TARGET void MeasureByteByInstruction(const BitPlane& transitions,
                                                     const BitPlane& workImage, std::int32_t r,
                                                     std::int32_t b, std::uint8_t active,
                                                     std::int64_t& thicknessSum,
                                                     std::int64_t& inkSum) {
  MeasureByteWith(transitions, workImage, r, b, active, thicknessSum, inkSum,
                  [](std::uint64_t word)
                      OSTREL_POPCOUNT_TARGET { return WordInkByInstruction(word); });
}
#endif

}  // namespace

std::int32_t StayRight(const BitPlane& plane, std::int32_t r, std::int32_t c) {
  const std::int32_t first = c + 1, columns = 8 * plane.stride;
  if (r < 0 || r >= plane.height || first < 0) return 0;
  std::int32_t column = first;
  while (column < columns) {
    const std::int32_t offset = column & 7;
    const auto stay = static_cast<std::uint8_t>(StayBits(plane, r, column >> 3) << offset);
    const int kept = std::countl_one(stay);  // at most 8 - offset: zeros were shifted in
    column += kept;
    if (kept < 8 - offset) break;
  }
  return column - first;
}

std::int32_t StayLeft(const BitPlane& plane, std::int32_t r, std::int32_t c) {
  const std::int32_t first = c - 1;
  if (r < 0 || r >= plane.height || first >= 8 * plane.stride) return 0;
  std::int32_t column = first;
  while (column >= 0) {
    const std::int32_t offset = column & 7;
    // Column `column` at bit 0, the columns left of it above.
    const auto stay = static_cast<std::uint8_t>(StayBits(plane, r, column >> 3) >> (7 - offset));
    const int kept = std::countr_one(stay);  // at most offset + 1
    column -= kept;
    if (kept < offset + 1) break;
  }
  return first - column;
}

std::int32_t StayRightPlain(const BitPlane& plane, std::int32_t r, std::int32_t c) {
  std::int32_t kept = 0, next = 0;
  while (ContinueChain(plane, r, c + kept + 1, next) && next == r) ++kept;
  return kept;
}

std::int32_t StayLeftPlain(const BitPlane& plane, std::int32_t r, std::int32_t c) {
  std::int32_t kept = 0, next = 0;
  while (ContinueChain(plane, r, c - kept - 1, next) && next == r) ++kept;
  return kept;
}

void MeasurePosition(const BitPlane& transitions, const BitPlane& workImage, std::int32_t r,
                     std::int32_t c, std::int64_t& thicknessSum, std::int64_t& inkSum) {
  const ColumnRun run = WalkDownToSetBit(transitions, r, c);
  thicknessSum += run.height;
  for (std::int32_t i = 1; i <= run.height; ++i) {
    inkSum += InkPixels(ByteOrZero(workImage, r + i, c));
  }
}

bool MeasureRow(const BitPlane& transitions, const BitPlane& workImage, std::int32_t r,
                std::int32_t c0, std::int32_t c1, std::int64_t& thicknessSum,
                std::int64_t& inkSum) {
  if (r < 0 || r >= transitions.height || transitions.height > workImage.height || c0 < 0 ||
      c0 > c1 || c1 >= workImage.stride || c1 >= 8 * transitions.stride) {
    return false;
  }
  for (std::int32_t b = c0 >> 3; b <= c1 >> 3; ++b) {
    const std::int32_t from = std::max(c0, 8 * b), to = std::min(c1, 8 * b + 7);
    const bool wholeWord = 8 * b + 8 <= workImage.stride;
    if (!wholeWord || std::endian::native != std::endian::little) {
      for (std::int32_t c = from; c <= to; ++c) {
        MeasurePosition(transitions, workImage, r, c, thicknessSum, inkSum);
      }
      continue;
    }
    const auto active = MaskBetween(from, to);
#ifdef OSTREL_POPCOUNT_INSTRUCTION
    if (HasPopCountInstruction()) {
      MeasureByteByInstruction(transitions, workImage, r, b, active, thicknessSum, inkSum);
      continue;
    }
#endif
    MeasureByte(transitions, workImage, r, b, active, thicknessSum, inkSum);
  }
  return true;
}

bool MeasureRowHeights(const BitPlane& transitions, std::int32_t r, std::int32_t c0,
                       std::int32_t c1, std::int64_t& thicknessSum) {
  if (r < 0 || r >= transitions.height || c0 < 0 || c0 > c1 || c1 >= 8 * transitions.stride) {
    return false;
  }
  const std::ptrdiff_t stride = transitions.stride;
  const std::int32_t rowsBelow = transitions.height - 1 - r;
  std::int64_t thickness = 0;
  for (std::int32_t b = c0 >> 3; b <= c1 >> 3; ++b) {
    const std::int32_t from = std::max(c0, 8 * b), to = std::min(c1, 8 * b + 7);
    auto active = MaskBetween(from, to);
    const std::uint8_t* mapByte = transitions.pixels.data() + ByteIndex(transitions, r, b);
    for (std::int32_t i = 1; active != 0 && i <= rowsBelow; ++i) {
      mapByte += stride;
      thickness += InkPixels(active);  // one row more for every column still walking
      active = static_cast<std::uint8_t>(active & ~*mapByte);
    }
  }
  thicknessSum += thickness;
  return true;
}

void ClearRowStretch(BitPlane& plane, std::int32_t r, std::int32_t c0, std::int32_t c1) {
  if (r < 0 || r >= plane.height) return;
  const std::int32_t from = std::max(c0, 0), to = std::min(c1, 8 * plane.stride - 1);
  for (std::int32_t b = from >> 3; from <= to && b <= to >> 3; ++b) {
    const std::int32_t first = std::max(from, 8 * b), last = std::min(to, 8 * b + 7);
    const auto stretch = MaskBetween(first, last);
    ByteAt(plane, r, b) = static_cast<std::uint8_t>(ByteAt(plane, r, b) & ~stretch);
  }
}

}  // namespace ostrel::engine
