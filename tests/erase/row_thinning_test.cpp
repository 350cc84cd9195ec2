// SPDX-License-Identifier: Apache-2.0
// The whole-byte thinning against the pixel-by-pixel rule, on every
// combination of the bits that decide it.
#include "erase/row_thinning.h"

#include <gtest/gtest.h>

#include <random>

namespace ostrel::engine {
namespace {

TEST(ThinByte, GivesThePlainResultForEveryNeighbourhood) {
  // Only the outer bit of each neighbour byte matters; the others get random
  // values, which must not change the result.
  std::mt19937 random(2024);
  auto noise = [&random] { return static_cast<std::uint8_t>(random()); };
  for (std::uint32_t target = 0; target < 256; ++target) {
    for (std::uint32_t far = 0; far < 256; ++far) {
      for (std::uint32_t edges = 0; edges < 16; ++edges) {
        const ThinningBytes bytes{static_cast<std::uint8_t>(target),
                                  static_cast<std::uint8_t>((noise() & 0xFE) | (edges & 1)),
                                  static_cast<std::uint8_t>((noise() & 0x7F) | ((edges & 2) << 6)),
                                  static_cast<std::uint8_t>(far),
                                  static_cast<std::uint8_t>((noise() & 0xFE) | ((edges >> 2) & 1)),
                                  static_cast<std::uint8_t>((noise() & 0x7F) | ((edges & 8) << 4))};
        ASSERT_EQ(ThinByte(bytes), ThinBytePlain(bytes))
            << "target " << target << ", far " << far << ", edges " << edges;
      }
    }
  }
}

// A pixel cleared by the rule no longer counts as the left neighbour of the
// next one: a run of two pixels in a row whose far row supports only the
// right one loses both.
TEST(ThinByte, APixelJustClearedDoesNotSupportItsRightNeighbour) {
  // Target pixels at masks 0x20 and 0x10; the far row has ink at 0x20 only,
  // so the pixel at 0x20 lacks far support, while 0x10 has it (0x20 to its left).
  const ThinningBytes bytes{0x30, 0x00, 0x00, 0x20, 0x00, 0x00};
  EXPECT_EQ(ThinBytePlain(bytes), 0x00);
  EXPECT_EQ(ThinByte(bytes), 0x00);
}

}  // namespace
}  // namespace ostrel::engine
