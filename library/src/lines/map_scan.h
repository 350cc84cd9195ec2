// Scanning a map for its set bits in scan order: rows from 0 down, and
// within a row the columns 0 to `width` - 1 from left to right.
#pragma once

#include <cstdint>

#include "engine/bit_plane.h"

namespace ostrel::engine {

enum class ScanMode {
  kWordSkipping,  // skips empty 64-bit words of the map
  kBitByBit,      // tests every position: the reference
};

// Moves (r, c) to the first set bit at or after (r, c) in scan order. False,
// with (r, c) unspecified, when there is none. Columns from `width` on are
// not visited. Both modes give the same positions.
bool NextSetPosition(const BitPlane& plane, ScanMode mode, std::int32_t& r, std::int32_t& c);

}  // namespace ostrel::engine
