// SPDX-License-Identifier: Apache-2.0
// Stroke measurement of the enhanced tick scan: side steps on skewed walls
// and single white rows.
#include <gtest/gtest.h>

#include "enhanced/enhanced.h"
#include "support/drawing.h"

namespace ostrel::engine {
namespace {

using testing::BlankImage;
using testing::FillRect;
using testing::ToPlane;

EnhancedOptions Rules(bool sideStep, bool oneRowGap) {
  EnhancedOptions options;
  options.sideStep = sideStep;
  options.oneRowGap = oneRowGap;
  return options;
}

TEST(StrokeLengthEnhanced, FollowsAWallThatDriftsOneColumnAside) {
  ostrel::MonoImage image = BlankImage(64, 80);
  FillRect(image, 20, 10, 20, 17);  // rows 10-17 at x 20
  FillRect(image, 19, 18, 19, 39);  // then one column left, rows 18-39
  const BitPlane plane = ToPlane(image);
  EXPECT_EQ(StrokeLengthEnhanced(plane, 20, 10, 1, -1, Rules(true, false)), 30);
  EXPECT_EQ(StrokeLengthEnhanced(plane, 20, 10, 1, -1, Rules(false, false)), 8);
  // Only the side a square wall drifts to is looked at.
  EXPECT_EQ(StrokeLengthEnhanced(plane, 20, 10, 1, 1, Rules(true, false)), 8);
  // Upward from the bottom the wall drifts to the other side.
  EXPECT_EQ(StrokeLengthEnhanced(plane, 19, 39, -1, 1, Rules(true, false)), 30);
}

TEST(StrokeLengthEnhanced, CrossesGapsUpToTheLongestAllowed) {
  // Columns 20, 30, 40, 50: ten ink rows, a gap of 1, 2, 4 and 5 white rows,
  // then ink down to row 49.
  ostrel::MonoImage image = BlankImage(64, 80);
  const std::int32_t gaps[] = {1, 2, 4, 5};
  for (std::int32_t i = 0; i < 4; ++i) {
    const std::int32_t x = 20 + 10 * i;
    FillRect(image, x, 10, x, 19);
    FillRect(image, x, 20 + gaps[i], x, 49);
  }
  const BitPlane plane = ToPlane(image);
  struct Case {
    std::int32_t x, maxGap, length;
  };
  const Case cases[] = {{20, 1, 40}, {30, 1, 10}, {30, 2, 40}, {40, 4, 40},
                        {50, 4, 10}, {20, 0, 10}, {40, 3, 10}};
  for (const Case& c : cases) {
    EnhancedOptions options = Rules(false, true);
    options.maxWallGap = c.maxGap;
    EXPECT_EQ(StrokeLengthEnhanced(plane, c.x, 10, 1, 0, options), c.length)
        << "x " << c.x << ", gaps up to " << c.maxGap;
  }
  EXPECT_EQ(StrokeLengthEnhanced(plane, 20, 10, 1, 0, Rules(false, false)), 10);
}

TEST(StrokeLengthEnhanced, AGapAtTheImageEdgeEndsTheStroke) {
  ostrel::MonoImage image = BlankImage(16, 30);
  FillRect(image, 5, 20, 5, 27);  // rows 28-29 white, then the image ends
  const BitPlane plane = ToPlane(image);
  EXPECT_EQ(StrokeLengthEnhanced(plane, 5, 20, 1, 0, Rules(false, true)), 8);
}

TEST(StrokeLengthEnhanced, ADotBesideTheStartIsNoBridge) {
  // Fewer than 3 rows counted: neither a side step nor a gap is tried.
  ostrel::MonoImage image = BlankImage(64, 80);
  FillRect(image, 20, 10, 20, 11);
  FillRect(image, 19, 12, 19, 30);
  FillRect(image, 20, 13, 20, 30);
  const BitPlane plane = ToPlane(image);
  EXPECT_EQ(StrokeLengthEnhanced(plane, 20, 10, 1, -1, Rules(true, true)), 2);
}

}  // namespace
}  // namespace ostrel::engine
