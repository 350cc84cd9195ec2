// SPDX-License-Identifier: Apache-2.0
// Tracing of the TransitionMap into LineSegments: pass 1 (isolation, run
// height), the chain rule, measuring, records, the touch test and the
// clean-up of the TransitionMap.
#include "lines/segment_tracing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "line_fixtures.h"

namespace ostrel::engine {
namespace {

using testing::Line;
using testing::Lines;
using testing::Position;
using testing::Positions;
using testing::SetPositions;

// Whole bytes c0 .. c1 of rows r0 .. r1 set to `value`.
struct Fill {
  std::int32_t c0, r0, c1, r1;
  std::uint8_t value = 0xFF;
};

MonoImage Draw(std::initializer_list<Fill> fills, std::int32_t width = 256,
               std::int32_t height = 60) {
  MonoImage image = ostrel::testing::BlankImage(width, height);
  for (const Fill& f : fills) ostrel::testing::FillBytes(image, f.c0, f.r0, f.c1, f.r1, f.value);
  return image;
}

std::vector<Position> Merge(std::vector<Position> a, const std::vector<Position>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

TEST(SegmentTracing, ABarBecomesOneSolidLine) {
  auto state = testing::Detect(Draw({{2, 10, 24, 12}}));
  // t = 72 over 24 measurements; density 104 before the limit.
  EXPECT_EQ(Lines(state->segmentList),
            std::vector<LineInfo>{Line(8, 9, 200, 9, 184, 184, 3, 100, kSolidLine)});
  EXPECT_EQ(SetPositions(state->transitionMap), Positions({9, 12}, 2, 24));
}

TEST(SegmentTracing, ALoneBlockIsDroppedFromTheTransitionMap) {
  auto state = testing::Detect(Draw({{5, 20, 6, 21}}));
  EXPECT_EQ(state->segmentList, nullptr);
  EXPECT_TRUE(SetPositions(state->transitionMap).empty());
}

TEST(SegmentTracing, TheLeftwardRuleJoinsALowerPiece) {
  auto state = testing::Detect(Draw({{7, 19, 9, 19}, {5, 20, 6, 21}}));
  // t = 8 over 6 measurements.
  EXPECT_EQ(Lines(state->segmentList),
            std::vector<LineInfo>{Line(32, 19, 80, 18, 40, 40, 1, 100, kSolidLine)});
}

struct ChainCase {
  const char* name;
  std::vector<Fill> fills;
  std::int32_t groupingGap;
  std::vector<LineInfo> lines;
};

class Chains : public ::testing::TestWithParam<ChainCase> {};

TEST_P(Chains, FollowTheChainRule) {
  const ChainCase& chain = GetParam();
  MonoImage image = ostrel::testing::BlankImage(256, 60);
  for (const Fill& f : chain.fills) {
    ostrel::testing::FillBytes(image, f.c0, f.r0, f.c1, f.r1, f.value);
  }
  EngineParams params = DetectionParams();
  params.groupingGap = chain.groupingGap;
  auto state = testing::Detect(image, params);
  EXPECT_EQ(Lines(state->segmentList), chain.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Chains,
    ::testing::Values(
        ChainCase{"DownOneRow",
                  {{2, 11, 5, 12}, {6, 12, 9, 13}},
                  20,
                  {Line(8, 10, 80, 11, 64, 64, 2, 100, kSolidLine)}},
        ChainCase{"UpOneRow",
                  {{2, 12, 5, 13}, {6, 11, 9, 12}},
                  20,
                  {Line(8, 11, 80, 10, 64, 64, 2, 100, kSolidLine)}},
        ChainCase{"DownTwoRowsEndsTheChain",
                  {{2, 11, 5, 12}, {6, 13, 9, 14}},
                  0,
                  {Line(8, 10, 48, 10, 32, 32, 2, 100, kSolidLine),
                   Line(40, 12, 80, 12, 32, 32, 2, 100, kSolidLine)}},
        // Column 7 holds two run tops, one row above and one row below the
        // chain's row in column 6: the upper one is taken, and only through
        // it does the chain reach column 8.
        ChainCase{"RightwardPrefersThePreviousRow",
                  {{5, 10, 5, 12}, {6, 11, 6, 12}, {7, 10, 7, 10}, {7, 12, 7, 13}, {8, 10, 8, 12}},
                  20,
                  {Line(32, 9, 72, 9, 32, 32, 2, 100, kSolidLine)}},
        ChainCase{"LeftwardPrefersThePreviousRow",
                  {{10, 10, 10, 12},
                   {9, 11, 9, 12},
                   {8, 12, 8, 13},
                   {7, 11, 7, 11},
                   {7, 13, 7, 14},
                   {6, 11, 6, 13}},
                  0,  // the missed lower top touches column 8 to 10: no group with it
                  {Line(40, 10, 88, 9, 40, 40, 2, 100, kSolidLine)}}),
    [](const ::testing::TestParamInfo<ChainCase>& c) { return std::string(c.param.name); });

TEST(SegmentTracing, TheClearingWalkLeavesABranchToStartItsOwnChain) {
  // The rightward preference fixture: the lower top of column 7 is missed by
  // the clearing walk and becomes a one-column chain.
  const MonoImage image =
      Draw({{5, 10, 5, 12}, {6, 11, 6, 12}, {7, 10, 7, 10}, {7, 12, 7, 13}, {8, 10, 8, 12}});
  {
    auto state = testing::Detect(image);
    // Short and touching nothing: dropped with its runs.
    const std::vector<Position> kept = {{9, 5},  {9, 7},  {9, 8},  {10, 6},
                                        {10, 7}, {12, 5}, {12, 6}, {12, 8}};
    EXPECT_EQ(SetPositions(state->transitionMap), kept);
  }
  EngineParams params = DetectionParams();
  params.minLineLength = 1;
  params.groupingGap = 0;
  auto state = testing::Detect(image, params);
  // One column: span 8, ends 16 pixels apart, the column measured twice.
  EXPECT_EQ(Lines(state->segmentList),
            (std::vector<LineInfo>{Line(32, 9, 72, 9, 32, 32, 2, 100, kSolidLine),
                                   Line(48, 11, 64, 11, 8, 8, 2, 100, kSolidLine)}));
}

// A chain from (10, 10) down-left to (12, 4), with one more run top at
// (11, 5) above the chain's (13, 5). The clearing walk from the left end
// takes (11, 5), finds no continuation there, keeps row 11 and meets the
// chain again in column 8; the three tops it missed form a chain of their own.
TEST(SegmentTracing, TheClearingWalkKeepsItsRowWhereTheChainRuleFindsNothing) {
  const MonoImage image = Draw({{4, 13, 4, 14},
                                {5, 12, 5, 12},
                                {5, 14, 5, 15},
                                {6, 15, 6, 16},
                                {7, 14, 7, 15},
                                {8, 13, 8, 14},
                                {9, 12, 9, 13},
                                {10, 11, 10, 12}});
  EngineParams params = DetectionParams();
  params.groupingGap = 0;
  auto state = testing::Detect(image, params);
  EXPECT_EQ(Lines(state->segmentList),
            (std::vector<LineInfo>{Line(24, 12, 88, 10, 56, 56, 2, 100, kSolidLine),
                                   Line(32, 13, 64, 13, 24, 24, 2, 100, kSolidLine)}));
}

TEST(SegmentTracing, TheStartColumnIsMeasuredTwice) {
  // Runs of 4 and 1 rows, both topped at row 19; the start is column 5:
  // t = 4 + 1 + 4 over 3 measurements gives 3 (measured once, 5 / 3 gives 2;
  // started from column 6, 6 / 3 gives 2).
  EngineParams params = DetectionParams();
  params.minLineLength = 2;
  auto state = testing::Detect(Draw({{5, 20, 5, 23}, {6, 20, 6, 20}}), params);
  EXPECT_EQ(Lines(state->segmentList),
            std::vector<LineInfo>{Line(32, 19, 56, 19, 16, 16, 3, 100, kSolidLine)});
}

TEST(SegmentTracing, RunsTallerThanTheLimitAreNoLines) {
  for (std::int32_t height : {15, 16}) {
    SCOPED_TRACE(height);
    auto state = testing::Detect(Draw({{2, 20, 6, 20 + height - 1}}));
    if (height == 15) {
      EXPECT_EQ(Lines(state->segmentList),
                std::vector<LineInfo>{Line(8, 19, 56, 19, 40, 40, 15, 100, kSolidLine)});
      EXPECT_EQ(SetPositions(state->transitionMap), Positions({19, 34}, 2, 6));
    } else {
      EXPECT_EQ(state->segmentList, nullptr);
      EXPECT_TRUE(SetPositions(state->transitionMap).empty());
    }
  }
}

// Isolation is judged on the working copy as pass 1 leaves it: the run of
// column 6 has a neighbour in column 5 only until that taller run is dropped.
// Every short chain touches here, so only isolation removes the short one.
TEST(SegmentTracing, IsolationIsJudgedOnTheWorkingCopyAsItStands) {
  struct Case {
    std::int32_t neighbourHeight;
    std::vector<Position> kept;
  };
  const std::vector<Case> cases = {
      {15, {{10, 5}, {11, 6}, {14, 6}, {25, 5}}},
      {16, {}},
  };
  EngineParams params = DetectionParams();
  params.touchLength = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.neighbourHeight);
    auto state =
        testing::Detect(Draw({{5, 11, 5, 11 + c.neighbourHeight - 1}, {6, 12, 6, 14}}), params);
    EXPECT_EQ(SetPositions(state->transitionMap), c.kept);
    EXPECT_EQ(state->segmentList, nullptr);  // a lone short piece is dropped by grouping
  }
  // A lone column is isolated from the start.
  auto state = testing::Detect(Draw({{5, 20, 5, 22}}), params);
  EXPECT_TRUE(SetPositions(state->transitionMap).empty());
}

TEST(SegmentTracing, DensityDecidesTheKindAtEightyPercent) {
  // A one-row line of 20 columns (threshold 1, thickness 1): the start byte
  // counts twice, so s = 16 + the other 19 bytes, over 160 pixels.
  for (const auto& [fives, density, kind] :
       {std::tuple{2, 80, kSolidLine}, std::tuple{3, 79, kBrokenLine}}) {
    MonoImage image = ostrel::testing::BlankImage(256, 60);
    ostrel::testing::FillBytes(image, 2, 20, 2, 20, 0xFF);
    ostrel::testing::FillBytes(image, 3, 20, 21 - fives, 20, 0xFC);   // six ink pixels
    ostrel::testing::FillBytes(image, 22 - fives, 20, 21, 20, 0xF8);  // five
    EngineParams params = DetectionParams();
    params.densityThreshold = 1;
    auto state = testing::Detect(image, params);
    EXPECT_EQ(Lines(state->segmentList),
              std::vector<LineInfo>{Line(8, 19, 176, 19, 160, 160, 1, density, kind)});
  }
}

TEST(SegmentTracing, RecordArithmeticDividesBeforeRoundingAndScaling) {
  EXPECT_EQ(LongChainThickness(5, 2), 3);  // 2.5 rounds up
  EXPECT_EQ(LongChainThickness(7, 3), 2);
  EXPECT_EQ(LongChainThickness(8, 3), 3);
  EXPECT_EQ(ChainDensity(128, 20, 1), 80);
  EXPECT_EQ(ChainDensity(127, 20, 1), 79);
  EXPECT_EQ(ChainDensity(300, 20, 1), 100);  // above 100 before the limit
  EXPECT_EQ(ChainDensity(10, 2, 0), 0);      // no thickness, no division
}

struct TouchCase {
  const char* name;
  std::vector<Fill> fills;  // the short chain and a tall (dropped) block beside it
  std::int32_t width;
  std::int32_t touchLength;
  bool touches;
  std::vector<Position> chain;
};

class Touch : public ::testing::TestWithParam<TouchCase> {};

// A touching short chain keeps its runs in the TransitionMap; any other loses
// them. The tall blocks are dropped in pass 1 but count as solid ink.
TEST_P(Touch, KeepsShortChainsBesideSolidInk) {
  const TouchCase& t = GetParam();
  MonoImage image = ostrel::testing::BlankImage(t.width, 60);
  for (const Fill& f : t.fills) ostrel::testing::FillBytes(image, f.c0, f.r0, f.c1, f.r1, f.value);
  EngineParams params = DetectionParams();
  params.touchLength = t.touchLength;
  auto state = testing::Detect(image, params);
  EXPECT_EQ(SetPositions(state->transitionMap), t.touches ? t.chain : std::vector<Position>{});
  EXPECT_EQ(state->segmentList, nullptr);
}

const std::vector<Position> kChainAt5 = Positions({19, 21}, 5, 6);

INSTANTIATE_TEST_SUITE_P(
    Stretches, Touch,
    ::testing::Values(
        TouchCase{"RightInTheTopRow", {{5, 20, 6, 21}, {7, 19, 9, 40}}, 256, 3, true, kChainAt5},
        TouchCase{"RightTooShort", {{5, 20, 6, 21}, {7, 19, 9, 40}}, 256, 4, false, kChainAt5},
        TouchCase{"RightInTheFourthRow", {{5, 20, 6, 21}, {7, 22, 9, 45}}, 256, 3, true, kChainAt5},
        TouchCase{"RightInTheFifthRow", {{5, 20, 6, 21}, {7, 23, 9, 45}}, 256, 3, false, kChainAt5},
        TouchCase{"Left", {{5, 20, 6, 21}, {2, 19, 4, 40}}, 256, 3, true, kChainAt5},
        TouchCase{"LengthZeroAlwaysTouches", {{5, 20, 6, 21}}, 256, 0, true, kChainAt5},
        TouchCase{"AtTheRightEdge",
                  {{8, 20, 9, 21}, {10, 19, 11, 40}},
                  96,
                  2,
                  true,
                  Positions({19, 21}, 8, 9)},
        TouchCase{"PastTheRightEdge",
                  {{8, 20, 9, 21}, {10, 19, 11, 40}},
                  96,
                  3,
                  false,
                  Positions({19, 21}, 8, 9)},
        TouchCase{"AtTheLeftEdge",
                  {{3, 20, 4, 21}, {0, 19, 2, 40}},
                  256,
                  3,
                  true,
                  Positions({19, 21}, 3, 4)},
        TouchCase{"PastTheLeftEdge",
                  {{3, 20, 4, 21}, {0, 19, 2, 40}},
                  256,
                  4,
                  false,
                  Positions({19, 21}, 3, 4)}),
    [](const ::testing::TestParamInfo<TouchCase>& touch) { return std::string(touch.param.name); });

// A touching short chain beside a line: recorded as a short piece it joins
// the line's group; unrecorded it leaves the line alone but keeps its runs.
// Its runs are 2 and 1 rows high: t = 2 + 1 + 2 over 3 gives a thickness
// of 1, truncated, not rounded.
TEST(SegmentTracing, ShortPiecesAreRecordedOnlyWhileSwitchedOn) {
  const MonoImage image = Draw({{5, 20, 5, 21}, {6, 20, 6, 20}, {7, 19, 9, 40}, {10, 20, 20, 21}});
  EngineParams params = DetectionParams();
  auto state = testing::Detect(image, params);
  LineInfo group = Line(32, 19, 168, 19, 128, 104, 1, 100, kLineGroup);
  group.members = {Line(32, 19, 56, 19, 16, 16, 1, 100, kShortPiece),
                   Line(72, 19, 168, 19, 88, 88, 2, 100, kSolidLine)};
  EXPECT_EQ(Lines(state->segmentList), std::vector<LineInfo>{group});

  params.recordShortPieces = 0;
  state = testing::Detect(image, params);
  EXPECT_EQ(Lines(state->segmentList), std::vector<LineInfo>{group.members[1]});
  EXPECT_EQ(SetPositions(state->transitionMap),
            Merge(Merge(Positions({19, 21}, 5, 5), Positions({19, 20}, 6, 6)),
                  Positions({19, 21}, 10, 20)));
}

// Three lines far apart: created in the order of their starts (row, then
// column), and neither swapped nor grouped.
const MonoImage kThreeLines = Draw({{2, 31, 8, 32}, {40, 11, 48, 12}, {2, 11, 8, 12}}, 512, 60);
const std::vector<LineInfo> kThreeLinesFound = {Line(8, 10, 72, 10, 56, 56, 2, 100, kSolidLine),
                                                Line(312, 10, 392, 10, 72, 72, 2, 100, kSolidLine),
                                                Line(8, 30, 72, 30, 56, 56, 2, 100, kSolidLine)};

TEST(SegmentTracing, RecordsStandInTheOrderOfTheirStarts) {
  auto state = testing::Detect(kThreeLines);
  EXPECT_EQ(Lines(state->segmentList), kThreeLinesFound);
}

// Requests: ReducedMap, TransitionMap, TopEdgeMap, working copy, then one
// per record. A refused record stops the scan and keeps the ones before it.
TEST(SegmentTracing, ARecordThatCannotBeMadeStopsTheScan) {
  for (std::int64_t refused = 4; refused <= 8; ++refused) {
    SCOPED_TRACE(refused);
    auto state = testing::Detect(kThreeLines, DetectionParams(), refused);
    const auto made = static_cast<std::size_t>(std::clamp<std::int64_t>(refused - 5, 0, 3));
    EXPECT_EQ(Lines(state->segmentList),
              std::vector<LineInfo>(kThreeLinesFound.begin(), kThreeLinesFound.begin() + made));
  }
}

TEST(SegmentTracing, WithoutATransitionMapNothingIsTraced) {
  EngineState state;
  const BitPlane work = ostrel::testing::ToPlane(ostrel::testing::BlankImage(64, 20));
  EXPECT_FALSE(testing::TraceLineSegments(state, work));
  EXPECT_EQ(state.segmentList, nullptr);
  AllocationGuard guard;
  ASSERT_TRUE(AllocatePlane(state.transitionMap, 8, 20, 2, guard));
  EXPECT_TRUE(testing::TraceLineSegments(state, work));
  EXPECT_EQ(state.segmentList, nullptr);
}

TEST(SegmentTracing, ClearNextBitBelowClearsOnlyTheFirstSetBitBelow) {
  BitPlane plane;
  AllocationGuard guard;
  ASSERT_TRUE(AllocatePlane(plane, 8, 12, 2, guard));
  for (std::int32_t r : {2, 5, 11}) SetBit(plane, 3, r);
  SetBit(plane, 4, 3);
  ClearNextBitBelow(plane, 2, 3);
  EXPECT_EQ(SetPositions(plane), (std::vector<Position>{{2, 3}, {3, 4}, {11, 3}}));
  ClearNextBitBelow(plane, 2, 3);
  EXPECT_EQ(SetPositions(plane), (std::vector<Position>{{2, 3}, {3, 4}}));
  ClearNextBitBelow(plane, 2, 3);  // nothing below: stops at the last row
  ClearNextBitBelow(plane, 11, 4);
  EXPECT_EQ(SetPositions(plane), (std::vector<Position>{{2, 3}, {3, 4}}));
}

}  // namespace
}  // namespace ostrel::engine
