/* SPDX-License-Identifier: Apache-2.0 */
// The two directions in which the tick scan follows a stroke away from its
// line: upward toward row 0, which is never counted, and downward to the
// image's last row. The measurements are written once, as templates on the
// direction.
#pragma once

#include <cstdint>

#include "boxes/tick_scan.h"
#include "engine/bit_plane.h"

namespace ostrel::engine {

struct Upward {
  static constexpr std::int32_t kStep = -1;  // rows per step
  static std::int32_t StartRow(const ScanStartRows& start) { return start.up; }
  // True when row r may be counted in an image of `height` rows.
  static bool Counts(std::int32_t r, std::int32_t /*height*/) { return r > 0; }
  static void Step(BitCursor& at, std::int32_t stride) { at.PreviousRow(stride); }
};

struct Downward {
  static constexpr std::int32_t kStep = 1;
  static std::int32_t StartRow(const ScanStartRows& start) { return start.down; }
  static bool Counts(std::int32_t r, std::int32_t height) { return r < height; }
  static void Step(BitCursor& at, std::int32_t stride) { at.NextRow(stride); }
};

// Ink rows counted from `startRow` in the direction after up to 5 white rows
// (the start row the first of them), every read checked: UpLength and
// DownLength.
template <typename Direction>
std::int32_t StrokeLength(const BitPlane& workImage, std::int32_t x, std::int32_t startRow) {
  const std::int32_t height = workImage.height;
  std::int32_t r = startRow;
  for (std::int32_t skipped = 0; skipped < kMaxSkippedWhiteRows && Direction::Counts(r, height) &&
                                 !TestBitOrClear(workImage, x, r);
       ++skipped) {
    r += Direction::kStep;
  }
  std::int32_t length = 0;
  while (Direction::Counts(r, height) && TestBitOrClear(workImage, x, r)) {
    ++length;
    r += Direction::kStep;
  }
  return length;
}

}  // namespace ostrel::engine
