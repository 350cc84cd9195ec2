// SPDX-License-Identifier: Apache-2.0
// The course of a line joined from pieces, looked up by binary search,
// against the nearest piece found by scanning every piece, on random pieces
// that overlap, share first columns, nest, and leave gaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "boxes/box_cells.h"

namespace ostrel::engine {
namespace {

// The row of the course at x as a scan of the pieces finds it: the first
// piece of the least distance to x, followed through (or carried on from a
// short piece's nearer end at the line's slope; short is under 64 columns).
double TransitionByScan(const LineCourse& course, double x) {
  const LineCourse::Piece* nearest = nullptr;
  double distance = 0;
  for (const LineCourse::Piece& piece : course.pieces) {
    const double away = x < piece.x0 ? piece.x0 - x : (x > piece.x1 ? x - piece.x1 : 0);
    if (!nearest || away < distance) {
      nearest = &piece;
      distance = away;
    }
  }
  if (!nearest) return 0;
  const LineCourse::Piece& p = *nearest;
  const double span = p.x1 - p.x0;
  if (span > 0 && (distance == 0 || span >= 64)) return p.y0 + (p.y1 - p.y0) * (x - p.x0) / span;
  return x < p.x0 ? p.y0 + course.slope * (x - p.x0) : p.y1 + course.slope * (x - p.x1);
}

// A line of `count` members with random ends; members overlapping, nested,
// sharing first columns, short, and apart.
LineSegment* RandomLine(std::mt19937& random, int count, std::vector<LineSegment>& store) {
  store.assign(static_cast<std::size_t>(count) + 1, LineSegment{});
  LineSegment& line = store[0];
  line.leftX = 0;
  line.rightX = 1000;
  line.leftY = 100;
  line.rightY = 110;
  line.thickness = 3;
  for (int i = 1; i <= count; ++i) {
    LineSegment& member = store[static_cast<std::size_t>(i)];
    const bool shared = random() % 40 == 0;
    const auto x0 = static_cast<std::int32_t>(shared ? 200 : random() % 1000);
    const std::uint32_t longest = random() % 3 == 0 ? 6 : 300;
    member.leftX = x0;
    member.rightX = x0 + static_cast<std::int32_t>(random() % longest);
    member.leftY = 100 + static_cast<std::int32_t>(random() % 9);
    member.rightY = 100 + static_cast<std::int32_t>(random() % 9);
    member.next = i < count ? &store[static_cast<std::size_t>(i) + 1] : nullptr;
  }
  line.members = count > 0 ? &store[1] : nullptr;
  return &line;
}

TEST(LineCourse, TransitionIsThatOfTheNearestPieceFoundByScanning) {
  std::mt19937 random(27);
  for (int round = 0; round < 300; ++round) {
    std::vector<LineSegment> store;
    const LineCourse course = CourseOf(*RandomLine(random, static_cast<int>(random() % 40), store));
    ASSERT_EQ(course.reach.size(), course.pieces.size());
    for (double x = -40; x <= 1400; x += 0.5) {
      ASSERT_EQ(course.TransitionAt(x), TransitionByScan(course, x))
          << "round " << round << ", x " << x << ", " << course.pieces.size() << " pieces";
    }
  }
}

// A long piece from (500, 200) to (596, 201): over it and past its ends,
// followed through, or carried on at the course's slope when told to (a
// short line of a row takes its partner's slope).
TEST(LineCourse, PastALongPieceFollowedThroughOrCarriedOnAtTheSlope) {
  LineCourse course;
  course.pieces = {{500, 200, 596, 201}};
  course.reach = {596};
  course.slope = 0.03;
  struct Case {
    bool onAtSlope;
    double x, transition;
  };
  const Case cases[] = {
      {false, 548, 200.5}, {true, 548, 200.5},   // over the piece: the piece
      {false, 404, 199},   {true, 404, 197.12},  // 96 columns before it
      {false, 692, 202},   {true, 692, 203.88},  // 96 columns after it
  };
  for (const Case& c : cases) {
    course.onAtSlope = c.onAtSlope;
    EXPECT_DOUBLE_EQ(course.TransitionAt(c.x), c.transition)
        << "x " << c.x << (c.onAtSlope ? " at the slope" : " followed through");
  }
}

}  // namespace
}  // namespace ostrel::engine
