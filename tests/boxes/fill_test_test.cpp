// SPDX-License-Identifier: Apache-2.0
#include "boxes/fill_test.h"

#include <gtest/gtest.h>

#include <random>

#include "box_fixtures.h"
#include "boxes/boxes.h"
#include "support/drawing.h"

namespace ostrel::engine {
namespace {

using box_testing::AddLine;
using box_testing::AddRow;
using box_testing::Rows;

// A paired row with `boxes` boxes of 12 columns between 3-column walls every
// 14 pixels from x 20, its bottom line's left end on row `y0`.
BoxRow* AddPairedRow(EngineState& state, std::int32_t boxes, std::int32_t y0, std::int32_t height) {
  std::vector<TickRun> walls;
  for (std::int32_t i = 0; i <= boxes; ++i) walls.push_back({20 + 14 * i, 22 + 14 * i, 50, 3});
  LineSegment* top = AddLine(state, {16, y0 - height, 400, y0 - height});
  BoxRow* row = AddRow(state, {y0 - height, 0.0, walls, walls, top});
  row->bottomLine = AddLine(state, {16, y0, 400, y0});
  row->height = height;
  return row;
}

// Box i's examined columns: from the left wall's last column to the column
// before the right wall (12 columns).
std::int32_t BoxLeft(std::int32_t i) {
  return 22 + 14 * i;
}

TEST(FillTest, DropsRowsWithMoreThanFortyPercentFilledBoxes) {
  struct Case {
    std::int32_t boxes, filled;
    bool dropped;
  };
  const Case cases[] = {{10, 4, false}, {10, 5, true}, {3, 1, false},
                        {3, 2, true},   {1, 1, true},  {1, 0, false}};
  for (const Case& c : cases) {
    MonoImage image = testing::BlankImage(256, 120);
    for (std::int32_t i = 0; i < c.filled; ++i) {
      testing::FillRect(image, BoxLeft(i), 41, BoxLeft(i) + 11, 80);
    }
    EngineState state;
    AddPairedRow(state, c.boxes, 80, 40);
    DropFilledRows(testing::ToPlane(image), state.boxRowList, state.records);
    EXPECT_EQ(Rows(state).size(), c.dropped ? 0u : 1u) << c.filled << " of " << c.boxes;
  }
}

TEST(FillTest, BoxIsFilledAboveFortyPercentInkOfItsRegionOnly) {
  // One box: columns 22..33, rows 80 up to 41 (12 x 40 = 480 pixels).
  for (const std::int32_t ink : {192, 193}) {
    MonoImage image = testing::BlankImage(256, 120);
    // Everything around the region is ink: the walls' outer columns and the
    // rows just above and below it are not counted.
    testing::FillRect(image, 0, 0, 21, 119);
    testing::FillRect(image, 34, 0, 255, 119);
    testing::FillRect(image, 22, 0, 33, 40);
    testing::FillRect(image, 22, 81, 33, 119);
    for (std::int32_t p = 0; p < ink; ++p) image.SetInk(22 + p % 12, 80 - p / 12, true);
    EngineState state;
    AddPairedRow(state, 1, 80, 40);
    DropFilledRows(testing::ToPlane(image), state.boxRowList, state.records);
    EXPECT_EQ(Rows(state).size(), ink == 193 ? 0u : 1u) << ink;
  }
}

TEST(FillTest, RowsAboveTheImageTopAreCutAndRowZeroIsNeverExamined) {
  // y0 = 5 with height 40: only rows 5 to 1 are examined (60 pixels).
  struct Case {
    const char* name;
    bool rowZeroInk;
    std::int32_t ink;  // pixels in rows 1..5
    bool dropped;
  };
  const Case cases[] = {
      {"exactly 0.4, ink on row 0", true, 24, false},
      {"just above 0.4", false, 25, true},
  };
  for (const Case& c : cases) {
    MonoImage image = testing::BlankImage(256, 20);
    if (c.rowZeroInk) testing::FillRect(image, 0, 0, 255, 0);
    for (std::int32_t p = 0; p < c.ink; ++p) image.SetInk(22 + p % 12, 1 + p / 12, true);
    EngineState state;
    AddPairedRow(state, 1, 5, 40);
    DropFilledRows(testing::ToPlane(image), state.boxRowList, state.records);
    EXPECT_EQ(Rows(state).size(), c.dropped ? 0u : 1u) << c.name;
  }
}

TEST(FillTest, RowsWithoutBoxesOrWithoutColumnsStay) {
  MonoImage image = testing::BlankImage(256, 120);
  testing::FillRect(image, 0, 0, 255, 119);  // all ink
  EngineState state;
  // One wall only: no box.
  BoxRow* oneWall = AddRow(
      state, {40, 0.0, {{20, 22, 50, 3}}, {{20, 22, 50, 3}}, AddLine(state, {16, 40, 400, 40})});
  oneWall->bottomLine = AddLine(state, {16, 80, 400, 80});
  oneWall->height = 40;
  // Overlapping walls: the box has no columns.
  const std::vector<TickRun> overlapping{{20, 30, 50, 11}, {25, 40, 50, 16}};
  BoxRow* noColumns =
      AddRow(state, {40, 0.0, overlapping, overlapping, AddLine(state, {16, 40, 400, 40})});
  noColumns->bottomLine = AddLine(state, {16, 80, 400, 80});
  noColumns->height = 40;
  AddPairedRow(state, 2, 80, 40);  // all ink: dropped
  BoxRow* last = AddRow(state, {40, 0.0, {}, {}, AddLine(state, {16, 40, 400, 40})});
  last->bottomLine = oneWall->bottomLine;
  last->height = 40;
  DropFilledRows(testing::ToPlane(image), state.boxRowList, state.records);
  EXPECT_EQ(Rows(state), (std::vector<BoxRow*>{oneWall, noColumns, last}));
}

// The verdict that stops at the first settled box against the count of
// every box, on rows of many box counts over pages of every ink share.
TEST(FillTest, EarlyVerdictEqualsTheCountOfEveryBox) {
  std::mt19937 random(5);
  auto uniform = [&random](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(random);
  };
  std::int32_t dropped = 0;
  std::int32_t kept = 0;
  for (int trial = 0; trial < 400; ++trial) {
    MonoImage image = testing::BlankImage(uniform(40, 300), uniform(10, 80));
    // Each box gets its own ink share, so that rows of all verdicts occur.
    const std::int32_t boxes = uniform(1, 12);
    std::vector<TickRun> walls;
    std::int32_t x = uniform(-4, 10);
    for (std::int32_t i = 0; i <= boxes; ++i) {
      const std::int32_t width = uniform(1, 4);
      walls.push_back({x, x + width - 1, 20, width});
      x += width + uniform(-2, 24);
    }
    for (std::int32_t i = 0; i < boxes; ++i) {
      const auto share = static_cast<std::uint32_t>(uniform(0, 100));
      for (std::int32_t px = walls[static_cast<std::size_t>(i)].lastX;
           px < walls[static_cast<std::size_t>(i) + 1].firstX; ++px) {
        for (std::int32_t r = 0; r < image.height; ++r) {
          if (px >= 0 && px < image.width && random() % 100 < share) image.SetInk(px, r, true);
        }
      }
    }
    const BitPlane plane = testing::ToPlane(image);
    EngineState state;
    const std::int32_t topY = uniform(-5, image.height);
    BoxRow* row = AddRow(state, {topY, 0.0, walls, walls, AddLine(state, {0, topY, 300, topY})});
    row->bottomLine = AddLine(state, {0, uniform(-3, image.height + 3), 300, 0});
    row->height = uniform(0, image.height + 5);
    const bool expected = IsRowFilledPlain(plane, *row);
    ASSERT_EQ(IsRowFilled(plane, *row), expected) << "trial " << trial;
    (expected ? dropped : kept) += 1;
  }
  EXPECT_GT(dropped, 50);
  EXPECT_GT(kept, 50);
}

}  // namespace
}  // namespace ostrel::engine
