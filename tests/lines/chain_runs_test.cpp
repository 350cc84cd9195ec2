// SPDX-License-Identifier: Apache-2.0
// The byte-at-a-time stretch finding and measuring of tracing against their
// one-column-at-a-time references, on random planes.
#include "lines/chain_runs.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/allocation_guard.h"

namespace ostrel::engine {
namespace {

// A plane whose rows hold long set stretches (like the tops of a line) and
// scattered single bits, beyond `width` too.
BitPlane RandomPlane(std::mt19937& random, std::int32_t width, std::int32_t height,
                     std::int32_t stride) {
  // Each row is cut into stretches of 0 to 39 columns. About one stretch in three is fully set,
  // and the rest get a single bit about once in 50 columns. All 8 × stride columns are filled, so
  // bits also lie beyond the plane's width.
  BitPlane plane;
  AllocationGuard guard;
  EXPECT_TRUE(AllocatePlane(plane, width, height, stride, guard));
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t c = 0; c < 8 * stride;) {
      const auto length = static_cast<std::int32_t>(random() % 40);
      const bool set = random() % 3 == 0;
      // The inner condition stops a stretch at the end of the row, so no row spills into the next.
      for (std::int32_t k = 0; k < length && c < 8 * stride; ++k, ++c) {
        if (set || random() % 50 == 0) SetBit(plane, c, r);
      }
    }
  }
  return plane;
}

// Probes every position from one row above to one row below the plane, and from two columns before
// to two past the stride's columns. The width 8 × stride − 3 leaves three set-able columns past
// the width in the last byte.
TEST(ChainRuns, StretchesEqualTheChainRuleColumnByColumn) {
  std::mt19937 random(17);
  for (int round = 0; round < 200; ++round) {
    const auto stride = static_cast<std::int32_t>(1 + random() % 12);
    const auto height = static_cast<std::int32_t>(1 + random() % 8);
    const BitPlane plane = RandomPlane(random, 8 * stride - 3, height, stride);
    for (std::int32_t r = -1; r <= height; ++r) {
      for (std::int32_t c = -2; c <= 8 * stride + 1; ++c) {
        ASSERT_EQ(StayRight(plane, r, c), StayRightPlain(plane, r, c))
            << "right of (" << r << ", " << c << ") round " << round;
        ASSERT_EQ(StayLeft(plane, r, c), StayLeftPlain(plane, r, c))
            << "left of (" << r << ", " << c << ") round " << round;
      }
    }
  }
}

TEST(ChainRuns, RowMeasurementEqualsTheColumnsMeasuredOneByOne) {
  std::mt19937 random(23);
  for (int round = 0; round < 150; ++round) {
    // The WorkImage stride is a multiple of 4 from 4 to 40 bytes, and the map has one column for
    // each byte of a WorkImage row.
    const auto workStride = static_cast<std::int32_t>(4 * (1 + random() % 10));
    const auto height = static_cast<std::int32_t>(1 + random() % 30);
    // A map of the pipeline's shape, or (every fourth round) one wider or
    // taller than the WorkImage, where the row measurement must refuse.
    const bool misfit = round % 4 == 3;
    // For a stride of 16, this gives 16 / 8 + 1 = 3 bytes, enough for the 16 map columns. A misfit
    // adds 2 bytes, so the map is wider than the WorkImage rows.
    const std::int32_t mapStride = workStride / 8 + 1 + (misfit ? 2 : 0);
    const BitPlane map = RandomPlane(random, workStride, height, mapStride);
    const BitPlane work =
        RandomPlane(random, 8 * workStride, height - (misfit && random() % 2 ? 1 : 0), workStride);
    for (int probe = 0; probe < 60; ++probe) {
      const auto r = static_cast<std::int32_t>(random() % (height + 2)) - 1;
      const auto c0 = static_cast<std::int32_t>(random() % (8 * mapStride + 2)) - 1;
      const auto c1 = c0 + static_cast<std::int32_t>(random() % 30);
      // Both totals start at 5 and 7. Comparing them with the per-position sums then shows that
      // MeasureRow adds to the totals it is given and does not overwrite them.
      std::int64_t thickness = 5, ink = 7;
      const bool measured = MeasureRow(map, work, r, c0, c1, thickness, ink);
      std::int64_t plainThickness = 5, plainInk = 7;
      // The reference rule for refusal is: row inside the map, map no taller than the WorkImage,
      // c0 not negative, and c1 inside both the WorkImage stride and the map's columns.
      const bool fits = r >= 0 && r < map.height && map.height <= work.height && c0 >= 0 &&
                        c1 < work.stride && c1 < 8 * map.stride;
      ASSERT_EQ(measured, fits) << "round " << round;
      if (!measured) {
        EXPECT_EQ(thickness, 5);
        EXPECT_EQ(ink, 7);
        std::int64_t heights = 5;
        // The heights measurement reads only the map, so the WorkImage limits do not apply to it.
        const bool inMap = r >= 0 && r < map.height && c0 >= 0 && c1 < 8 * map.stride;
        EXPECT_EQ(MeasureRowHeights(map, r, c0, c1, heights), inMap);
        if (!inMap) {
          EXPECT_EQ(heights, 5);
        }
        continue;
      }
      for (std::int32_t c = c0; c <= c1; ++c) {
        MeasurePosition(map, work, r, c, plainThickness, plainInk);
      }
      ASSERT_EQ(thickness, plainThickness) << "row " << r << " columns " << c0 << ".." << c1;
      ASSERT_EQ(ink, plainInk) << "row " << r << " columns " << c0 << ".." << c1;
      std::int64_t heights = 5;
      ASSERT_TRUE(MeasureRowHeights(map, r, c0, c1, heights));
      // The summed heights must equal the thickness the per-position reference adds up over the
      // same columns.
      ASSERT_EQ(heights, plainThickness) << "row " << r << " columns " << c0 << ".." << c1;
    }
  }
}

TEST(ChainRuns, StretchClearingClearsExactlyThePositionsInside) {
  std::mt19937 random(31);
  for (int round = 0; round < 300; ++round) {
    const auto stride = static_cast<std::int32_t>(1 + random() % 6);
    const auto height = static_cast<std::int32_t>(1 + random() % 4);
    BitPlane plane = RandomPlane(random, 8 * stride, height, stride);
    BitPlane plain = plane;
    const auto r = static_cast<std::int32_t>(random() % (height + 2)) - 1;
    const auto c0 = static_cast<std::int32_t>(random() % (8 * stride + 4)) - 2;
    // c1 may fall below c0. For example, c0 = 5 and c1 = 3 is an empty range, so the reference
    // clears nothing and the plane must stay unchanged. Rows −1 and height, and columns below 0,
    // test the bounds.
    const auto c1 = c0 + static_cast<std::int32_t>(random() % 20) - 2;
    ClearRowStretch(plane, r, c0, c1);
    for (std::int32_t c = c0; c <= c1; ++c) ClearBitIfInside(plain, c, r);
    ASSERT_EQ(plane.pixels, plain.pixels) << "row " << r << " columns " << c0 << ".." << c1;
  }
}

}  // namespace
}  // namespace ostrel::engine
