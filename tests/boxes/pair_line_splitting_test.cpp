// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "box_fixtures.h"
#include "boxes/boxes.h"

namespace ostrel::engine {
namespace {

using box_testing::AddGroup;
using box_testing::AddLine;
using box_testing::AddRow;
using box_testing::DescribeLists;
using box_testing::Rows;
using box_testing::Segments;
using box_testing::Walls;

// Follows the next links from the group's members field, so the order is the chain order.
std::vector<LineSegment*> Members(const LineSegment& group) {
  std::vector<LineSegment*> members;
  for (LineSegment* m = group.members; m; m = m->next) members.push_back(m);
  return members;
}

// A searching row whose top line is the group of three pieces 8-248,
// 320-600 and 624-896, and a partner on a single line from `partnerLeftX`.
struct ExamplePair {
  // The fixture owns all lines and rows, and the pointers below point into its lists.
  EngineState state;
  LineSegment* group = nullptr;
  LineSegment* partnerLine = nullptr;
  BoxRow* a = nullptr;
  BoxRow* b = nullptr;

  // Rows are added A first, then B, so B follows A in the row list. B's up walls lie at the same
  // columns as A's down walls.
  explicit ExamplePair(std::int32_t partnerLeftX) {
    group = AddGroup(state, 30, {{8, 248}, {320, 600}, {624, 896}});
    a = AddRow(state, {30, 0.25, Walls({60, 400}, 40), Walls({400, 440, 480, 520}, 60), group});
    partnerLine = AddLine(state, {partnerLeftX, 80, 896, 81, 3});
    b = AddRow(state, {80, 0.5, Walls({400, 440, 480, 520}, 45), {}, partnerLine});
  }
};

// With the partner at 352, the first piece ends 104 columns before it, and the left ends 8 and 352
// are 344 apart.
TEST(SplitPairLines, SplitsOffTheGroupPiecesFarLeftOfThePartner) {
  ExamplePair pair(352);
  std::vector<LineSegment*> members = Members(*pair.group);
  // A copy of the group taken before the call, used to compare the values carried over to the new
  // line.
  const LineSegment groupBefore = *pair.group;
  SplitPairLines(pair.a, pair.b, pair.state.segmentList, pair.state.records);

  // The group keeps the second and third pieces and its own ends.
  EXPECT_EQ(Members(*pair.group), (std::vector<LineSegment*>{members[1], members[2]}));
  // The group keeps its outer ends and span even though its first piece is gone.
  EXPECT_EQ(pair.group->leftX, 8);
  EXPECT_EQ(pair.group->rightX, 896);
  EXPECT_EQ(pair.group->span, groupBefore.span);
  // A new group line from 8 to 248 with the first piece, at the tail.
  const std::vector<LineSegment*> segments = Segments(pair.state);
  ASSERT_EQ(segments.size(), 3u);
  const LineSegment& newLine = *segments[2];
  EXPECT_EQ(Members(newLine), std::vector<LineSegment*>{members[0]});
  // The moved piece is cut from the chain, so its next link is cleared.
  EXPECT_EQ(members[0]->next, nullptr);
  EXPECT_EQ(newLine.leftX, 8);
  EXPECT_EQ(newLine.rightX, 248);
  EXPECT_EQ(newLine.span, 240);  // no 8 subtracted
  // These values are copied from the group as they were, not recomputed for the single piece.
  EXPECT_EQ(newLine.leftY, groupBefore.leftY);
  EXPECT_EQ(newLine.rightY, groupBefore.rightY);
  EXPECT_EQ(newLine.coveredLength, groupBefore.coveredLength);
  EXPECT_EQ(newLine.thickness, groupBefore.thickness);
  EXPECT_EQ(newLine.density, groupBefore.density);
  EXPECT_EQ(newLine.kind, kLineGroup);
  EXPECT_EQ(newLine.next, nullptr);
  // A's left end moves to the second piece; a candidate row for the new line
  // stands right after A.
  EXPECT_EQ(pair.a->leftX, 320);
  EXPECT_EQ(pair.a->rightX, 896);
  const std::vector<BoxRow*> rows = Rows(pair.state);
  // The new candidate row sits between A and B.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], pair.a);
  EXPECT_EQ(rows[2], pair.b);
  const BoxRow& newRow = *rows[1];
  EXPECT_EQ(newRow.topLine, &newLine);
  EXPECT_EQ(newRow.leftX, 8);
  EXPECT_EQ(newRow.rightX, 248);
  EXPECT_EQ(newRow.topY, 30);
  // The new row takes A's rightY, angle and both tick lists. It has height 0 and no bottom line,
  // like an unpaired candidate.
  EXPECT_EQ(newRow.rightY, pair.a->rightY);
  EXPECT_EQ(newRow.angle, 0.25);
  EXPECT_EQ(newRow.height, 0);
  EXPECT_EQ(newRow.bottomLine, nullptr);
  EXPECT_EQ(newRow.upTicks, pair.a->upTicks);
  EXPECT_EQ(newRow.downTicks, pair.a->downTicks);
  EXPECT_EQ(newRow.UpCount(), 2);
  EXPECT_EQ(newRow.DownCount(), 4);
  // Equal contents but a different buffer, so changing one row's ticks leaves the other row's
  // ticks alone.
  EXPECT_NE(newRow.downTicks.data(), pair.a->downTicks.data());  // its own copy
  // B is untouched.
  EXPECT_EQ(pair.b->leftX, 352);
  EXPECT_EQ(pair.b->rightX, 896);
}

// DescribeLists renders both lists as text, so an equal string means no line or row changed.
TEST(SplitPairLines, EndsWithinLimitsChangeNothing) {
  struct Case {
    const char* name;
    std::int32_t partnerLeftX;
  };
  const Case cases[] = {
      {"first piece ends exactly 50 pixels before the partner", 298},
      {"left ends 200 apart", 208},
      {"partner starts left of the group", 4},
  };
  for (const Case& c : cases) {
    ExamplePair pair(c.partnerLeftX);
    const std::string before = DescribeLists(pair.state);
    SplitPairLines(pair.a, pair.b, pair.state.segmentList, pair.state.records);
    EXPECT_EQ(DescribeLists(pair.state), before) << c.name;
  }
}

TEST(SplitPairLines, SplitsOnlyWhenTheEndsLieMoreThanTwoHundredPixelsApart) {
  // The first piece ends at 100, well before either partner end. Only the left-end gap changes:
  // 200 at 208, 201 at 209.
  for (const std::int32_t partnerLeftX : {208, 209}) {
    EngineState state;
    LineSegment* group = AddGroup(state, 30, {{8, 100}, {150, 896}});
    BoxRow* a = AddRow(state, {30, 0.0, {}, Walls({400}, 60), group});
    BoxRow* b = AddRow(state, {80, 0.0, {}, {}, AddLine(state, {partnerLeftX, 80, 896, 80})});
    SplitPairLines(a, b, state.segmentList, state.records);
    // A split adds one candidate row, giving 3 rows instead of 2.
    EXPECT_EQ(Rows(state).size(), partnerLeftX == 209 ? 3u : 2u) << partnerLeftX;
    EXPECT_EQ(a->leftX, partnerLeftX == 209 ? 150 : 8) << partnerLeftX;
  }
}

// A's line ends at 600. The piece 624-896 starts past that end and is split off, while the piece
// 320-600 stays with B.
TEST(SplitPairLines, SplitsOffThePartnerGroupPiecesFarRightOfTheSearchingRow) {
  EngineState state;
  BoxRow* a = AddRow(state, {30, 0.0, {}, Walls({400}, 60), AddLine(state, {8, 30, 600, 30})});
  LineSegment* group = AddGroup(state, 80, {{8, 248}, {320, 600}, {624, 896}});
  BoxRow* b = AddRow(state, {80, 1.0, Walls({400, 500}, 60), Walls({700}, 20), group});
  std::vector<LineSegment*> members = Members(*group);
  SplitPairLines(a, b, state.segmentList, state.records);

  EXPECT_EQ(Members(*group), (std::vector<LineSegment*>{members[0], members[1]}));
  const std::vector<LineSegment*> segments = Segments(state);
  ASSERT_EQ(segments.size(), 3u);
  const LineSegment& n = *segments[2];
  EXPECT_EQ(Members(n), std::vector<LineSegment*>{members[2]});
  EXPECT_EQ(n.leftX, 624);
  EXPECT_EQ(n.rightX, 896);
  // The span is 896 - 624.
  EXPECT_EQ(n.span, 272);
  EXPECT_EQ(n.leftY, 80);
  // B's right end moves to the end of its last kept piece.
  EXPECT_EQ(b->rightX, 600);
  EXPECT_EQ(b->leftX, 8);
  EXPECT_EQ(a->leftX, 8);
  EXPECT_EQ(a->rightX, 600);
  const std::vector<BoxRow*> rows = Rows(state);
  ASSERT_EQ(rows.size(), 3u);
  // The new row is placed after B, not after A, and copies B's angle, top row and ticks.
  EXPECT_EQ(rows[1], b);
  EXPECT_EQ(rows[2]->topLine, &n);
  EXPECT_EQ(rows[2]->leftX, 624);
  EXPECT_EQ(rows[2]->rightX, 896);
  EXPECT_EQ(rows[2]->topY, 80);
  EXPECT_EQ(rows[2]->angle, 1.0);
  EXPECT_EQ(rows[2]->upTicks, b->upTicks);
  EXPECT_EQ(rows[2]->downTicks, b->downTicks);
}

TEST(SplitPairLines, RightSplitNeedsAPieceOnEitherSideOfTheCut) {
  // The piece that reaches the limit is the first one, or the last one.
  for (const bool stopsAtFirst : {true, false}) {
    EngineState state;
    BoxRow* a = AddRow(state, {30, 0.0, {}, Walls({400}, 60), AddLine(state, {8, 30, 600, 30})});
    LineSegment* group = stopsAtFirst ? AddGroup(state, 80, {{8, 560}, {624, 896}})
                                      : AddGroup(state, 80, {{8, 248}, {320, 896}});
    BoxRow* b = AddRow(state, {80, 0.0, Walls({400}, 60), {}, group});
    // Both layouts must leave the lists exactly as recorded before the call.
    const std::string before = DescribeLists(state);
    SplitPairLines(a, b, state.segmentList, state.records);
    EXPECT_EQ(DescribeLists(state), before) << stopsAtFirst;
  }
}

// A's group reaches far beyond B on both sides and B's group far left of
// A's new left end: steps 1, 3 and 4 split.
struct ThreeSplits {
  EngineState state;
  LineSegment* groupA = nullptr;
  LineSegment* groupB = nullptr;
  BoxRow* a = nullptr;
  BoxRow* b = nullptr;
  BoxRow* after = nullptr;

  // Step 1 cuts A's 8-248 piece off against B's left end at 352. Step 3 then meets B's 352-500
  // piece against A's new left end at 700: it ends 200 columns before 700, and the left ends are
  // 348 apart. Step 4 cuts A's 1750-1900 piece, which starts beyond B's right end at 1600.
  ThreeSplits() {
    groupA = AddGroup(state, 30, {{8, 248}, {700, 1400}, {1500, 1650}, {1750, 1900}});
    a = AddRow(state, {30, 0.0, {}, Walls({800}, 60), groupA});
    groupB = AddGroup(state, 80, {{352, 500}, {560, 1100}, {1200, 1600}});
    b = AddRow(state, {80, 0.0, Walls({800}, 60), Walls({900}, 30), groupB});
    // A trailing row shows where the step 3 row is inserted.
    after = AddRow(state, {150, 0.0, {}, {}, AddLine(state, {0, 150, 100, 150})});
  }
};

TEST(SplitPairLines, LaterStepsSeeTheEndsThatEarlierStepsSet) {
  ThreeSplits f;
  const std::vector<LineSegment*> piecesA = Members(*f.groupA);
  const std::vector<LineSegment*> piecesB = Members(*f.groupB);
  SplitPairLines(f.a, f.b, f.state.segmentList, f.state.records);

  EXPECT_EQ(f.a->leftX, 700);    // step 1
  EXPECT_EQ(f.b->leftX, 560);    // step 3, against A's new left end
  EXPECT_EQ(f.a->rightX, 1650);  // step 4
  EXPECT_EQ(f.b->rightX, 1600);
  EXPECT_EQ(Members(*f.groupA), (std::vector<LineSegment*>{piecesA[1], piecesA[2]}));
  EXPECT_EQ(Members(*f.groupB), (std::vector<LineSegment*>{piecesB[1], piecesB[2]}));

  // New lines at the tail in the order of the steps.
  const std::vector<LineSegment*> segments = Segments(f.state);
  // There are three fixture lines, then the three new ones in step order.
  ASSERT_EQ(segments.size(), 6u);
  EXPECT_EQ(Members(*segments[3]), std::vector<LineSegment*>{piecesA[0]});
  EXPECT_EQ(Members(*segments[4]), std::vector<LineSegment*>{piecesB[0]});
  EXPECT_EQ(Members(*segments[5]), std::vector<LineSegment*>{piecesA[3]});
  EXPECT_EQ(segments[4]->span, 148);  // 500 - 352
  EXPECT_EQ(segments[5]->leftX, 1750);
  EXPECT_EQ(segments[5]->rightX, 1900);

  // Rows of steps 1 and 4 directly after A (step 4's first), step 3's after B.
  const std::vector<BoxRow*> rows = Rows(f.state);
  // Step 4's row is inserted directly after A, ahead of step 1's row. Step 3's row follows B.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], f.a);
  EXPECT_EQ(rows[1]->topLine, segments[5]);
  EXPECT_EQ(rows[2]->topLine, segments[3]);
  EXPECT_EQ(rows[3], f.b);
  EXPECT_EQ(rows[4]->topLine, segments[4]);
  EXPECT_EQ(rows[5], f.after);
  EXPECT_EQ(rows[4]->leftX, 352);
  EXPECT_EQ(rows[4]->rightX, 500);
  EXPECT_EQ(rows[4]->downTicks, f.b->downTicks);
}

// AllocationGuard(refuse) fails the refuse-th request. A single split makes four requests, so
// refusing any one of them must leave the lists unchanged, and a fifth refusal is never reached.
TEST(SplitPairLines, NoChainIsCutUnlessEveryPartOfTheSplitExists) {
  // Each split asks for the line, the row and the row's two tables.
  ExamplePair reference(352);
  const std::string untouched = DescribeLists(reference.state);
  SplitPairLines(reference.a, reference.b, reference.state.segmentList, reference.state.records);
  const std::string split = DescribeLists(reference.state);
  for (std::int64_t refuse = 1; refuse <= 5; ++refuse) {
    ExamplePair pair(352);
    pair.state.allocation = AllocationGuard(refuse);
    SplitPairLines(pair.a, pair.b, pair.state.segmentList, pair.state.records);
    // Refusals 1 to 4 leave the untouched state. Refusal 5 lands after the single split has
    // finished.
    EXPECT_EQ(DescribeLists(pair.state), refuse <= 4 ? untouched : split) << "refuse " << refuse;
  }
}

TEST(SplitPairLines, RefusedSplitEndsTheSplittingAndKeepsEarlierSplits) {
  // Requests: step 1 takes 1-3 (A has no up ticks to copy), step 3 takes 4-7,
  // step 4 takes 8-10. A refusal keeps the splits before it and makes none after.
  ThreeSplits reference;
  // The count is taken after the fixture is built, so the 10 below are the split's own requests.
  const std::int64_t fixtureRequests = reference.state.allocation.requests();
  SplitPairLines(reference.a, reference.b, reference.state.segmentList, reference.state.records);
  ASSERT_EQ(reference.state.allocation.requests() - fixtureRequests, 10);
  for (std::int64_t refuse = 1; refuse <= 11; ++refuse) {
    ThreeSplits f;
    f.state.allocation = AllocationGuard(refuse);
    SplitPairLines(f.a, f.b, f.state.segmentList, f.state.records);
    // For example, refuse 5 falls in step 3's requests 4-7, so only step 1's split remains.
    const std::size_t splits = refuse <= 3 ? 0 : refuse <= 7 ? 1 : refuse <= 10 ? 2 : 3;
    EXPECT_EQ(Segments(f.state).size(), 3 + splits) << "refuse " << refuse;
    EXPECT_EQ(Rows(f.state).size(), 3 + splits) << "refuse " << refuse;
    EXPECT_EQ(f.a->leftX, splits >= 1 ? 700 : 8) << "refuse " << refuse;
    EXPECT_EQ(f.b->leftX, splits >= 2 ? 560 : 352) << "refuse " << refuse;
    EXPECT_EQ(f.a->rightX, splits >= 3 ? 1650 : 1900) << "refuse " << refuse;
    // A loses one piece in step 1 and one in step 4. B loses one in step 3.
    EXPECT_EQ(Members(*f.groupA).size(), splits >= 3   ? 2u
                                         : splits >= 1 ? 3u
                                                       : 4u)
        << "refuse " << refuse;
    EXPECT_EQ(Members(*f.groupB).size(), splits >= 2 ? 2u : 3u) << "refuse " << refuse;
  }
}

}  // namespace
}  // namespace ostrel::engine
