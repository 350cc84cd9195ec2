// Pass 1 of line tracing (pairing every top with its bottom, dropping
// isolated and too tall runs) for all positions of one map byte at once.
#pragma once

#include <cstdint>

#include "engine/bit_plane.h"

namespace ostrel::engine {

// Pairs the set positions of byte c / 8 of row r of the working copy, from
// column c on and below the copy's `width`, with the same result as pairing
// them one at a time in column order. The TransitionMap must share the
// copy's geometry, and rows r - 1 .. r + 1 and the bytes on either side of
// the byte must lie inside the copy. Returns the first column after the byte.
std::int32_t PairByte(BitPlane& copy, BitPlane& transitions, std::int32_t r, std::int32_t c,
                      std::int32_t maxRunHeight);

}  // namespace ostrel::engine
