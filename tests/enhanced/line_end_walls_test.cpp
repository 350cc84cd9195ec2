// SPDX-License-Identifier: Apache-2.0
// The outer walls found where a row's longer line begins or ends, on
// hand-made wall lists.
#include "enhanced/line_end_walls.h"

#include <gtest/gtest.h>

#include <vector>

#include "enhanced/wall_shape.h"

namespace ostrel::engine {
namespace {

// Walls three columns wide centred at the given columns.
std::vector<TickRun> WallsAt(std::initializer_list<std::int32_t> centres) {
  // Each wall spans one column either side of its centre, so a centre of 60 gives columns 59 to
  // 61.
  std::vector<TickRun> walls;
  for (const std::int32_t c : centres) walls.push_back({c - 1, c + 1, 40, 3});
  return walls;
}

// Centres keeps the walls' order, so the expected lists also check that added walls land in column
// order.
std::vector<std::int32_t> Centres(const std::vector<TickRun>& walls) {
  std::vector<std::int32_t> centres;
  for (const TickRun& wall : walls) centres.push_back(WallCentre(wall));
  return centres;
}

TEST(AddWallsToLineEnds, TakesTheWallsAtOnePitchThatLieOnTheLines) {
  // A row of 40 px boxes, 40 rows high, found from 100 to 260.
  struct Case {
    const char* what;
    std::vector<TickRun> candidates;
    // The columns where the lines begin and end; a candidate counts only if all its columns lie
    // within them, so firstX 60 excludes the wall at 59 to 61.
    std::int32_t firstX, lastX;
    std::vector<std::int32_t> centres;
  };
  // The five walls already found, 40 columns apart.
  const std::vector<std::int32_t> found{100, 140, 180, 220, 260};
  const Case cases[] = {
      {"a wall one pitch out on either side, both on the lines",
       WallsAt({60, 300}),
       58,
       302,
       {60, 100, 140, 180, 220, 260, 300}},
      {"two walls one after the other",
       WallsAt({20, 60}),
       18,
       262,
       {20, 60, 100, 140, 180, 220, 260}},
      {"a wall past where the lines begin", WallsAt({60}), 60, 262, found},
      {"a wall past where the lines end", WallsAt({300}), 98, 300, found},
      {"a wall off the pitch", WallsAt({72}), 0, 400, found},
      {"a wall two pitches out, with none between", WallsAt({20}), 0, 400, found},
      {"a candidate on a wall already", WallsAt({141}), 0, 400, found},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The walls are rebuilt for every case because AddWallsToLineEnds changes them in place.
    std::vector<TickRun> walls = WallsAt({100, 140, 180, 220, 260});
    AddWallsToLineEnds(walls, c.candidates, 40, 1.6, 0.15, c.firstX, c.lastX);
    EXPECT_EQ(Centres(walls), c.centres);
  }
}

// The two found walls are 200 columns apart, five times 40, and have no walls between them.
TEST(AddWallsToLineEnds, LeavesARowWithoutABoxLikeIntervalAsItIs) {
  std::vector<TickRun> walls = WallsAt({100, 300});
  AddWallsToLineEnds(walls, WallsAt({500}), 40, 1.6, 0.15, 0, 600);
  EXPECT_EQ(Centres(walls), (std::vector<std::int32_t>{100, 300}));
}

}  // namespace
}  // namespace ostrel::engine
