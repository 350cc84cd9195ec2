// SPDX-License-Identifier: Apache-2.0
// The rows of boxes a removal run found, as the C++ API reports them.
#include <gtest/gtest.h>

#include "ostrel/ostrel.hpp"
#include "support/drawing.h"

namespace ostrel {
namespace {

TEST(BoxRowReport, ListsEachRowWithItsWallsAndBothLines) {
  MonoImage image = testing::BlankImage(400, 300);
  testing::DrawBoxRow(image, {});                               // 6 boxes, lines at rows 40 and 90
  testing::DrawBoxRow(image, {.x = 48, .y = 180, .boxes = 4});  // 4 boxes, rows 180 and 230
  const RemovalOutcome outcome = RemoveBoxes(image);
  ASSERT_EQ(outcome.status, Status::kOk);
  ASSERT_EQ(outcome.report.rows.size(), 2u);

  const BoxRowInfo& first = outcome.report.rows[0];
  EXPECT_EQ(first.leftX, 40);
  EXPECT_EQ(first.rightX, 282);
  EXPECT_EQ(first.topY, 39);
  EXPECT_EQ(first.rightY, 89);
  EXPECT_EQ(first.height, 54);
  EXPECT_EQ(first.angle, 0.0);
  ASSERT_EQ(first.downTicks.size(), 7u);
  EXPECT_EQ(first.downTicks[0], (TickRunInfo{40, 42, 53, 3}));
  EXPECT_EQ(first.downTicks[6], (TickRunInfo{280, 282, 53, 3}));
  EXPECT_EQ(first.upTicks, first.downTicks);
  EXPECT_EQ(first.topLine.leftY, 39);
  EXPECT_EQ(first.bottomLine.leftY, 89);

  const BoxRowInfo& second = outcome.report.rows[1];
  EXPECT_EQ(second.leftX, 48);
  EXPECT_EQ(second.rightX, 210);
  EXPECT_EQ(second.downTicks.size(), 5u);
  EXPECT_EQ(second.topLine.leftY, 179);
  EXPECT_EQ(second.bottomLine.leftY, 229);
}

}  // namespace
}  // namespace ostrel
