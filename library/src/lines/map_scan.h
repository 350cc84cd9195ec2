/* SPDX-License-Identifier: Apache-2.0 */
// Scanning a map for its set bits in scan order: rows from 0 down, and
// within a row the columns 0 to `width` - 1 from left to right.
#pragma once

#include <bit>
#include <cstdint>

#include "engine/bit_plane.h"

namespace ostrel::engine {

enum class ScanMode {
  kWordSkipping,  // skips empty blocks of the map; tracing also works a map
                  // byte or a stretch of a row at a time and reads
                  // neighbours without bounds checks where it may
  kPlain,         // tests every position with checked reads: the reference
};

// Moves (r, c) to the first set bit at or after (r, c) in scan order. False,
// with (r, c) unspecified, when there is none. Columns from `width` on are
// not visited. Both modes give the same positions.
bool NextSetPositionAnywhere(const BitPlane& plane, ScanMode mode, std::int32_t& r,
                             std::int32_t& c);

// Bit i set for every non-zero byte among bytes[0] .. bytes[count - 1],
// count being 64 or less; sixteen bytes to a test where SSE2 is at hand.
std::uint64_t NonEmptyBytes(const std::uint8_t* bytes, std::int32_t count);
// The same, one byte at a time.
std::uint64_t NonEmptyBytesPlain(const std::uint8_t* bytes, std::int32_t count);

// The common case inline: the next set bit lies in the byte of (r, c).
inline bool NextSetPosition(const BitPlane& plane, ScanMode mode, std::int32_t& r,
                            std::int32_t& c) {
  if (mode == ScanMode::kWordSkipping && IsInside(plane, c, r)) {
    const auto byte = static_cast<std::uint8_t>(ByteAt(plane, r, c >> 3) & MaskFrom(c));
    if (byte != 0) {
      const std::int32_t found = (c & ~7) + std::countl_zero(byte);
      if (found < plane.width) {
        c = found;
        return true;
      }
    }
  }
  return NextSetPositionAnywhere(plane, mode, r, c);
}

}  // namespace ostrel::engine
