// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "box_fixtures.h"
#include "boxes/boxes.h"
#include "support/drawing.h"

namespace ostrel::engine {
namespace {

using box_testing::AddLine;
using box_testing::AddRow;
using box_testing::Rows;
using box_testing::Walls;

// The lines that tracing finds for a box frame line drawn with DrawBoxRow
// from x to x + 243 at row y, 3 rows thick: its full bytes, top transition on
// the row above.
LineSegment* AddFrameLine(EngineState& state, std::int32_t y) {
  return AddLine(state, {32, y - 1, 280, y - 1, 3});
}

TEST(DetectBoxRows, FindsADrawnRowOfBoxes) {
  MonoImage image = testing::BlankImage(400, 160);
  testing::DrawBoxRow(image, {});  // 6 boxes from (40, 40), bottom line at row 90
  EngineState state;
  LineSegment* top = AddFrameLine(state, 40);
  LineSegment* bottom = AddFrameLine(state, 90);
  BitPlane plane = testing::ToPlane(image);
  EXPECT_EQ(DetectBoxRows(&plane, state.segmentList, state.records, state.boxRowList), 0);

  ASSERT_EQ(Rows(state).size(), 1u);
  const BoxRow& row = *state.boxRowList;
  // Down from row 40 at a wall: rows 40..92 (53) beat the bottom line's 52.
  const std::vector<TickRun> walls = Walls({40, 80, 120, 160, 200, 240, 280}, 53);
  EXPECT_EQ(row.downTicks, walls);
  EXPECT_EQ(row.upTicks, walls);
  EXPECT_EQ(row.leftX, 40);
  EXPECT_EQ(row.rightX, 282);
  EXPECT_EQ(row.topY, 39);
  EXPECT_EQ(row.rightY, 89);
  EXPECT_EQ(row.height, 54);  // 3 + 89 - 39 + 1
  EXPECT_EQ(row.topLine, top);
  EXPECT_EQ(row.bottomLine, bottom);
  EXPECT_EQ(plane.pixels, testing::ToPlane(image).pixels);  // only read
}

TEST(DetectBoxRows, ThreeEquallySpacedLinesPairOnlyTheFirstTwo) {
  MonoImage image = testing::BlankImage(400, 200);
  testing::DrawBoxRow(image, {});
  testing::DrawBoxRow(image, {.y = 90});  // shares the middle line
  EngineState state;
  LineSegment* first = AddFrameLine(state, 40);
  LineSegment* middle = AddFrameLine(state, 90);
  AddFrameLine(state, 140);
  BitPlane plane = testing::ToPlane(image);
  DetectBoxRows(&plane, state.segmentList, state.records, state.boxRowList);
  ASSERT_EQ(Rows(state).size(), 1u);
  EXPECT_EQ(state.boxRowList->topLine, first);
  EXPECT_EQ(state.boxRowList->bottomLine, middle);
}

TEST(DetectBoxRows, DropsARowOfFilledBoxes) {
  MonoImage image = testing::BlankImage(400, 160);
  testing::DrawBoxRow(image, {});
  testing::FillRect(image, 40, 40, 282, 92);
  EngineState state;
  AddFrameLine(state, 40);
  AddFrameLine(state, 90);
  BitPlane plane = testing::ToPlane(image);
  DetectBoxRows(&plane, state.segmentList, state.records, state.boxRowList);
  EXPECT_EQ(state.boxRowList, nullptr);
}

TEST(DetectBoxRows, MissingImageLeavesThePreviousRows) {
  EngineState state;
  BoxRow* previous = AddRow(state, {10, 0.0, Walls({5}, 20), {}, AddLine(state, {0, 10, 64, 10})});
  EXPECT_EQ(DetectBoxRows(nullptr, state.segmentList, state.records, state.boxRowList), 100);
  EXPECT_EQ(Rows(state), std::vector<BoxRow*>{previous});
  EXPECT_EQ(previous->UpCount(), 1);
}

TEST(DetectBoxRows, ClearsThePreviousRowsFirst) {
  // Left in the list, these two would pair once the list is reversed.
  EngineState state;
  AddRow(state,
         {150, 0.0, Walls({100, 140, 180, 220}, 90), {}, AddLine(state, {0, 150, 300, 150})});
  AddRow(state,
         {100, 0.0, {}, Walls({100, 140, 180, 220}, 90), AddLine(state, {0, 100, 300, 100})});
  BitPlane plane = testing::ToPlane(testing::BlankImage(320, 240));
  LineSegment* noLines = nullptr;
  EXPECT_EQ(DetectBoxRows(&plane, noLines, state.records, state.boxRowList), 0);
  EXPECT_EQ(state.boxRowList, nullptr);
  state.records.FreeBoxRowList(state.boxRowList);  // on an empty list
  EXPECT_EQ(state.boxRowList, nullptr);
}

TEST(DetectBoxRows, RefusedAllocationsKeepOnlyWholePairedRows) {
  // Two rows of boxes, the upper one on a group line that reaches far to the
  // right of its bottom line, so that a split happens too.
  MonoImage image = testing::BlankImage(800, 320);
  testing::DrawBoxRow(image, {});
  testing::FillRect(image, 300, 40, 700, 42);  // the group's far piece
  testing::DrawBoxRow(image, {.y = 180, .boxes = 4});
  auto build = [](EngineState& state) {
    box_testing::AddGroup(state, 39, {{32, 152}, {160, 280}, {296, 704}});
    AddFrameLine(state, 90);
    AddLine(state, {32, 179, 200, 179, 3});
    AddLine(state, {32, 229, 200, 229, 3});
  };
  const BitPlane plane = testing::ToPlane(image);

  EngineState reference;
  build(reference);
  const std::int64_t before = reference.allocation.requests();
  DetectBoxRows(&plane, reference.segmentList, reference.records, reference.boxRowList);
  const std::int64_t requests = reference.allocation.requests() - before;
  ASSERT_EQ(Rows(reference).size(), 2u);
  ASSERT_EQ(box_testing::Segments(reference).size(), 5u);  // the split added a line
  std::set<std::pair<std::int32_t, std::int32_t>> pairs;   // (top leftY, bottom leftY)
  for (const BoxRow* row : Rows(reference)) {
    pairs.insert({row->topLine->leftY, row->bottomLine->leftY});
  }

  for (std::int64_t refuse = 1; refuse <= requests + 1; ++refuse) {
    EngineState state;
    build(state);
    state.allocation = AllocationGuard(refuse);
    EXPECT_EQ(DetectBoxRows(&plane, state.segmentList, state.records, state.boxRowList), 0);
    for (const BoxRow* row : Rows(state)) {
      ASSERT_NE(row->bottomLine, nullptr) << "refuse " << refuse;
      EXPECT_TRUE(pairs.count({row->topLine->leftY, row->bottomLine->leftY}))
          << "refuse " << refuse;
      EXPECT_EQ(row->upTicks, row->downTicks) << "refuse " << refuse;
      EXPECT_GE(row->DownCount(), 4) << "refuse " << refuse;
    }
    // Every group's chain still holds all its pieces, in one group or another.
    std::size_t pieces = 0;
    for (const LineSegment* s = state.segmentList; s; s = s->next) {
      for (const LineSegment* m = s->members; m; m = m->next) ++pieces;
    }
    EXPECT_EQ(pieces, 3u) << "refuse " << refuse;
  }
}

TEST(DetectBoxRows, RandomPagesLeaveOnlyWholeRowsInsideTheImage) {
  // Lines anywhere near the image, thin or thick, some of them groups, over
  // random strokes: every read stays inside the image (checked builds) and
  // every row that remains is a whole pair.
  std::mt19937 random(11);
  auto uniform = [&random](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(random);
  };
  for (int trial = 0; trial < 200; ++trial) {
    const std::int32_t width = uniform(16, 400);
    const std::int32_t height = uniform(1, 160);
    MonoImage image = testing::BlankImage(width, height);
    for (int stroke = uniform(0, 30); stroke > 0; --stroke) {
      const std::int32_t x = uniform(0, width - 1);
      const std::int32_t y = uniform(0, height - 1);
      testing::FillRect(image, x, y, x + uniform(0, 3), y + uniform(0, 80));
      testing::FillRect(image, x, y, x + uniform(0, 120), y + uniform(0, 3));
    }
    EngineState state;
    if (uniform(0, 1) == 0) {  // a row of boxes with its two lines, as traced
      testing::BoxRowSpec spec{.x = uniform(0, width / 2),
                               .y = uniform(0, height / 2),
                               .boxes = uniform(3, 8),
                               .boxWidth = uniform(16, 40),
                               .boxHeight = uniform(20, 60),
                               .thickness = uniform(1, 4)};
      testing::DrawBoxRow(image, spec);
      const std::int32_t right = spec.x + spec.boxes * spec.boxWidth;
      AddLine(state, {spec.x, spec.y - 1, right, spec.y - 1, spec.thickness});
      box_testing::AddGroup(
          state, spec.y + spec.boxHeight - 1,
          {{spec.x, spec.x + 40}, {spec.x + 48, right}, {right + 8, right + uniform(16, 400)}});
    }
    const BitPlane plane = testing::ToPlane(image);
    for (int line = uniform(0, 8); line > 0; --line) {
      const std::int32_t leftX = uniform(0, 8 * plane.stride + 16);
      const std::int32_t dx = uniform(16, 300);
      const std::int32_t leftY = uniform(-4, height + 4);
      const std::int32_t rightY = leftY + uniform(-dx / 4, dx / 4);
      if (uniform(0, 3) == 0) {
        const std::int32_t middle = leftX + dx / 2;
        box_testing::AddGroup(state, leftY, {{leftX, middle - 8}, {middle, leftX + dx}});
      } else {
        AddLine(state, {leftX, leftY, leftX + dx, rightY, uniform(0, 20)});
      }
    }
    DetectBoxRows(&plane, state.segmentList, state.records, state.boxRowList);
    for (const BoxRow* row : Rows(state)) {
      ASSERT_NE(row->topLine, nullptr) << "trial " << trial;
      ASSERT_NE(row->bottomLine, nullptr) << "trial " << trial;
      EXPECT_GE(row->DownCount(), 4) << "trial " << trial;
      EXPECT_EQ(row->upTicks, row->downTicks) << "trial " << trial;
      for (const TickRun& run : row->downTicks) {
        EXPECT_GE(run.firstX, 0) << "trial " << trial;
        EXPECT_LT(run.lastX, 8 * plane.stride) << "trial " << trial;
      }
    }
  }
}

}  // namespace
}  // namespace ostrel::engine
