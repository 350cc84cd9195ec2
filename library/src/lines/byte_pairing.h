/* SPDX-License-Identifier: Apache-2.0 */
// Pass 1 of line tracing (pairing every top with its bottom, dropping
// isolated and too tall runs) for all positions of one map byte at once.
#pragma once

#include <cstdint>

#include "engine/bit_plane.h"
#include "lines/chain_walk.h"

namespace ostrel::engine {

// Pass 1 of line tracing at one set position (r, c) of the working copy,
// judged on the copy as it stands (earlier positions may be cleared by now):
// the walk down finds the run's bottom and clears it from the copy; an
// `isolated` run (no set neighbour in columns c - 1 and c + 1, rows r - 1 to
// r + 1) or one taller than `maxRunHeight` leaves both maps, top and bottom.
inline void PairPosition(BitPlane& copy, BitPlane& transitions, std::int32_t r, std::int32_t c,
                         std::int32_t maxRunHeight, bool isolated) {
  if (isolated) {
    ClearBit(copy, c, r);
    ClearBitIfInside(transitions, c, r);
  }
  const ColumnRun run = WalkDownToSetBit(copy, r, c);
  if (run.found) {
    ClearBit(copy, c, r + run.height);
    if (isolated) ClearBitIfInside(transitions, c, r + run.height);
  }
  if (run.height > maxRunHeight) {
    ClearBit(copy, c, r);
    ClearBitIfInside(transitions, c, r);
    if (run.found) ClearBitIfInside(transitions, c, r + run.height);
  }
}

// Pairs the set positions of byte c / 8 of row r of the working copy, from
// column c on and below the copy's `width`, with the same result as pairing
// them one at a time in column order. The TransitionMap must share the
// copy's geometry, and rows r - 1 .. r + 1 and the bytes on either side of
// the byte must lie inside the copy. Returns the first column after the byte.
std::int32_t PairByte(BitPlane& copy, BitPlane& transitions, std::int32_t r, std::int32_t c,
                      std::int32_t maxRunHeight);

// The same, one position at a time in column order with every read checked:
// the reference for PairByte.
std::int32_t PairBytePlain(BitPlane& copy, BitPlane& transitions, std::int32_t r, std::int32_t c,
                           std::int32_t maxRunHeight);

}  // namespace ostrel::engine
