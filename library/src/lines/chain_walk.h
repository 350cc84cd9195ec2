/* SPDX-License-Identifier: Apache-2.0 */
// The walks of line tracing over the TransitionMap and its working copy:
// the chain rule between neighbouring map columns and the walk down one
// column to the next set bit.
#pragma once

#include <cstdint>

#include "engine/bit_plane.h"

namespace ostrel::engine {

// The chain rule: from row r, the chain continues into column `nextColumn`
// on row r - 1, else on row r, else on row r + 1, whichever bit is set first
// in that order. False when none is (the chain ends); positions outside the
// plane count as clear.
inline bool ContinueChain(const BitPlane& plane, std::int32_t r, std::int32_t nextColumn,
                          std::int32_t& nextRow) {
  for (std::int32_t row : {r - 1, r, r + 1}) {
    if (TestBitOrClear(plane, nextColumn, row)) {
      nextRow = row;
      return true;
    }
  }
  return false;
}

// What lies below (r, c) in column c: the distance to the first set bit,
// or, when the column holds none down to the last row, the distance to the
// last row.
struct ColumnRun {
  std::int32_t height = 0;
  bool found = false;
};

inline ColumnRun WalkDownToSetBit(const BitPlane& plane, std::int32_t r, std::int32_t c) {
  ColumnRun run;
  if (!IsInside(plane, c, r)) return run;
  const std::uint8_t mask = MaskOf(c);
  const std::uint8_t* byte = plane.pixels.data() + ByteIndex(plane, r, c >> 3);
  const std::int32_t rowsBelow = plane.height - 1 - r;
  for (run.height = 1; run.height <= rowsBelow; ++run.height) {
    byte += plane.stride;
    if (*byte & mask) {
      run.found = true;
      return run;
    }
  }
  run.height = rowsBelow;
  return run;
}

// The chain rule and the isolation test without bounds checks for positions
// whose rows r - 1 .. r + 1 and columns c - 1 .. c + 1 all lie inside the
// plane; elsewhere they fall back on the checked forms. Same answers.
class NeighbourReader {
 public:
  explicit NeighbourReader(const BitPlane& plane)
      : plane_(plane),
        bits_(plane.pixels.data()),
        stride_(plane.stride),
        lastInnerRow_(plane.height - 2),
        lastInnerColumn_(8 * plane.stride - 2) {}

  bool ContinueChain(std::int32_t r, std::int32_t nextColumn, std::int32_t& nextRow) const {
    if (r < 1 || r > lastInnerRow_ || nextColumn < 0 || nextColumn > lastInnerColumn_ + 1) {
      return engine::ContinueChain(plane_, r, nextColumn, nextRow);
    }
    const std::uint8_t mask = MaskOf(nextColumn);
    const std::uint8_t* above = bits_ + (r - 1) * stride_ + (nextColumn >> 3);
    for (std::int32_t k = 0; k < 3; ++k, above += stride_) {
      if (*above & mask) {
        nextRow = r - 1 + k;
        return true;
      }
    }
    return false;
  }

  // True when none of the six positions beside (r, c), in the columns
  // c - 1 and c + 1 of rows r - 1 .. r + 1, is set.
  bool Isolated(std::int32_t r, std::int32_t c) const {
    if (r < 1 || r > lastInnerRow_ || c < 1 || c > lastInnerColumn_) {
      return !AnySetChecked(c + 1, r) && !AnySetChecked(c - 1, r);
    }
    const std::uint8_t rightMask = MaskOf(c + 1), leftMask = MaskOf(c - 1);
    const std::uint8_t* right = bits_ + (r - 1) * stride_ + ((c + 1) >> 3);
    const std::uint8_t* left = bits_ + (r - 1) * stride_ + ((c - 1) >> 3);
    for (std::int32_t k = 0; k < 3; ++k, right += stride_) {
      if (*right & rightMask) return false;
    }
    for (std::int32_t k = 0; k < 3; ++k, left += stride_) {
      if (*left & leftMask) return false;
    }
    return true;
  }

  // The checked forms: the reference for the ones above.
  bool AnySetChecked(std::int32_t column, std::int32_t r) const {
    return TestBitOrClear(plane_, column, r - 1) || TestBitOrClear(plane_, column, r) ||
           TestBitOrClear(plane_, column, r + 1);
  }

 private:
  const BitPlane& plane_;
  const std::uint8_t* bits_;
  std::ptrdiff_t stride_;
  std::int32_t lastInnerRow_;
  std::int32_t lastInnerColumn_;
};

}  // namespace ostrel::engine
