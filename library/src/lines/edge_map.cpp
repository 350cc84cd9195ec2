// SPDX-License-Identifier: Apache-2.0
// BuildEdgeMap: the TransitionMap or TopEdgeMap of consecutive ReducedMap
// rows, a whole byte (eight map columns) at a time.
#include "lines/evidence_maps.h"
#include "lines/lines.h"

namespace ostrel::engine {

bool BuildEdgeMap(const BitPlane& reducedMap, EdgeMapKind kind, BitPlane& edgeMap,
                  AllocationGuard& guard) {
  if (!AllocatePlane(edgeMap, reducedMap.width, reducedMap.height, reducedMap.stride, guard)) {
    return false;
  }
  const std::int32_t rows = reducedMap.height;
  if (rows < 2) return true;
  // Byte b of row r and byte b of row r + 1 lie one stride apart, so rows
  // 0 .. rows - 2 form one run of bytes; the last row stays 0.
  const std::size_t count = static_cast<std::size_t>(rows - 1) * reducedMap.stride;
  const std::uint8_t* above = reducedMap.pixels.data();
  const std::uint8_t* below = above + reducedMap.stride;
  std::uint8_t* out = edgeMap.pixels.data();
  if (kind == EdgeMapKind::kTransition) {
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(above[i] ^ below[i]);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = static_cast<std::uint8_t>(~above[i] & below[i]);
    }
  }
  return true;
}

}  // namespace ostrel::engine
