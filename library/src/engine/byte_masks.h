/* SPDX-License-Identifier: Apache-2.0 */
// Masks of positions within one plane byte. Position x lies in byte x / 8 at
// mask 0x80 >> (x % 8): mask 0x80 is the leftmost position of a byte.
#pragma once

#include <cstdint>

namespace ostrel::engine {

// The mask of position x within its byte.
inline constexpr std::uint8_t MaskOf(std::int32_t x) {
  return static_cast<std::uint8_t>(0x80u >> (x & 7));
}

// Positions x % 8 to 7 of x's byte: x and every position right of it.
inline constexpr std::uint8_t MaskFrom(std::int32_t x) {
  return static_cast<std::uint8_t>(0xFFu >> (x & 7));
}

// Positions 0 to x % 8 of x's byte: x and every position left of it.
inline constexpr std::uint8_t MaskThrough(std::int32_t x) {
  return static_cast<std::uint8_t>(0xFFu << (7 - (x & 7)));
}

// Positions first % 8 to last % 8 of one byte (first <= last, same byte).
inline constexpr std::uint8_t MaskBetween(std::int32_t first, std::int32_t last) {
  return static_cast<std::uint8_t>(MaskFrom(first) & MaskThrough(last));
}

// The leftmost n positions of a byte, 0 <= n <= 8.
inline constexpr std::uint8_t LeadingPositions(std::int32_t n) {
  return static_cast<std::uint8_t>(0xFF00u >> n);
}

}  // namespace ostrel::engine
