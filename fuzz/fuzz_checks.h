/* SPDX-License-Identifier: Apache-2.0 */
// Small helpers shared by the fuzz targets: a check that aborts (so libFuzzer
// records the input as a finding) and little-endian field access.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace ostrel::fuzz {

// Aborts with a message when an invariant does not hold.
inline void Require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

inline std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace ostrel::fuzz
