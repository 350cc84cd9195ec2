/* SPDX-License-Identifier: Apache-2.0 */
// Thinning of the row above a line (ThinRowAbove of the line erase) on one byte.
//
// A pixel of `target` is cleared when both its horizontal neighbours are clear
// in the row above it (`farRow`) or both are clear in its own row. The neighbours of the byte's
// edge pixels lie in the bytes beside it (the rightmost pixel of `left*`, the leftmost of
// `right*`). Pixels are tested from the leftmost to the rightmost against the current byte, so a
// pixel just cleared counts as clear for the pixel to its right.
#pragma once

#include <cstdint>

namespace ostrel::engine {

// The six bytes that decide a thinned byte.
struct ThinningBytes {
  std::uint8_t target;      // the byte being thinned
  std::uint8_t leftOfOwn;   // the bytes beside it in its row
  std::uint8_t rightOfOwn;  //
  std::uint8_t farRow;      // the byte above it in the same column
  std::uint8_t leftOfFar;   // and the bytes beside that one
  std::uint8_t rightOfFar;  //
};

// All eight pixels at once. A pixel survives when it is set, has a neighbour
// in the far row, and has its right neighbour (not yet tested, so as it was)
// or a surviving left neighbour. The last condition runs from left to right
// like a carry; it is resolved in three doubling steps of a parallel prefix.
inline std::uint8_t ThinByte(const ThinningBytes& b) {
  // The far row with its two outer neighbours: bit 9 left, bits 8..1, bit 0 right.
  const std::uint32_t far = (std::uint32_t{b.leftOfFar & 0x01u} << 9) |
                            (std::uint32_t{b.farRow} << 1) | (std::uint32_t{b.rightOfFar} >> 7);
  const std::uint32_t farSupported = ((far >> 2) | far) & 0xFFu;
  const std::uint32_t candidates = b.target & farSupported;
  // Right neighbours as they were; the left neighbour of the leftmost pixel
  // lies in another byte, so it enters as a neighbour that is already final.
  const std::uint32_t rightSet = ((std::uint32_t{b.target} << 1) | (b.rightOfOwn >> 7)) & 0xFFu;
  const std::uint32_t outerLeftSet = std::uint32_t{b.leftOfOwn & 0x01u} << 7;
  std::uint32_t survives = candidates & (rightSet | outerLeftSet);
  std::uint32_t passes = candidates;  // a surviving left neighbour carries through
  survives |= passes & (survives >> 1);
  passes &= passes >> 1;
  survives |= passes & (survives >> 2);
  passes &= passes >> 2;
  survives |= passes & (survives >> 4);
  return static_cast<std::uint8_t>(survives);
}

// One pixel at a time, each decided from its six neighbours: the reference
// of ThinByte.
inline std::uint8_t ThinBytePlain(const ThinningBytes& b) {
  std::uint8_t target = b.target;
  for (std::uint32_t mask = 0x80; mask != 0; mask >>= 1) {
    const bool farLeft = mask == 0x80 ? (b.leftOfFar & 0x01) != 0 : (b.farRow & (mask << 1)) != 0;
    const bool farRight = mask == 0x01 ? (b.rightOfFar & 0x80) != 0 : (b.farRow & (mask >> 1)) != 0;
    const bool ownLeft = mask == 0x80 ? (b.leftOfOwn & 0x01) != 0 : (target & (mask << 1)) != 0;
    const bool ownRight = mask == 0x01 ? (b.rightOfOwn & 0x80) != 0 : (target & (mask >> 1)) != 0;
    if ((!farLeft && !farRight) || (!ownLeft && !ownRight)) {
      target = static_cast<std::uint8_t>(target & ~mask);
    }
  }
  return target;
}

}  // namespace ostrel::engine
