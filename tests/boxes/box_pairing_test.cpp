// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "box_fixtures.h"
#include "boxes/boxes.h"

namespace ostrel::engine {
namespace {

using box_testing::AddLine;
using box_testing::AddRow;
using box_testing::Rows;
using box_testing::Walls;

// --- Tick matching ----------------------------------------------------------

struct MatchCase {
  const char* name;
  std::int32_t dist;
  std::vector<TickRun> down;  // A's down ticks
  std::vector<TickRun> up;    // B's up ticks
  std::vector<TickRun> merged;
};

TEST(TickMatching, MatchesCentresWithinSevenColumnsAndStrokesPastTheMiddle) {
  const MatchCase cases[] = {
      {"centres 7 apart", 40, {{100, 102, 30, 3}}, {{108, 108, 5, 1}}, {{100, 102, 30, 3}}},
      {"centres 8 apart", 40, {{100, 102, 30, 3}}, {{109, 109, 5, 1}}, {}},
      {"centres 7 apart, B to the left",
       40,
       {{100, 102, 30, 3}},
       {{94, 94, 5, 1}},
       {{100, 102, 30, 3}}},
      // dist 40: a stroke needs 21 rows; dist 41: 22 rows. Either side may carry it.
      {"dist 40, A's stroke 21", 40, {{100, 100, 21, 1}}, {{100, 100, 0, 1}}, {{100, 100, 21, 1}}},
      {"dist 40, A's stroke 20", 40, {{100, 100, 20, 1}}, {{100, 100, 0, 1}}, {}},
      {"dist 41, B's stroke 22", 41, {{100, 100, 0, 1}}, {{100, 100, 22, 1}}, {{100, 100, 22, 1}}},
      {"dist 41, B's stroke 21", 41, {{100, 100, 0, 1}}, {{100, 100, 21, 1}}, {}},
      // The copy is the run with the greater mean length; on a tie B's run.
      {"A's run is longer", 40, {{100, 102, 31, 3}}, {{99, 101, 30, 3}}, {{100, 102, 31, 3}}},
      {"equal lengths", 40, {{100, 102, 30, 3}}, {{99, 101, 30, 3}}, {{99, 101, 30, 3}}},
      // Without a match only the run further left moves on.
      {"runs skipped on both sides",
       40,
       {{100, 100, 30, 1}, {200, 200, 30, 1}, {300, 300, 30, 1}},
       {{150, 150, 30, 1}, {200, 200, 30, 1}, {250, 250, 30, 1}, {300, 300, 30, 1}},
       {{200, 200, 30, 1}, {300, 300, 30, 1}}},
      // Equal centres that fail the length test: B's run moves on, so A's
      // first run still meets B's second.
      {"tie moves B on",
       40,
       {{100, 100, 5, 1}, {300, 300, 30, 1}},
       {{100, 100, 5, 1}, {105, 105, 30, 1}},
       {{105, 105, 30, 1}}},
      {"B without up ticks", 40, {{100, 100, 30, 1}}, {}, {}},
  };
  for (const MatchCase& c : cases) {
    BoxRow a;
    a.topY = 100;
    a.downTicks = c.down;
    BoxRow b;
    b.topY = 100 + c.dist;
    b.upTicks = c.up;
    std::vector<TickRun> buffer(c.down.size());
    const std::int32_t matched = MatchTicks(a, b, buffer.data());
    buffer.resize(static_cast<std::size_t>(matched));
    EXPECT_EQ(buffer, c.merged) << c.name;
  }
}

// --- The pairing walk -------------------------------------------------------

// Four walls 40 pixels apart from x 100, with strokes long enough for any
// distance up to 200 rows.
std::vector<TickRun> FourWalls(std::int32_t meanLength = 250) {
  return Walls({100, 140, 180, 220}, meanLength);
}

// A candidate made from a new horizontal line at row `y`.
BoxRow* AddCandidate(EngineState& state, std::int32_t y, std::vector<TickRun> up,
                     std::vector<TickRun> down, double angle = 0.0, std::int32_t thickness = 3) {
  LineSegment* line = AddLine(state, {90, y, 240, y, thickness});
  return AddRow(state, {y, angle, std::move(up), std::move(down), line});
}

TEST(Pairing, PartnerDistanceRunsFromTwentyToTwoHundredRows) {
  struct Case {
    std::int32_t distance;
    bool paired;
  };
  for (const Case c : {Case{19, false}, Case{20, true}, Case{200, true}, Case{201, false}}) {
    EngineState state;
    BoxRow* a = AddCandidate(state, 100, {}, FourWalls());
    AddCandidate(state, 100 + c.distance, FourWalls(), {});
    PairBoxRows(state.boxRowList, state.segmentList, state.records);
    if (c.paired) {
      ASSERT_EQ(Rows(state), std::vector<BoxRow*>{a}) << c.distance;
      EXPECT_EQ(a->bottomLine, state.segmentList->next) << c.distance;
    } else {
      EXPECT_TRUE(Rows(state).empty()) << c.distance;
    }
  }
}

TEST(Pairing, FirstRowTooFarBelowEndsTheSearch) {
  for (const bool farRowFirst : {true, false}) {
    EngineState state;
    BoxRow* a = AddCandidate(state, 100, {}, FourWalls());
    if (farRowFirst) AddCandidate(state, 301, FourWalls(), {});
    AddCandidate(state, 150, FourWalls(), {});
    if (!farRowFirst) AddCandidate(state, 301, FourWalls(), {});
    PairBoxRows(state.boxRowList, state.segmentList, state.records);
    if (farRowFirst) {
      EXPECT_TRUE(Rows(state).empty());
    } else {
      EXPECT_EQ(Rows(state), std::vector<BoxRow*>{a});
    }
  }
}

TEST(Pairing, AnglesMayDifferByThreeDegrees) {
  struct Case {
    double angleA, angleB;
    bool paired;
  };
  const Case cases[] = {{0.5, 3.5, true},
                        {3.5, 0.5, true},
                        {0.5, 3.5000001, false},
                        {-1.0, 2.0000001, false},
                        {-1.0, -4.0, true}};
  for (const Case& c : cases) {
    EngineState state;
    AddCandidate(state, 100, {}, FourWalls(), c.angleA);
    AddCandidate(state, 150, FourWalls(), {}, c.angleB);
    PairBoxRows(state.boxRowList, state.segmentList, state.records);
    EXPECT_EQ(Rows(state).size(), c.paired ? 1u : 0u) << c.angleA << " " << c.angleB;
  }
}

TEST(Pairing, FourMatchedWallsAcceptAPartnerAndThreeDoNot) {
  for (const bool fourth : {false, true}) {
    EngineState state;
    AddCandidate(state, 100, {}, FourWalls());
    AddCandidate(state, 150, Walls({100, 140, 180, fourth ? 220 : 240}, 250), {});
    PairBoxRows(state.boxRowList, state.segmentList, state.records);
    EXPECT_EQ(Rows(state).size(), fourth ? 1u : 0u) << fourth;
  }
}

TEST(Pairing, MergedRowTakesTheMatchedWallsTheBottomLineAndItsHeight) {
  EngineState state;
  // Five down walls; the partner's first up wall has no counterpart.
  BoxRow* a = AddCandidate(state, 100, Walls({60}, 30), Walls({100, 140, 180, 220, 260}, 70));
  LineSegment* bottom = AddLine(state, {90, 160, 240, 162, 3});
  AddRow(state, {160, 0.0, Walls({20, 99, 139, 179, 219, 259}, 70), Walls({120}, 40), bottom});
  PairBoxRows(state.boxRowList, state.segmentList, state.records);

  ASSERT_EQ(Rows(state), std::vector<BoxRow*>{a});
  // Equal lengths: the partner's runs are the ones copied.
  const std::vector<TickRun> merged = Walls({99, 139, 179, 219, 259}, 70);
  EXPECT_EQ(a->upTicks, merged);
  EXPECT_EQ(a->downTicks, merged);
  EXPECT_EQ(a->UpCount(), 5);
  EXPECT_EQ(a->DownCount(), 5);
  EXPECT_EQ(a->leftX, 99);    // the outer edge of the first matched wall
  EXPECT_EQ(a->rightX, 261);  // and of the last, not the ends of the lines
  EXPECT_EQ(a->rightY, 162);
  EXPECT_EQ(a->topY, 100);
  EXPECT_EQ(a->height, 66);  // 3 + 162 - 100 + 1
  EXPECT_EQ(a->bottomLine, bottom);
  EXPECT_EQ(a->topLine, state.segmentList);
}

TEST(Pairing, ThreeEquallySpacedLinesMakeOneRow) {
  EngineState state;
  BoxRow* first = AddCandidate(state, 100, {}, FourWalls(48));
  AddCandidate(state, 150, FourWalls(48), FourWalls(48));
  AddCandidate(state, 200, FourWalls(48), {});
  PairBoxRows(state.boxRowList, state.segmentList, state.records);
  ASSERT_EQ(Rows(state), std::vector<BoxRow*>{first});
  EXPECT_EQ(first->bottomLine, state.segmentList->next);
}

TEST(Pairing, RowsWithoutPartnerLeaveAndTheOthersKeepTheirOrder) {
  EngineState state;
  AddCandidate(state, 10, FourWalls(), {});                   // never searches
  BoxRow* first = AddCandidate(state, 100, {}, FourWalls());  // pairs with the next
  AddCandidate(state, 140, FourWalls(), {});                  // absorbed, though it cannot search
  AddCandidate(state, 300, {}, Walls({500, 540, 580, 620}, 250));  // no partner
  BoxRow* second = AddCandidate(state, 400, {}, FourWalls());
  AddCandidate(state, 380, FourWalls(), {});  // above: skipped
  AddCandidate(state, 450, FourWalls(), {});
  PairBoxRows(state.boxRowList, state.segmentList, state.records);
  EXPECT_EQ(Rows(state), (std::vector<BoxRow*>{first, second}));
  EXPECT_EQ(second->bottomLine->leftY, 450);
}

TEST(Pairing, RowsSplitOffBehindTheSearchingRowSearchInTheirTurn) {
  EngineState state;
  // A's top line is a group whose first piece lies far left of the partner.
  LineSegment* group = box_testing::AddGroup(state, 30, {{8, 248}, {320, 600}, {624, 896}});
  BoxRow* a = AddRow(state, {30, 0.0, {}, Walls({400, 440, 480, 520}, 150), group});
  LineSegment* partner = AddLine(state, {352, 80, 896, 80, 3});
  AddRow(state, {80, 0.0, Walls({400, 440, 480, 520}, 150), {}, partner});
  LineSegment* third = AddLine(state, {8, 90, 896, 90, 3});
  AddRow(state, {90, 0.0, Walls({400, 440, 480, 520}, 150), {}, third});
  PairBoxRows(state.boxRowList, state.segmentList, state.records);

  // The row for the split-off piece stood between A and its partner; it
  // searches next, with A's former ticks, and pairs with the third line.
  const std::vector<BoxRow*> rows = Rows(state);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], a);
  EXPECT_EQ(a->bottomLine, partner);
  EXPECT_EQ(rows[1]->topLine->rightX, 248);
  EXPECT_EQ(rows[1]->bottomLine, third);
  EXPECT_EQ(rows[1]->topY, 30);
}

TEST(Pairing, AllocationFailureKeepsTheRowsPairedSoFar) {
  // Two pairs. Requests: merge buffer, up table, down table of the first
  // searching row (1-3), then of the second (4-6).
  struct Case {
    std::int64_t refuse;
    std::size_t rows;
  };
  for (const Case c :
       {Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{4, 1}, Case{5, 1}, Case{6, 1}, Case{7, 2}}) {
    EngineState state;
    BoxRow* first = AddCandidate(state, 100, {}, FourWalls());
    AddCandidate(state, 150, FourWalls(), {});
    BoxRow* second = AddCandidate(state, 300, {}, FourWalls());
    AddCandidate(state, 350, FourWalls(), {});
    state.allocation = AllocationGuard(c.refuse);
    PairBoxRows(state.boxRowList, state.segmentList, state.records);
    std::vector<BoxRow*> expected{first, second};
    expected.resize(c.rows);
    ASSERT_EQ(Rows(state), expected) << "refuse " << c.refuse;
    for (const BoxRow* row : Rows(state)) {
      EXPECT_NE(row->bottomLine, nullptr) << "refuse " << c.refuse;
      EXPECT_EQ(row->upTicks, FourWalls()) << "refuse " << c.refuse;
    }
  }
}

}  // namespace
}  // namespace ostrel::engine
