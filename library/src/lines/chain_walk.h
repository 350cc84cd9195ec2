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
  BitCursor cursor = BitCursor::At(plane, c, r);
  for (std::int32_t row = r + 1; row < plane.height; ++row) {
    cursor.NextRow(plane.stride);
    ++run.height;
    if (cursor.Test(plane)) {
      run.found = true;
      return run;
    }
  }
  return run;
}

}  // namespace ostrel::engine
