// SPDX-License-Identifier: Apache-2.0
// Shapes measured on scanned forms, drawn small: what the enhanced mode must
// erase (the frames of rows of boxes) and what it must keep (section bars,
// page-edge bars, table rules).
// Every case also checks that the erasure stays inside the reported rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "enhanced/drawn_case_checks.h"
#include "support/drawing.h"
#include "support/row_extent.h"

namespace ostrel {
namespace {

using testing::BlankImage;
using testing::BoxRowSpec;
using testing::DrawBoxRow;
using testing::FillRect;

using testing::InkIn;
using testing::Rect;

struct ScanCase {
  const char* name;
  std::int32_t width, height;
  std::function<void(MonoImage&)> draw;
  std::vector<Rect> kept;    // all of their ink stays
  std::vector<Rect> erased;  // at most 3 percent of their ink stays
  // Why the enhanced mode does not find the case yet; empty when it does.
  // Such a case is drawn and skipped, so it is ready once the rule lands.
  const char* notFoundYet = "";
};

std::vector<ScanCase> Cases() {
  std::vector<ScanCase> cases;
  // A section bar 46 px tall with white capitals 24 px inside, and an edge
  // bar 10 px wide down the page that a row of boxes starts against.
  cases.push_back({"SectionBarAndEdgeBar",
                   1200,
                   400,
                   [](MonoImage& page) {
                     FillRect(page, 30, 30, 1170, 75);
                     for (std::int32_t x = 60; x < 1100; x += 17) {
                       FillRect(page, x, 41, x + 8, 64, false);  // letter holes
                       FillRect(page, x + 3, 50, x + 5, 55);
                     }
                     FillRect(page, 30, 100, 39, 390);  // the edge bar
                     DrawBoxRow(page, {.x = 40,
                                       .y = 200,
                                       .boxes = 10,
                                       .boxWidth = 45,
                                       .boxHeight = 50,
                                       .thickness = 3,
                                       .wallWidth = 3});
                   },
                   {{30, 30, 1170, 75}, {30, 100, 39, 390}},
                   {{44, 200, 490, 202}, {44, 250, 490, 252}}});
  // Banded stack: rows of 77 px boxes 88 px tall with 4 px lines, in groups
  // of 4, 2 and 4 with 35 px gaps; between the rows, 4 white rows from each
  // line, a table rule of 6 px that runs past the boxes.
  cases.push_back(
      {"BandedStackKeepsTheTableRule",
       1300,
       330,
       [](MonoImage& page) {
         for (const std::int32_t y : {30, 30 + 88 + 4 + 4 + 6 + 4}) {
           std::int32_t x = 100;
           for (const std::int32_t boxes : {4, 2, 4}) {
             DrawBoxRow(page, {.x = x,
                               .y = y,
                               .boxes = boxes,
                               .boxWidth = 77,
                               .boxHeight = 88,
                               .thickness = 4,
                               .wallWidth = 4});
             x += boxes * 77 + 4 + 35;
           }
         }
         FillRect(page, 20, 30 + 88 + 4 + 4, 1280, 30 + 88 + 4 + 4 + 5);
       },
       {{20, 126, 92, 131}, {1000, 126, 1280, 131}},
       {{100, 30, 407, 33}, {100, 118, 407, 121}, {100, 136, 407, 139}, {100, 224, 407, 227}}});
  // A row of 40 px boxes whose bottom line lost its first 30 px (handwriting
  // across it broke it there): the first wall still reaches it, and stands
  // where the top line begins.
  cases.push_back({"FirstWallWhereOnlyTheTopLineBegins",
                   500,
                   160,
                   [](MonoImage& page) {
                     DrawBoxRow(page, {.x = 60,
                                       .y = 50,
                                       .boxes = 8,
                                       .boxWidth = 40,
                                       .boxHeight = 50,
                                       .thickness = 2,
                                       .wallWidth = 2});
                     FillRect(page, 62, 100, 91, 101, false);
                   },
                   {},
                   {{60, 50, 61, 101}, {60, 50, 380, 51}, {92, 100, 380, 101}}});
  // Stacked rows of 40 px boxes with 2 px lines whose shared line is doubled:
  // two strands of 2 px with one white row between them.
  cases.push_back({"DoubledSharedLine",
                   560,
                   200,
                   [](MonoImage& page) {
                     const BoxRowSpec upper{.x = 60,
                                            .y = 40,
                                            .boxes = 10,
                                            .boxWidth = 40,
                                            .boxHeight = 40,
                                            .thickness = 2,
                                            .wallWidth = 2};
                     DrawBoxRow(page, upper);
                     BoxRowSpec lower = upper;
                     lower.y = 83;  // its top line 1 row under the upper row's bottom line
                     DrawBoxRow(page, lower);
                   },
                   {},
                   {{60, 40, 461, 41},
                    {60, 80, 461, 84},
                    {60, 123, 461, 124},
                    {60, 42, 61, 122},
                    {460, 42, 461, 122}}});
  // Double walls: each box of 40 px has its own two walls, 2 px strokes with
  // 3 white columns between them.
  cases.push_back({"DoubleWalls",
                   560,
                   160,
                   [](MonoImage& page) {
                     FillRect(page, 60, 40, 466, 41);
                     FillRect(page, 60, 90, 466, 91);
                     for (std::int32_t x = 60; x < 460; x += 40) {
                       FillRect(page, x, 40, x + 1, 91);
                       FillRect(page, x + 5, 40, x + 6, 91);
                     }
                     FillRect(page, 460, 40, 461, 91);
                     FillRect(page, 465, 40, 466, 91);
                   },
                   {},
                   {{60, 40, 466, 41}, {60, 90, 466, 91}, {60, 42, 66, 89}, {460, 42, 466, 89}}});
  // A date row: boxes of 100 x 50 px in groups of 2, 2 and 4, with solid
  // blocks 20 px wide between the groups, as tall as the row. The blocks stay
  // between the lines (the lines' erasure takes the rows they share).
  cases.push_back({"DateRowWithSolidSeparators",
                   1000,
                   140,
                   [](MonoImage& page) {
                     std::int32_t x = 40;
                     for (const std::int32_t boxes : {2, 2, 4}) {
                       DrawBoxRow(page, {.x = x,
                                         .y = 40,
                                         .boxes = boxes,
                                         .boxWidth = 100,
                                         .boxHeight = 50,
                                         .thickness = 3,
                                         .wallWidth = 3});
                       x += boxes * 100 + 3;
                       if (boxes != 4) FillRect(page, x, 40, x + 19, 92);
                       x += 20;
                     }
                   },
                   {{246, 44, 262, 89}, {469, 44, 485, 89}},
                   {{40, 40, 242, 42},
                    {40, 90, 242, 92},
                    {40, 43, 42, 89},
                    {266, 43, 268, 89},
                    {489, 43, 491, 89},
                    {889, 40, 891, 92}}});
  // Cells of the same shape that are not a row of boxes: a ruled table of two
  // rows (its walls cross the middle line), and one row whose lines run on
  // 60 px past its outer walls.
  cases.push_back({"TableOfWideCellsAndARowOfCellsOnLongRules",
                   1000,
                   320,
                   [](MonoImage& page) {
                     for (const std::int32_t y : {40, 93, 146}) FillRect(page, 40, y, 842, y + 2);
                     for (std::int32_t x = 40; x <= 840; x += 100)
                       FillRect(page, x, 40, x + 2, 148);
                     FillRect(page, 40, 220, 962, 222);
                     FillRect(page, 40, 270, 962, 272);
                     for (std::int32_t x = 100; x <= 900; x += 100)
                       FillRect(page, x, 220, x + 2, 272);
                   },
                   {{40, 40, 842, 148}, {40, 220, 962, 272}},
                   {}});
  // A faint thin row: 1 px lines broken every few pixels, 1 px walls, 30 px
  // boxes.
  cases.push_back({"FaintThinRow",
                   500,
                   120,
                   [](MonoImage& page) {
                     DrawBoxRow(page, {.x = 40,
                                       .y = 40,
                                       .boxes = 12,
                                       .boxWidth = 30,
                                       .boxHeight = 30,
                                       .thickness = 1,
                                       .wallWidth = 1});
                     for (std::int32_t x = 43; x < 400; x += 5 + x % 3) {
                       FillRect(page, x, 40, x, 40, false);
                       FillRect(page, x + 2, 70, x + 2, 70, false);
                     }
                   },
                   {},
                   {{40, 40, 400, 40}, {40, 70, 400, 70}, {40, 41, 40, 69}, {400, 41, 400, 69}}});
  // Dotted walls and dashed lines: pitch 45, walls 45 rows tall, solid walls
  // 3 px wide mixed with dotted walls of 2 px dots every 7 rows; the top line
  // 4 px in dashes of 10 to 25 px with 3 to 8 px gaps, the bottom line 2 px
  // and broken; the next row 8 rows below.
  cases.push_back({"DottedWallsDashedLines",
                   700,
                   220,
                   [](MonoImage& page) {
                     for (const std::int32_t top : {40, 40 + 4 + 45 + 2 + 8}) {
                       const std::int32_t bottom = top + 4 + 45;
                       for (std::int32_t x = 40, k = 0; x < 580; ++k) {
                         const std::int32_t dash = 10 + (k * 7) % 16;
                         FillRect(page, x, top, std::min(x + dash, 578), top + 3);
                         x += dash + 3 + (k * 5) % 6;
                       }
                       FillRect(page, 40, bottom, 578, bottom + 1);
                       for (std::int32_t x = 70; x < 578; x += 60) {
                         FillRect(page, x, bottom, x + 3, bottom + 1, false);
                       }
                       for (std::int32_t wall = 0; wall <= 12; ++wall) {
                         const std::int32_t x = 40 + 45 * wall;
                         if (wall % 3 == 1) {
                           for (std::int32_t y = top + 4; y < bottom; y += 7) {
                             FillRect(page, x, y, x + 1, y + 1);
                           }
                         } else {
                           FillRect(page, x, top, x + 2, bottom + 1);
                         }
                       }
                     }
                   },
                   {},
                   {{40, 40, 578, 43},
                    {40, 89, 578, 90},
                    {40, 99, 578, 102},
                    {40, 44, 42, 88},
                    {85, 44, 86, 88}},
                   "dots 7 rows apart leave gaps wider than a wall may bridge (4 rows); "
                   "without a third of its walls the row is not spaced like boxes"});
  return cases;
}

class ScanCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanCases, ErasesTheFrameKeepsTheRestAndStaysInsideItsRows) {
  const ScanCase& c = GetParam();
  if (*c.notFoundYet != '\0') GTEST_SKIP() << c.notFoundYet;
  MonoImage page = BlankImage(c.width, c.height);
  c.draw(page);
  RemovalOptions options;
  options.mode = RemovalMode::kEnhanced;
  const RemovalOutcome outcome = RemoveBoxes(page, options);
  ASSERT_EQ(outcome.status, Status::kOk);
  testing::ExpectKeptErasedAndInsideRows(page, outcome, c.kept, c.erased);
}

INSTANTIATE_TEST_SUITE_P(Drawn, ScanCases, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ScanCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace ostrel
