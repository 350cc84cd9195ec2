/* SPDX-License-Identifier: Apache-2.0 */
// Fixtures for the erasure tests: an EngineState whose evidence maps are
// derived straight from a drawn image (a map bit per full byte of ink, border
// rows and column 0 cleared), and line records built by hand, so the erasure
// is tested without line or box detection.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "engine/bit_plane.h"
#include "engine/engine_state.h"
#include "erase/erase.h"
#include "ostrel/ostrel.hpp"

namespace ostrel::testing {

// A map bit per WorkImage byte that is all ink. Rows 0 to 2 and the last
// three rows, and column 0, stay clear, as line detection leaves them.
inline engine::BitPlane FullByteMap(const engine::BitPlane& work) {
  engine::BitPlane map;
  engine::AllocationGuard guard;
  engine::AllocatePlane(map, work.stride, work.height, work.stride / 8 + 1, guard);
  for (std::int32_t r = 3; r < work.height - 3; ++r) {
    for (std::int32_t c = 1; c < work.stride; ++c) {
      if (engine::ByteAt(work, r, c) == 0xFF) engine::SetBit(map, c, r);
    }
  }
  return map;
}

// Fills the state's TransitionMap and TopEdgeMap from the image's full bytes.
inline void DeriveEvidenceMaps(engine::EngineState& state, const engine::BitPlane& work) {
  const engine::BitPlane reduced = FullByteMap(work);
  engine::AllocatePlane(state.transitionMap, reduced.width, reduced.height, reduced.stride,
                        state.allocation);
  engine::AllocatePlane(state.topEdgeMap, reduced.width, reduced.height, reduced.stride,
                        state.allocation);
  for (std::int32_t r = 0; r + 1 < reduced.height; ++r) {
    for (std::int32_t b = 0; b < reduced.stride; ++b) {
      const std::uint8_t a = engine::ByteAt(reduced, r, b);
      const std::uint8_t below = engine::ByteAt(reduced, r + 1, b);
      engine::ByteAt(state.transitionMap, r, b) = static_cast<std::uint8_t>(a ^ below);
      engine::ByteAt(state.topEdgeMap, r, b) = static_cast<std::uint8_t>(~a & below);
    }
  }
}

// What erasure reads of the state: its maps and its erase selection.
inline engine::LineEvidenceMaps MapsOf(const engine::EngineState& state) {
  return {state.transitionMap, state.topEdgeMap};
}
inline engine::LineErasure ErasureOf(const engine::EngineState& state) {
  return {MapsOf(state), state.params.eraseSelection};
}

// A traced line over the map columns firstColumn .. lastColumn whose top
// transition at the left end is map row leftY.
inline engine::LineSegment TracedLine(std::int32_t firstColumn, std::int32_t lastColumn,
                                      std::int32_t leftY, std::int32_t thickness,
                                      std::int32_t kind = engine::kSolidLine) {
  engine::LineSegment line;
  line.leftX = 8 * (firstColumn - 1);
  line.rightX = 8 * (lastColumn + 1);
  line.leftY = leftY;
  line.rightY = leftY;
  line.span = line.rightX - line.leftX - 8;
  line.coveredLength = line.span;
  line.thickness = thickness;
  line.density = 100;
  line.kind = kind;
  return line;
}

// Pixel-by-pixel comparison that names the first differing pixel.
inline ::testing::AssertionResult SameImage(const MonoImage& actual, const MonoImage& expected) {
  if (actual.width != expected.width || actual.height != expected.height) {
    return ::testing::AssertionFailure()
           << "size " << actual.width << "x" << actual.height << " instead of " << expected.width
           << "x" << expected.height;
  }
  std::int64_t differing = 0;
  std::ostringstream first;
  for (std::int32_t y = 0; y < actual.height; ++y) {
    for (std::int32_t x = 0; x < actual.width; ++x) {
      if (actual.Ink(x, y) == expected.Ink(x, y)) continue;
      if (differing++ == 0) {
        first << "(" << x << ", " << y << ") is " << (actual.Ink(x, y) ? "ink" : "clear");
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, first " << first.str();
}

}  // namespace ostrel::testing
