// SPDX-License-Identifier: Apache-2.0
// The shape rules of a candidate pair, on hand-made wall lists.
#include "enhanced/wall_shape.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel::engine {
namespace {

// Walls three columns wide centred at the given columns.
std::vector<TickRun> WallsAt(std::initializer_list<std::int32_t> centres) {
  std::vector<TickRun> walls;
  for (const std::int32_t c : centres) walls.push_back({c - 1, c + 1, 40, 3});
  return walls;
}

std::vector<std::int32_t> Centres(const std::vector<TickRun>& walls) {
  std::vector<std::int32_t> centres;
  for (const TickRun& wall : walls) centres.push_back(WallCentre(wall));
  return centres;
}

struct ShapeCase {
  const char* what;
  std::vector<TickRun> walls;
  double pairDistance;
  std::int32_t wideFactor;
  bool boxes;
};

TEST(HasRegularPitch, TellsSmallBoxesFromTheStemsOfPrintedText) {
  struct Case {
    const char* what;
    std::vector<TickRun> walls;
    bool regular;
  };
  const Case cases[] = {
      {"nine boxes at a pitch of 18", WallsAt({0, 18, 36, 54, 72, 90, 108, 126, 144, 162}), true},
      {"a pitch wavering by 2", WallsAt({0, 18, 34, 54, 72, 88, 108, 126, 144, 160}), true},
      {"seven boxes: too few to tell", WallsAt({0, 18, 36, 54, 72, 90, 108, 126}), false},
      {"stems of words", WallsAt({0, 9, 20, 34, 43, 60, 72, 81, 99, 108, 130}), false},
      {"separated boxes: the gaps between them are left out",
       WallsAt({0, 18, 22, 40, 44, 62, 66, 84, 88, 106, 110, 128, 132, 150, 154, 172}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HasRegularPitch(c.walls, 18, 8), c.regular);
  }
}

TEST(LooksLikeBoxes, TellsRowsOfBoxesFromTablesAndPanels) {
  const ShapeCase cases[] = {
      {"square boxes", WallsAt({0, 40, 80, 120, 160}), 40, 1, true},
      {"separated boxes: gaps under half the height are left out",
       WallsAt({0, 40, 50, 90, 100, 140, 150, 190}), 40, 1, true},
      {"table cells three heights wide", WallsAt({0, 120, 240, 360, 480}), 40, 1, false},
      {"two boxes only", WallsAt({0, 40, 80}), 40, 1, false},
      {"a wide field among boxes, first test", WallsAt({0, 40, 80, 120, 300, 420}), 40, 1, true},
      {"the same after missed walls: box-like must be twice the wide",
       WallsAt({0, 40, 80, 120, 300, 420}), 40, 2, false},
      {"boxes 1.6 heights wide are still box-like", WallsAt({0, 64, 128, 192}), 40, 1, true},
  };
  for (const ShapeCase& c : cases) {
    EXPECT_EQ(LooksLikeBoxes(c.walls, c.pairDistance, 1.6, c.wideFactor), c.boxes) << c.what;
  }
}

TEST(DropStrokeWalls, DropsAStrokeThatHalvesABoxAndKeepsSeparatedBoxes) {
  std::vector<TickRun> stroke = WallsAt({0, 40, 80, 98, 120, 160});
  DropStrokeWalls(stroke, 40, 1.6);
  EXPECT_EQ(Centres(stroke), (std::vector<std::int32_t>{0, 40, 80, 120, 160}));

  // The walls of separated boxes stand in pairs, yet each keeps one full box.
  std::vector<TickRun> separated = WallsAt({0, 40, 52, 92, 104, 144});
  DropStrokeWalls(separated, 40, 1.6);
  EXPECT_EQ(Centres(separated), (std::vector<std::int32_t>{0, 40, 52, 92, 104, 144}));
}

TEST(DropStrokeWalls, RetestsWithTheNewNeighbours) {
  // Two strokes in one box: after the first goes, the second is tested again.
  std::vector<TickRun> walls = WallsAt({0, 40, 80, 92, 108, 120, 160});
  DropStrokeWalls(walls, 40, 1.6);
  EXPECT_EQ(Centres(walls), (std::vector<std::int32_t>{0, 40, 80, 120, 160}));
}

TEST(DropStrokeWalls, KeepsAWallBetweenBoxesWhoseNeighboursTheMatchingMissed) {
  // Four walls missing leave more intervals of two pitches than of one,
  // which would make the pitch 90 and the wall at 270 a stroke in a box.
  const std::vector<std::int32_t> found = {0, 45, 135, 225, 270, 315, 405, 495};
  std::vector<TickRun> walls = WallsAt({0, 45, 135, 225, 270, 315, 405, 495});
  DropStrokeWalls(walls, 37, 1.6);
  EXPECT_EQ(Centres(walls), found);
  // A stroke in a box whose two walls were found still goes.
  std::vector<TickRun> stroke = WallsAt({0, 22, 45, 135, 225, 270, 315, 405, 495});
  DropStrokeWalls(stroke, 37, 1.6);
  EXPECT_EQ(Centres(stroke), found);
}

TEST(AddMissedWalls, FillsExpectedPlacesAndExtendsWhileWallsAreFound) {
  std::vector<TickRun> walls = WallsAt({100, 140, 220, 260});
  const std::vector<TickRun> candidates = WallsAt({60, 181, 300, 345, 420});
  AddMissedWalls(walls, candidates, 40, 1.6, 0.15, 0, 1000);
  // 181 is within 6 of 180; 60 and 300 extend the row; 345 is 5 from the
  // place after 300 and is taken; 420 lies two pitches beyond it.
  EXPECT_EQ(Centres(walls), (std::vector<std::int32_t>{60, 100, 140, 181, 220, 260, 300, 345}));
}

TEST(AddMissedWalls, LeavesRunsAwayFromTheExpectedPlaces) {
  std::vector<TickRun> walls = WallsAt({100, 140, 220, 260});
  // 190 is 10 columns from the expected 180 (more than 0.15 pitch); 300 lies
  // beyond the lines' ends.
  AddMissedWalls(walls, WallsAt({190, 300}), 40, 1.6, 0.15, 90, 270);
  EXPECT_EQ(Centres(walls), (std::vector<std::int32_t>{100, 140, 220, 260}));
}

}  // namespace
}  // namespace ostrel::engine
