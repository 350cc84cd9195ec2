// SPDX-License-Identifier: Apache-2.0
// Ordering of the SegmentList, grouping of collinear runs, pruning of the
// members and removal of top-level short pieces.
#include <gtest/gtest.h>

#include <random>

#include "line_fixtures.h"
#include "lines/segment_ordering.h"

namespace ostrel::engine {
namespace {

using testing::Line;
using testing::Lines;

// A traced record from its ends; span and coveredLength follow from them.
LineInfo Piece(std::int32_t leftX, std::int32_t leftY, std::int32_t rightX, std::int32_t rightY,
               std::int32_t thickness = 2, std::int32_t density = 100,
               std::int32_t kind = kSolidLine) {
  const std::int32_t span = rightX - leftX - 8;
  return Line(leftX, leftY, rightX, rightY, span, span, thickness, density, kind);
}

LineInfo Group(LineInfo fields, std::vector<LineInfo> members) {
  fields.members = std::move(members);
  return fields;
}

// Runs the ordering and grouping on a list made of `pieces`, in that order.
std::vector<LineInfo> Grouped(const std::vector<LineInfo>& pieces, std::int32_t groupingGap = 20,
                              std::int64_t refuseAllocation = 0) {
  EngineParams params = DetectionParams();
  params.groupingGap = groupingGap;
  EngineState state(params, AllocationGuard(refuseAllocation));
  EXPECT_TRUE(testing::AppendLines(state, pieces));
  OrderAndGroupSegments(state.segmentList, state.params.groupingGap, state.records);
  return Lines(state.segmentList);
}

TEST(SegmentGrouping, TwoPiecesOfABandFormOneGroup) {
  MonoImage image = ostrel::testing::BlankImage(256, 40);
  ostrel::testing::FillBytes(image, 2, 10, 10, 11);
  ostrel::testing::FillBytes(image, 13, 10, 20, 11);
  auto state = testing::Detect(image);
  EXPECT_EQ(Lines(state->segmentList),
            std::vector<LineInfo>{Group(Line(8, 9, 168, 9, 152, 136, 2, 100, kLineGroup),
                                        {Line(8, 9, 88, 9, 72, 72, 2, 100, kSolidLine),
                                         Line(96, 9, 168, 9, 64, 64, 2, 100, kSolidLine)})});
}

TEST(SegmentGrouping, EmptyAndSingleLists) {
  EXPECT_TRUE(Grouped({}).empty());
  EXPECT_EQ(Grouped({Piece(8, 9, 88, 9)}), std::vector<LineInfo>{Piece(8, 9, 88, 9)});
  EXPECT_TRUE(Grouped({Piece(8, 9, 24, 9, 2, 100, kShortPiece)}).empty());
}

// Ordering alone (a grouping gap of 0 joins nothing): a record whose
// successor lies wholly to its left on a nearby row trades places with it.
TEST(SegmentGrouping, OrderingSwapsPiecesListedRightToLeft) {
  struct Case {
    std::int32_t aLeftX, bRightY;
    bool swapped;
  };
  for (const Case& c : {Case{200, 17, true}, Case{200, 18, false}, Case{200, 3, true},
                        Case{200, 2, false}, Case{152, 10, true}, Case{151, 10, false}}) {
    SCOPED_TRACE(::testing::Message() << c.aLeftX << " " << c.bRightY);
    const LineInfo a = Piece(c.aLeftX, 10, 264, 10);
    const LineInfo b = Piece(100, 10, 160, c.bRightY);
    const std::vector<LineInfo> expected =
        c.swapped ? std::vector<LineInfo>{b, a} : std::vector<LineInfo>{a, b};
    EXPECT_EQ(Grouped({a, b}, 0), expected);
  }
  // Several passes until nothing moves.
  const LineInfo p1 = Piece(8, 9, 40, 9), p2 = Piece(100, 9, 140, 9), p3 = Piece(200, 9, 240, 9);
  EXPECT_EQ(Grouped({p3, p2, p1}, 0), (std::vector<LineInfo>{p1, p2, p3}));
}

// The ordering list in hand, with one of the two forms.
std::vector<LineInfo> Ordered(const std::vector<LineInfo>& pieces, void (*order)(LineSegment*&)) {
  EngineState state(DetectionParams());
  EXPECT_TRUE(testing::AppendLines(state, pieces));
  order(state.segmentList);
  return Lines(state.segmentList);
}

// Pieces listed row band after row band, mostly down the page as tracing
// lists them, sometimes back up, each band's pieces in any order, some
// sloping across bands; every piece carries its place in the list as its
// density.
std::vector<LineInfo> RandomPieces(std::mt19937& random, std::size_t count) {
  std::vector<LineInfo> pieces;
  std::int32_t row = static_cast<std::int32_t>(random() % 20);
  for (std::size_t i = 0; i < count; ++i) {
    if (random() % 4 == 0) row += static_cast<std::int32_t>(random() % 24) - 8;
    const auto leftX = 8 * static_cast<std::int32_t>(random() % 120);
    const auto rightX = leftX + 8 * static_cast<std::int32_t>(2 + random() % 30);
    const std::int32_t slope =
        random() % 5 == 0 ? static_cast<std::int32_t>(random() % 40) - 20 : 0;
    const std::int32_t leftY = row + static_cast<std::int32_t>(random() % 4);
    pieces.push_back(Piece(leftX, leftY, rightX, leftY + slope, 2, static_cast<std::int32_t>(i)));
  }
  return pieces;
}

TEST(SegmentGrouping, OrderingOnATableMatchesThePassesOverTheList) {
  std::mt19937 random(77);
  for (int round = 0; round < 300; ++round) {
    const std::vector<LineInfo> pieces = RandomPieces(random, random() % 160);
    ASSERT_EQ(Ordered(pieces, OrderSegments), Ordered(pieces, OrderSegmentsPlain))
        << "round " << round;
  }
}

struct JoinCase {
  const char* name;
  std::vector<LineInfo> pieces;
  std::int32_t groupingGap;
  std::vector<std::size_t> shape;  // per top-level record: members (0: not a group)
};

class Joining : public ::testing::TestWithParam<JoinCase> {};

TEST_P(Joining, FollowsBothTests) {
  const JoinCase& j = GetParam();
  const std::vector<LineInfo> lines = Grouped(j.pieces, j.groupingGap);
  std::vector<std::size_t> shape;
  for (const LineInfo& line : lines) shape.push_back(line.members.size());
  EXPECT_EQ(shape, j.shape);
}

// A piece k empty map columns to the right of columns 2 .. 10.
std::vector<LineInfo> GapOf(std::int32_t k) {
  return {Piece(8, 9, 88, 9), Piece(80 + 8 * k, 9, 144 + 8 * k, 9)};
}

// A sloped piece X, a piece Z joining it on the right, and a piece Y whose
// right end ends at `rightX` on row `rightY`, near X's left end (row 9).
// Z and Y stay in this order: Z's left row is 8 rows from Y's right row.
std::vector<LineInfo> LeftEndOf(std::int32_t rightX, std::int32_t rightY) {
  return {Piece(400, 9, 480, 13), Piece(488, 17, 560, 17), Piece(rightX - 72, 30, rightX, rightY)};
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, Joining,
    ::testing::Values(
        JoinCase{"Touching", GapOf(0), 20, {2}}, JoinCase{"Gap19", GapOf(19), 20, {2}},
        JoinCase{"Gap20", GapOf(20), 20, {0, 0}}, JoinCase{"Gap4Of5", GapOf(4), 5, {2}},
        JoinCase{"Gap5Of5", GapOf(5), 5, {0, 0}}, JoinCase{"GapParamZero", GapOf(0), 0, {0, 0}},
        JoinCase{"GapParamNegative", GapOf(0), -3, {0, 0}},
        JoinCase{"RightRowsFourApart", {Piece(8, 9, 248, 9), Piece(256, 13, 320, 13)}, 20, {2}},
        JoinCase{"RightRowsFiveApart", {Piece(8, 9, 248, 9), Piece(256, 4, 320, 4)}, 20, {0, 0}},
        JoinCase{"LeftEndAdjoins", LeftEndOf(392, 9), 20, {3}},
        JoinCase{"LeftEndOneColumnShort", LeftEndOf(384, 9), 20, {2, 0}},
        JoinCase{"LeftEndRowsFourApart", LeftEndOf(392, 5), 20, {3}},
        JoinCase{"LeftEndRowsFiveApart", LeftEndOf(392, 4), 20, {2, 0}},
        JoinCase{"LeftEndFarthestInside", LeftEndOf(544, 9), 20, {3}},
        JoinCase{"LeftEndTooFarInside", LeftEndOf(552, 9), 20, {2, 0}},
        // Y does not join, so Z is not examined for X's run, though it would join.
        JoinCase{"FirstMisfitEndsTheRun",
                 {Piece(8, 9, 88, 9), Piece(96, 30, 168, 30), Piece(176, 9, 248, 9)},
                 20,
                 {0, 0, 0}},
        // The walk resumes after a group: C, failing A's run, starts its own.
        JoinCase{"GroupsAreNotJoined",
                 {Piece(8, 9, 88, 9), Piece(96, 9, 168, 9), Piece(176, 20, 248, 20),
                  Piece(256, 20, 320, 20)},
                 20,
                 {2, 2}}),
    [](const ::testing::TestParamInfo<JoinCase>& join) { return std::string(join.param.name); });

TEST(SegmentGrouping, TheGroupRecordSummarisesItsRun) {
  // Left end from the last member; weighted thickness (2 * 72 + 2 * 64 + 4 * 64)
  // / 200 truncated; density the plain mean (100 + 100 + 51) / 3.
  const LineInfo x = Piece(400, 9, 480, 13, 2, 100);
  const LineInfo z = Piece(488, 17, 560, 17, 2, 100);
  const LineInfo y = Piece(320, 30, 392, 7, 4, 51);
  EXPECT_EQ(
      Grouped({x, z, y}),
      std::vector<LineInfo>{Group(Line(320, 30, 560, 17, 232, 200, 2, 83, kLineGroup), {x, z, y})});
  // Equal ends: the first member's rows win.
  const LineInfo a = Piece(8, 9, 88, 9), b = Piece(8, 12, 48, 12), c = Piece(48, 12, 88, 12);
  EXPECT_EQ(Grouped({a, b}),
            std::vector<LineInfo>{Group(Line(8, 9, 88, 9, 72, 104, 2, 100, kLineGroup), {a, b})});
  EXPECT_EQ(Grouped({a, c}),
            std::vector<LineInfo>{Group(Line(8, 9, 88, 9, 72, 104, 2, 100, kLineGroup), {a, c})});
}

TEST(SegmentGrouping, PruningDropsShortThickMembersOnly) {
  struct Case {
    std::int32_t span, thickness, groupThickness;
    bool pruned;
  };
  // Spans 80 and 16 with thicknesses 3 and 6: weighted mean 3.5, truncated.
  for (const Case& c :
       {Case{16, 6, 3, true}, Case{16, 4, 3, false}, Case{40, 9, 5, false}, Case{32, 9, 4, true}}) {
    SCOPED_TRACE(::testing::Message() << c.span << " " << c.thickness);
    const LineInfo first = Piece(8, 9, 96, 9, 3, 100);
    const LineInfo second = Piece(104, 9, 112 + c.span, 9, c.thickness, 51);
    const std::vector<LineInfo> lines = Grouped({first, second});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].thickness, c.groupThickness);
    EXPECT_EQ(lines[0].coveredLength, 80 + c.span);  // taken before pruning
    EXPECT_EQ(lines[0].density, 75);
    const std::vector<LineInfo> kept =
        c.pruned ? std::vector<LineInfo>{first} : std::vector<LineInfo>{first, second};
    EXPECT_EQ(lines[0].members, kept);
  }
  // The first member can go too.
  const LineInfo thick = Piece(8, 9, 24, 9, 6), thin = Piece(32, 9, 152, 9, 1);
  EXPECT_EQ(Grouped({thick, thin})[0].members, std::vector<LineInfo>{thin});
}

TEST(SegmentGrouping, ShortPiecesSurviveOnlyInsideGroups) {
  const LineInfo line = Piece(8, 9, 88, 9);
  const LineInfo joined = Piece(96, 9, 112, 9, 2, 100, kShortPiece);
  const LineInfo lone = Piece(400, 40, 416, 40, 2, 100, kShortPiece);
  const std::vector<LineInfo> lines = Grouped({line, joined, lone});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].members, (std::vector<LineInfo>{line, joined}));
}

// Requests: one per listed record, then one per group record.
TEST(SegmentGrouping, AGroupThatCannotBeMadeLeavesTheRestUngrouped) {
  const LineInfo a = Piece(8, 9, 88, 9), b = Piece(96, 9, 168, 9);
  const LineInfo c = Piece(176, 30, 248, 30), d = Piece(256, 30, 320, 30);
  const LineInfo shortPiece = Piece(600, 50, 616, 50, 2, 100, kShortPiece);
  EXPECT_EQ(Grouped({a, b, c, d, shortPiece}, 20, 6), (std::vector<LineInfo>{a, b, c, d}));
  const std::vector<LineInfo> oneGroup = Grouped({a, b, c, d, shortPiece}, 20, 7);
  ASSERT_EQ(oneGroup.size(), 3u);
  EXPECT_EQ(oneGroup[0].members, (std::vector<LineInfo>{a, b}));
  EXPECT_EQ(oneGroup[1], c);
  EXPECT_EQ(oneGroup[2], d);
}

}  // namespace
}  // namespace ostrel::engine
