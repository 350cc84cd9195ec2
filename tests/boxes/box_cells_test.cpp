// SPDX-License-Identifier: Apache-2.0
// The boxes of each row (cells) that a removal reports, in both modes, on
// small drawn rows: plain, in fields with gaps and separators, of separate
// boxes, skewed, and with the end walls missing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ostrel/ostrel.hpp"
#include "support/drawing.h"

namespace ostrel {
namespace {

using testing::BlankImage;
using testing::BoxRowSpec;
using testing::DrawBoxRow;
using testing::FillRect;

// A cell as the test expects it: index, field, the inside's first and last
// columns on its top and bottom rows, and whether it was inferred.
struct Expected {
  std::int32_t field;
  std::int32_t topLeftX, topRightX, topY;
  std::int32_t bottomLeftX, bottomRightX, bottomY;
  bool inferred;
};

// A rectangle-shaped cell left..right, top..bottom.
Expected Box(std::int32_t field, std::int32_t left, std::int32_t right, std::int32_t top,
             std::int32_t bottom, bool inferred = false) {
  return {field, left, right, top, left, right, bottom, inferred};
}

// Six boxes of 37 x 47 inside pixels from column 43 on (walls of 3 every 40
// columns), each `pitch` columns on from the one before.
std::vector<Expected> EvenBoxes(std::int32_t count, std::int32_t firstLeft, std::int32_t top,
                                std::int32_t pitch = 40) {
  std::vector<Expected> cells;
  for (std::int32_t i = 0; i < count; ++i) {
    cells.push_back(Box(0, firstLeft + i * pitch, firstLeft + i * pitch + 36, top, top + 46));
  }
  return cells;
}

struct Case {
  std::string name;
  std::function<MonoImage()> draw;
  std::vector<Expected> cells;
  // The row is paired on both lines of a doubled line (two rows found).
  bool pairedTwice = false;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"plain row",
                   [] {
                     MonoImage image = BlankImage(400, 200);
                     DrawBoxRow(image, {});  // lines at rows 40 and 90, walls at 40, 80, ...
                     return image;
                   },
                   EvenBoxes(6, 43, 43)});

  // Fields of 2, 2 and 4 boxes 30 columns apart, a "-" between the first two
  // and a "/" between the last two.
  cases.push_back({"fields with separators",
                   [] {
                     MonoImage image = BlankImage(600, 200);
                     DrawBoxRow(image, {.x = 40, .y = 60, .boxes = 2});
                     DrawBoxRow(image, {.x = 153, .y = 60, .boxes = 2});
                     DrawBoxRow(image, {.x = 266, .y = 60, .boxes = 4});
                     FillRect(image, 128, 84, 148, 87);
                     for (int k = 0; k < 24; ++k)
                       FillRect(image, 240 + k / 2, 74 + k, 241 + k / 2, 74 + k);
                     return image;
                   },
                   {Box(0, 43, 79, 63, 109), Box(0, 83, 119, 63, 109), Box(1, 156, 192, 63, 109),
                    Box(1, 196, 232, 63, 109), Box(2, 269, 305, 63, 109), Box(2, 309, 345, 63, 109),
                    Box(2, 349, 385, 63, 109), Box(2, 389, 425, 63, 109)}});

  // Separate boxes 8 columns apart; the sixth begins a field 48 columns on.
  cases.push_back({"separate boxes in two fields",
                   [] {
                     MonoImage image = BlankImage(700, 200);
                     for (int i = 0; i < 10; ++i) {
                       DrawBoxRow(image,
                                  {.x = 40 + i * 51 + (i >= 5 ? 40 : 0), .y = 60, .boxes = 1});
                     }
                     return image;
                   },
                   [] {
                     std::vector<Expected> cells;
                     for (int i = 0; i < 10; ++i) {
                       const std::int32_t left = 43 + i * 51 + (i >= 5 ? 40 : 0);
                       cells.push_back(Box(i >= 5 ? 1 : 0, left, left + 36, 63, 109));
                     }
                     return cells;
                   }()});

  // Lines that step one row down every 40 columns and walls that step one
  // column left every 40 rows (a turn of 1.4 degrees): each box's inside
  // leans with them; its corners lie within a pixel of the steps.
  cases.push_back({"skewed row",
                   [] {
                     MonoImage image = BlankImage(400, 220);
                     for (int x = 40; x <= 282; ++x) {
                       const int dy = (x - 40) / 40;
                       FillRect(image, x, 60 + dy, x, 62 + dy);
                       FillRect(image, x, 110 + dy, x, 112 + dy);
                     }
                     for (int i = 0; i <= 6; ++i) {
                       const int wx = 40 + 40 * i;
                       for (int y = 60 + i; y <= 112 + i; ++y) {
                         const int dx = (y - 60) / 40;
                         FillRect(image, wx - dx, y, wx - dx + 2, y);
                       }
                     }
                     return image;
                   },
                   [] {
                     std::vector<Expected> cells;
                     for (int i = 0; i < 6; ++i) {
                       cells.push_back({0, 44 + 40 * i, 80 + 40 * i, 63 + i, 42 + 40 * i,
                                        78 + 40 * i, 109 + i, false});
                     }
                     return cells;
                   }()});

  // The lines go on one box beyond the first and the last wall found.
  cases.push_back({"end walls missed",
                   [] {
                     MonoImage image = BlankImage(500, 200);
                     DrawBoxRow(image, {.x = 80, .y = 60, .boxes = 6});
                     FillRect(image, 40, 60, 80, 62);
                     FillRect(image, 40, 110, 80, 112);
                     FillRect(image, 322, 60, 362, 62);
                     FillRect(image, 322, 110, 362, 112);
                     return image;
                   },
                   [] {
                     std::vector<Expected> cells = EvenBoxes(8, 43, 63);
                     cells.front().inferred = cells.back().inferred = true;
                     return cells;
                   }()});

  // A wall missing inside the row: the stretch of two boxes is split at the pitch.
  cases.push_back({"inner wall missed",
                   [] {
                     MonoImage image = BlankImage(400, 200);
                     DrawBoxRow(image, {.x = 40, .y = 60});
                     FillRect(image, 160, 63, 162, 109, false);
                     return image;
                   },
                   [] {
                     std::vector<Expected> cells = EvenBoxes(6, 43, 63);
                     cells[2].inferred = cells[3].inferred = true;
                     return cells;
                   }()});

  // A stroke from line to line a third into the third box is a wall of the
  // scan, not of the row: the box stays whole.
  cases.push_back({"stroke between the lines",
                   [] {
                     MonoImage image = BlankImage(400, 200);
                     DrawBoxRow(image, {.x = 40, .y = 60});
                     FillRect(image, 133, 63, 135, 109);
                     return image;
                   },
                   EvenBoxes(6, 43, 63)});
  // The last wall of the second field stands clear of both lines (a wall
  // drawn short): the field still ends with its own box, found from the wall
  // in the image.
  cases.push_back({"field's last wall clear of the lines",
                   [] {
                     MonoImage image = BlankImage(600, 200);
                     DrawBoxRow(image, {.x = 40, .y = 60, .boxes = 2});
                     DrawBoxRow(image, {.x = 153, .y = 60, .boxes = 2});
                     DrawBoxRow(image, {.x = 266, .y = 60, .boxes = 4});
                     FillRect(image, 233, 63, 235, 66, false);
                     FillRect(image, 233, 106, 235, 109, false);
                     return image;
                   },
                   {Box(0, 43, 79, 63, 109), Box(0, 83, 119, 63, 109), Box(1, 156, 192, 63, 109),
                    Box(1, 196, 232, 63, 109), Box(2, 269, 305, 63, 109), Box(2, 309, 345, 63, 109),
                    Box(2, 349, 385, 63, 109), Box(2, 389, 425, 63, 109)}});

  // Separate boxes 8 columns apart in two fields; the left wall of the
  // eighth box stands clear of both lines. The box is found between its own
  // walls, not a box width from the wall before the gap, and the fields
  // stay two.
  cases.push_back({"separate box with a wall clear of the lines",
                   [] {
                     MonoImage image = BlankImage(700, 200);
                     for (int i = 0; i < 10; ++i) {
                       DrawBoxRow(image,
                                  {.x = 40 + i * 51 + (i >= 5 ? 40 : 0), .y = 60, .boxes = 1});
                     }
                     const int wall = 40 + 7 * 51 + 40;
                     FillRect(image, wall, 63, wall + 2, 66, false);
                     FillRect(image, wall, 106, wall + 2, 109, false);
                     return image;
                   },
                   [] {
                     std::vector<Expected> cells;
                     for (int i = 0; i < 10; ++i) {
                       const std::int32_t left = 43 + i * 51 + (i >= 5 ? 40 : 0);
                       cells.push_back(Box(i >= 5 ? 1 : 0, left, left + 36, 63, 109));
                     }
                     return cells;
                   }()});

  // Separate boxes 8 columns apart; the last box has no walls, only its
  // lines: it is placed past the gap, not against the last wall found.
  cases.push_back({"separate boxes, last box without walls",
                   [] {
                     MonoImage image = BlankImage(500, 200);
                     for (int i = 0; i < 6; ++i)
                       DrawBoxRow(image, {.x = 40 + i * 51, .y = 60, .boxes = 1});
                     FillRect(image, 346, 60, 388, 62);
                     FillRect(image, 346, 110, 388, 112);
                     return image;
                   },
                   [] {
                     std::vector<Expected> cells;
                     for (int i = 0; i < 7; ++i) {
                       cells.push_back(Box(0, 43 + i * 51, 79 + i * 51, 63, 109, i == 6));
                     }
                     return cells;
                   }()});

  // Doubled lines: 3 rows, 4 white, 2 rows, the walls crossing both. The
  // boxes lie inside the inner line, below as above, also where the row is
  // paired on both lines of each (reported by one row only).
  const auto doubled = [](bool top) {
    MonoImage image = BlankImage(400, 220);
    DrawBoxRow(image, {.x = 40, .y = 60, .boxHeight = 64});
    if (top) FillRect(image, 40, 67, 282, 68);
    FillRect(image, 40, 118, 282, 119);
    return image;
  };
  const auto insideDoubled = [](std::int32_t top) {
    std::vector<Expected> cells;
    for (int i = 0; i < 6; ++i) cells.push_back(Box(0, 43 + 40 * i, 79 + 40 * i, top, 117));
    return cells;
  };
  cases.push_back({"doubled bottom line", [=] { return doubled(false); }, insideDoubled(63)});
  cases.push_back(
      {"doubled lines, paired twice", [=] { return doubled(true); }, insideDoubled(69), true});
  return cases;
}

// One case in one mode (a failed assertion ends this case only).
void CheckCells(const Case& c, RemovalMode mode) {
  RemovalOptions options;
  options.mode = mode;
  const RemovalOutcome outcome = RemoveBoxes(c.draw(), options);
  ASSERT_EQ(outcome.status, Status::kOk);
  ASSERT_GE(outcome.report.rows.size(), 1u);
  if (!c.pairedTwice) {
    ASSERT_EQ(outcome.report.rows.size(), 1u);
  }
  // A row paired twice reports its boxes once: the other row has none.
  const BoxRowInfo* withCells = nullptr;
  for (const BoxRowInfo& row : outcome.report.rows) {
    if (row.cells.empty()) continue;
    ASSERT_EQ(withCells, nullptr) << "two rows report boxes";
    withCells = &row;
  }
  ASSERT_NE(withCells, nullptr);
  const std::vector<CellInfo>& cells = withCells->cells;
  ASSERT_EQ(cells.size(), c.cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    const CellInfo& got = cells[i];
    const Expected& want = c.cells[i];
    EXPECT_EQ(got.index, static_cast<std::int32_t>(i));
    EXPECT_EQ(got.field, want.field);
    EXPECT_EQ(got.corners[0], (PagePoint{want.topLeftX, want.topY}));
    EXPECT_EQ(got.corners[1], (PagePoint{want.topRightX, want.topY}));
    EXPECT_EQ(got.corners[2], (PagePoint{want.bottomRightX, want.bottomY}));
    EXPECT_EQ(got.corners[3], (PagePoint{want.bottomLeftX, want.bottomY}));
    EXPECT_EQ(got.left, std::min(want.topLeftX, want.bottomLeftX));
    EXPECT_EQ(got.right, std::max(want.topRightX, want.bottomRightX));
    EXPECT_EQ(got.top, want.topY);
    EXPECT_EQ(got.bottom, want.bottomY);
    EXPECT_EQ(got.inferred, want.inferred);
  }
}

TEST(RowCells, EachBoxInsideItsWallsAndLinesInBothModes) {
  for (const Case& c : Cases()) {
    for (const RemovalMode mode : {RemovalMode::kClassic, RemovalMode::kEnhanced}) {
      SCOPED_TRACE(c.name + (mode == RemovalMode::kClassic ? " (classic)" : " (enhanced)"));
      CheckCells(c, mode);
    }
  }
}

}  // namespace
}  // namespace ostrel
