// SPDX-License-Identifier: Apache-2.0
// Joining the pieces of one line that the grouping walk left apart because
// pieces of other lines lay between them in the list.
#include <gtest/gtest.h>

#include "enhanced/enhanced.h"
#include "lines/line_fixtures.h"

namespace ostrel::engine {
namespace {

using testing::Line;
using testing::Lines;

LineInfo Piece(std::int32_t leftX, std::int32_t leftY, std::int32_t rightX, std::int32_t rightY,
               std::int32_t thickness = 2) {
  const std::int32_t span = rightX - leftX - 8;
  return Line(leftX, leftY, rightX, rightY, span, span, thickness, 100, kSolidLine);
}

// Runs the joining on a list made of `pieces`, in that order.
std::vector<LineInfo> Joined(const std::vector<LineInfo>& pieces,
                             std::int64_t refuseAllocation = 0) {
  EngineState state(DetectionParams(), AllocationGuard(refuseAllocation));
  EXPECT_TRUE(testing::AppendLines(state, pieces));
  JoinCollinearLines(state.segmentList, 20, state.records);
  return Lines(state.segmentList);
}

TEST(LineJoining, PiecesOfASkewedLineJoinAcrossPiecesOfAnotherLine) {
  // Line 1 falls from row 10 to row 16; line 2 lies to its right, higher up,
  // and its pieces were found between those of line 1.
  const LineInfo a1 = Piece(8, 10, 200, 12);
  const LineInfo b1 = Piece(400, 8, 600, 9);
  const LineInfo a2 = Piece(200, 13, 392, 16, 4);
  const LineInfo b2 = Piece(600, 10, 800, 12);
  const std::vector<LineInfo> joined = Joined({a1, b1, a2, b2});
  ASSERT_EQ(joined.size(), 2u);
  // Ends from the outer members, thickness weighted by covered length.
  LineInfo group = Line(8, 10, 392, 16, 376, 368, 3, 100, kLineGroup);
  group.members = {a1, a2};
  EXPECT_EQ(joined[0], group);
  EXPECT_EQ(joined[1].members, (std::vector<LineInfo>{b1, b2}));
}

TEST(LineJoining, LinesApartInRowsOrColumnsStayApart) {
  struct Case {
    LineInfo right;
    bool joins;
  };
  const LineInfo left = Piece(8, 10, 200, 10);
  for (const Case& c :
       {Case{Piece(200, 14, 300, 14), true}, Case{Piece(200, 15, 300, 15), false},
        Case{Piece(200, 6, 300, 6), true}, Case{Piece(200, 5, 300, 5), false},
        Case{Piece(343, 10, 500, 10), true}, Case{Piece(352, 10, 500, 10), false},
        // Overlapping pieces join on the left one's course only,
        // by at most 64 pixels, and reaching further right.
        Case{Piece(150, 10, 300, 10), true}, Case{Piece(150, 12, 300, 12), true},
        Case{Piece(150, 13, 300, 13), false}, Case{Piece(128, 10, 300, 10), true},
        Case{Piece(127, 10, 300, 10), false}, Case{Piece(150, 10, 200, 10), false}}) {
    SCOPED_TRACE(::testing::Message() << c.right.leftX << " " << c.right.leftY);
    EXPECT_EQ(Joined({left, c.right}).size(), c.joins ? 1u : 2u);
  }
}

TEST(LineJoining, AGroupTakesTheNextGroupsMembersAndAChainJoinsWhole) {
  const std::vector<LineInfo> joined = Joined({Piece(8, 10, 100, 10), Piece(100, 11, 200, 11),
                                               Piece(200, 12, 300, 12), Piece(300, 13, 400, 13)});
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].members.size(), 4u);
  EXPECT_EQ(joined[0].rightX, 400);
}

TEST(LineJoining, WithoutARecordForTheGroupEveryLineStays) {
  const std::vector<LineInfo> pieces = {Piece(8, 10, 100, 10), Piece(100, 11, 200, 11)};
  // The two pieces take two records; the group record is refused.
  EXPECT_EQ(Joined(pieces, 3), pieces);
}

}  // namespace
}  // namespace ostrel::engine
