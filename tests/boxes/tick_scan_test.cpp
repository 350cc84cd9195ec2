// SPDX-License-Identifier: Apache-2.0
#include "boxes/tick_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "box_fixtures.h"
#include "engine/line_slope.h"
#include "support/drawing.h"

namespace ostrel::engine {
namespace {

using box_testing::AddLine;
using box_testing::Rows;

// --- Measuring one column ---------------------------------------------------

struct LengthCase {
  const char* name;
  std::int32_t inkTop, inkBottom;  // ink rows of column 5, inclusive (none when top > bottom)
  std::int32_t startRow;
  std::int32_t expected;
};

BitPlane ColumnImage(const LengthCase& c) {
  MonoImage image = testing::BlankImage(32, 40);
  if (c.inkTop <= c.inkBottom) testing::FillRect(image, 5, c.inkTop, 5, c.inkBottom);
  return testing::ToPlane(image);
}

TEST(TickScan, UpLengthSkipsAtMostFiveWhiteRowsAndNeverCountsRowZero) {
  const LengthCase cases[] = {
      {"stroke from the start row", 10, 20, 20, 11},
      {"stroke of ten rows", 11, 20, 20, 10},
      {"five white rows skipped", 5, 15, 20, 11},
      {"six white rows give nothing", 5, 14, 20, 0},
      {"row 0 is not counted", 0, 5, 5, 5},
      {"skip ending at row 0", 0, 0, 3, 0},
      {"start at row 0", 0, 10, 0, 0},
      {"blank column", 1, 0, 20, 0},
  };
  for (const LengthCase& c : cases) {
    EXPECT_EQ(UpLength(ColumnImage(c), 5, c.startRow), c.expected) << c.name;
  }
}

TEST(TickScan, DownLengthSkipsAtMostFiveWhiteRowsAndStopsAtTheLastRow) {
  const LengthCase cases[] = {
      {"stroke from the start row", 20, 30, 20, 11},  {"five white rows skipped", 25, 35, 20, 11},
      {"six white rows give nothing", 26, 36, 20, 0}, {"stroke to the last row", 35, 39, 35, 5},
      {"skip passing the last row", 1, 0, 37, 0},     {"start at row 0", 0, 12, 0, 13},
  };
  for (const LengthCase& c : cases) {
    EXPECT_EQ(DownLength(ColumnImage(c), 5, c.startRow), c.expected) << c.name;
  }
}

TEST(TickScan, StartRowsAreClampedToTheImage) {
  struct Case {
    std::int32_t leftY, offset, thickness, up, down;
  };
  const Case cases[] = {
      {50, 0, 3, 52, 51},  {50, 1, 3, 53, 52},
      {97, 1, 3, 99, 98},   // up past the last row is pulled back to it
      {97, 0, 6, 99, 99},   // so is down
      {-3, 0, 3, 1, 0},     // a negative up becomes row 1
      {0, -5, 3, 1, 0},     //
      {-2, 0, 3, 0, 0},     // up of exactly 0 stays; down above row 0 is raised to 0
      {-2, 0, 1, 0, 0},     //
      {10, 0, 20, 12, 28},  // thick line: down starts inside it
  };
  for (const Case& c : cases) {
    const ScanStartRows start = StartRows(100, c.leftY, c.offset, c.thickness);
    EXPECT_EQ(start.up, c.up) << c.leftY << " " << c.offset << " " << c.thickness;
    EXPECT_EQ(start.down, c.down) << c.leftY << " " << c.offset << " " << c.thickness;
  }
}

// --- Window and slope -------------------------------------------------------

TEST(TickScan, WindowCoversWholeBytesTenPixelsBeyondBothEnds) {
  struct Case {
    std::int32_t width, leftX, rightX, startByte, endByte, columns;
  };
  const Case cases[] = {
      {1000, 8, 200, 0, 26, 216},       // left end within 10 pixels of the edge
      {1000, 17, 200, 0, 26, 216},      //
      {1000, 18, 200, 1, 26, 208},      //
      {1000, 100, 995, 11, 125, 920},   // W / 8 = 125: a byte of padding only
      {1024, 100, 1020, 11, 127, 936},  // W / 8 = 128 is past the row: stride - 1
      {320, 100, 299, 11, 38, 224},     // the sloped line's window, x from 88
      {64, 200, 300, 23, 7, 0},         // wholly beyond the row: no columns
  };
  for (const Case& c : cases) {
    MonoImage image = testing::BlankImage(c.width, 4);
    LineSegment line;
    line.leftX = c.leftX;
    line.rightX = c.rightX;
    const TickWindow window = AnalysisWindow(testing::ToPlane(image), line);
    EXPECT_EQ(window.startByte, c.startByte) << c.width << " " << c.leftX << " " << c.rightX;
    EXPECT_EQ(window.endByte, c.endByte) << c.width << " " << c.leftX << " " << c.rightX;
    EXPECT_EQ(window.columnCount, c.columns) << c.width << " " << c.leftX << " " << c.rightX;
  }
}

TEST(TickScan, SlopeOffsetsTruncateTheUnfoldedProduct) {
  EXPECT_EQ(LineAngle(0, 200), 0.0);
  EXPECT_EQ(SlopeOfAngle(0.0), 0.0);
  EXPECT_NEAR(LineAngle(2, 200), 0.573, 0.001);
  EXPECT_NEAR(SlopeOfAngle(LineAngle(2, 200)), 0.01, 1e-12);
  // Products within a rounding step of an integer: folding either pair of
  // constants (180 * 0.318..., 3.14... * 0.00555...), or taking dy / dx as
  // the slope, flips one or more of these offsets.
  struct Case {
    std::int32_t dy, dx, j, offset;
  };
  const Case cases[] = {
      {2, 200, 150, 1}, {2, 200, 100, 1}, {2, 200, 99, 0},  {1, 44, 44, 1},
      {4, 37, 37, 4},   {6, 47, 47, 6},   {7, 40, 360, 63}, {3, 67, 1407, 62},
      {1, 21, 21, 1},   {-1, 35, 35, -1}, {-4, 49, 49, -4},  // negative: truncated toward 0
  };
  for (const Case& c : cases) {
    const double slope = SlopeOfAngle(LineAngle(c.dy, c.dx));
    EXPECT_EQ(static_cast<std::int32_t>(c.j * slope), c.offset)
        << c.dy << "/" << c.dx << " j " << c.j;
  }
}

// --- The scan over lines ----------------------------------------------------

TEST(TickScan, KeepsStrokesLongerThanTenRowsAfterAtMostFiveWhiteRows) {
  // Horizontal line at leftY 30, thickness 3: up starts at row 32, down at 31.
  MonoImage image = testing::BlankImage(200, 100);
  testing::FillRect(image, 50, 22, 50, 32);  // up 11: a tick
  testing::FillRect(image, 54, 23, 54, 32);  // up 10: dropped
  testing::FillRect(image, 58, 10, 58, 27);  // 5 white rows, then 18
  testing::FillRect(image, 62, 10, 62, 26);  // 6 white rows: nothing
  testing::FillRect(image, 70, 31, 70, 41);  // down 11: a tick
  testing::FillRect(image, 74, 31, 74, 40);  // down 10: dropped
  testing::FillRect(image, 78, 36, 78, 50);  // 5 white rows, then 15
  testing::FillRect(image, 82, 37, 82, 50);  // 6 white rows: nothing
  testing::FillRect(image, 90, 20, 90, 32);  // adjacent columns, up 13, 12, 14: one run
  testing::FillRect(image, 91, 21, 91, 32);  //
  testing::FillRect(image, 92, 19, 92, 32);  //
  testing::FillRect(image, 94, 20, 94, 32);  // one free column: a run of its own
  EngineState state;
  AddLine(state, {40, 30, 120, 30, 3});
  ASSERT_TRUE(
      ScanTicks(testing::ToPlane(image), state.segmentList, state.records, state.boxRowList));

  ASSERT_EQ(Rows(state).size(), 1u);
  const BoxRow& row = *state.boxRowList;
  const std::vector<TickRun> up{{50, 50, 11, 1}, {58, 58, 18, 1}, {90, 92, 13, 3}, {94, 94, 13, 1}};
  const std::vector<TickRun> down{{70, 70, 11, 1}, {78, 78, 15, 1}};
  EXPECT_EQ(row.upTicks, up);
  EXPECT_EQ(row.UpCount(), 4);
  EXPECT_EQ(row.downTicks, down);
  EXPECT_EQ(row.DownCount(), 2);
  EXPECT_EQ(row.leftX, 40);
  EXPECT_EQ(row.topY, 30);
  EXPECT_EQ(row.rightX, 120);
  EXPECT_EQ(row.rightY, 30);
  EXPECT_EQ(row.height, 0);
  EXPECT_EQ(row.angle, 0.0);
  EXPECT_EQ(row.topLine, state.segmentList);
  EXPECT_EQ(row.bottomLine, nullptr);
}

TEST(TickScan, SlopedLineOffsetsCountFromTheWindowStart) {
  // Line from (100, 50) to (299, 52), thickness 3; window from x = 88.
  MonoImage image = testing::BlankImage(320, 120);
  // x 238 (j 150, offset 1): up starts at row 53, down at row 52.
  testing::FillRect(image, 238, 43, 238, 62);  // up 53..43 = 11, down 52..62 = 11
  // x 240 (j 152, offset 1): 10 rows each way from those start rows.
  testing::FillRect(image, 240, 44, 240, 61);
  // x 190 (j 102, offset 1, but 0 counted from the line's left end).
  testing::FillRect(image, 190, 43, 190, 53);
  EngineState state;
  AddLine(state, {100, 50, 299, 52, 3});
  ScanTicks(testing::ToPlane(image), state.segmentList, state.records, state.boxRowList);

  ASSERT_EQ(Rows(state).size(), 1u);
  const std::vector<TickRun> up{{190, 190, 11, 1}, {238, 238, 11, 1}};
  const std::vector<TickRun> down{{238, 238, 11, 1}};
  EXPECT_EQ(state.boxRowList->upTicks, up);
  EXPECT_EQ(state.boxRowList->downTicks, down);
  EXPECT_EQ(state.boxRowList->angle, LineAngle(2, 200));
}

TEST(TickScan, ScanOffsetsFlipExactlyWhereTheWrittenSlopeSaysSo) {
  // Line from (0, 30) to (46, 36): dx 47, dy 6. At x = 47, 47 * slope lies just
  // above 6 (dy / dx alone would give just below): up starts at row 38.
  // At x = 45 the offset is 5: up starts at row 37.
  MonoImage image = testing::BlankImage(128, 80);
  testing::FillRect(image, 45, 28, 45, 38);  // 10 rows from row 37
  testing::FillRect(image, 47, 28, 47, 38);  // 11 rows from row 38
  EngineState state;
  AddLine(state, {0, 30, 46, 36, 3});
  ScanTicks(testing::ToPlane(image), state.segmentList, state.records, state.boxRowList);
  ASSERT_EQ(Rows(state).size(), 1u);
  EXPECT_EQ(state.boxRowList->upTicks, (std::vector<TickRun>{{47, 47, 11, 1}}));
}

TEST(TickScan, WindowReachesTheImageEdgesAndThePaddingOfTheLastByte) {
  // W = 1000, stride 128: the right window ends in byte 125 (x 1000..1007).
  MonoImage image = testing::BlankImage(1000, 60);
  BitPlane plane = testing::ToPlane(image);
  for (std::int32_t r = 20; r <= 40; ++r) {
    SetBit(plane, 0, r);     // left edge: inside the window that starts at byte 0
    SetBit(plane, 1003, r);  // padding pixel of byte 125
    SetBit(plane, 1008, r);  // byte 126: beyond the window
  }
  EngineState state;
  AddLine(state, {8, 19, 992, 19, 3});
  ScanTicks(plane, state.segmentList, state.records, state.boxRowList);

  ASSERT_EQ(Rows(state).size(), 1u);
  const std::vector<TickRun> down{{0, 0, 21, 1}, {1003, 1003, 21, 1}};  // rows 20..40
  EXPECT_EQ(state.boxRowList->downTicks, down);
  EXPECT_EQ(state.boxRowList->UpCount(), 0);
  EXPECT_TRUE(state.boxRowList->upTicks.empty());
}

// Stretch-wise run collection against the column walk: sparse runs of every
// width, at both ends of the window and beyond its last column.
TEST(TickScan, RunsPassingStretchesEqualTheColumnWalk) {
  std::mt19937 random(31);
  auto uniform = [&random](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(random);
  };
  std::int64_t runCount = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const std::int32_t columnCount = 8 * uniform(0, 40);
    std::vector<std::int32_t> lengths(static_cast<std::size_t>(columnCount + kWorkingArraySlack));
    const std::int32_t gap = uniform(1, 60);  // mean stroke-free columns between runs
    for (std::int32_t j = 0; j < static_cast<std::int32_t>(lengths.size());) {
      j += uniform(0, 2 * gap);
      for (std::int32_t width = uniform(1, 6);
           width > 0 && j < static_cast<std::int32_t>(lengths.size()); --width, ++j) {
        lengths[static_cast<std::size_t>(j)] = uniform(11, 200);
      }
    }
    const std::int32_t firstX = 8 * uniform(0, 50);
    std::vector<TickRun> runs, plainRuns;
    runs.reserve(lengths.size());
    plainRuns.reserve(lengths.size());
    const std::int32_t count = CollectTickRuns(lengths, columnCount, firstX, runs);
    ASSERT_EQ(count, CollectTickRunsPlain(lengths, columnCount, firstX, plainRuns));
    ASSERT_EQ(runs, plainRuns) << "trial " << trial;
    ASSERT_EQ(count, static_cast<std::int32_t>(runs.size()));
    runCount += count;
  }
  EXPECT_GT(runCount, 10000);
}

TEST(TickScan, RowsStandInLineOrderAndLinesWithoutTicksGetNone) {
  MonoImage image = testing::BlankImage(200, 200);
  testing::FillRect(image, 50, 10, 50, 60);      // crosses lines 0 and 2 (rows 20 and 40)
  testing::FillRect(image, 100, 113, 100, 150);  // below line 3 (row 110) only
  EngineState state;
  LineSegment* line0 = AddLine(state, {40, 19, 120, 19, 3});
  AddLine(state, {40, 80, 120, 80, 3});  // no stroke near it
  LineSegment* line2 = AddLine(state, {40, 39, 120, 39, 3});
  LineSegment* line3 = AddLine(state, {40, 110, 120, 110, 3});
  ScanTicks(testing::ToPlane(image), state.segmentList, state.records, state.boxRowList);

  const std::vector<BoxRow*> rows = Rows(state);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->topLine, line0);
  EXPECT_EQ(rows[1]->topLine, line2);
  EXPECT_EQ(rows[2]->topLine, line3);
  EXPECT_EQ(rows[2]->UpCount(), 0);
  EXPECT_EQ(rows[2]->DownCount(), 1);
}

TEST(TickScan, EmptySegmentListGivesNoRows) {
  EngineState state;
  MonoImage image = testing::BlankImage(64, 64);
  EXPECT_TRUE(ScanTicks(testing::ToPlane(image), nullptr, state.records, state.boxRowList));
  EXPECT_EQ(state.boxRowList, nullptr);
}

TEST(TickScan, AllocationFailuresStopTheScanOrDropOneTable) {
  // Two lines with a stroke each way: per line four working arrays, the row
  // record, the up table and the down table (requests 1-7 and 8-14).
  MonoImage image = testing::BlankImage(200, 200);
  testing::FillRect(image, 60, 5, 60, 70);
  testing::FillRect(image, 80, 80, 80, 150);
  struct Case {
    std::int64_t refuse;
    std::size_t rows;
    std::int32_t firstUp, firstDown;  // counts of the first row
    bool complete;
  };
  const Case cases[] = {
      {1, 0, 0, 0, false}, {4, 0, 0, 0, false},  {5, 0, 0, 0, false},  // line 1 stops the scan
      {6, 2, 0, 1, true},  {7, 2, 1, 0, true},                         // one table absent
      {8, 1, 1, 1, false}, {12, 1, 1, 1, false},                       // line 2 stops the scan
      {13, 2, 1, 1, true}, {15, 2, 1, 1, true},
  };
  for (const Case& c : cases) {
    EngineState state;
    AddLine(state, {40, 29, 120, 29, 3});
    AddLine(state, {40, 109, 120, 109, 3});
    state.allocation = AllocationGuard(c.refuse);
    EXPECT_EQ(
        ScanTicks(testing::ToPlane(image), state.segmentList, state.records, state.boxRowList),
        c.complete)
        << "refuse " << c.refuse;
    const std::vector<BoxRow*> rows = Rows(state);
    ASSERT_EQ(rows.size(), c.rows) << "refuse " << c.refuse;
    if (rows.empty()) continue;
    EXPECT_EQ(rows[0]->UpCount(), c.firstUp) << "refuse " << c.refuse;
    EXPECT_EQ(rows[0]->DownCount(), c.firstDown) << "refuse " << c.refuse;
    EXPECT_EQ(rows[0]->topLine, state.segmentList) << "refuse " << c.refuse;
  }
}

}  // namespace
}  // namespace ostrel::engine
