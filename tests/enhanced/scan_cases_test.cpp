// SPDX-License-Identifier: Apache-2.0
// Shapes measured on scanned forms, drawn small: what the enhanced mode must
// erase (the frames of rows of boxes) and what it must keep (section bars,
// page-edge bars, table rules).
// Every case also checks that the erasure stays inside the reported rows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/drawing.h"
#include "support/row_extent.h"

namespace ostrel {
namespace {

using testing::BlankImage;
using testing::DrawBoxRow;
using testing::FillRect;

struct Rect {
  std::int32_t x0, y0, x1, y1;
};

std::int64_t InkIn(const MonoImage& image, const Rect& r) {
  std::int64_t ink = 0;
  for (std::int32_t y = r.y0; y <= r.y1; ++y) {
    for (std::int32_t x = r.x0; x <= r.x1; ++x) ink += image.Ink(x, y) ? 1 : 0;
  }
  return ink;
}

struct ScanCase {
  const char* name;
  std::int32_t width, height;
  std::function<void(MonoImage&)> draw;
  std::vector<Rect> kept;    // all of their ink stays
  std::vector<Rect> erased;  // at most 3 percent of their ink stays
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
  return cases;
}

class ScanCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanCases, ErasesTheFrameKeepsTheRestAndStaysInsideItsRows) {
  const ScanCase& c = GetParam();
  MonoImage page = BlankImage(c.width, c.height);
  c.draw(page);
  RemovalOptions options;
  options.mode = RemovalMode::kEnhanced;
  const RemovalOutcome outcome = RemoveBoxes(page, options);
  ASSERT_EQ(outcome.status, Status::kOk);
  for (const Rect& r : c.kept) {
    EXPECT_EQ(InkIn(outcome.image, r), InkIn(page, r))
        << "kept " << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1;
  }
  for (const Rect& r : c.erased) {
    EXPECT_LE(InkIn(outcome.image, r) * 100, InkIn(page, r) * 3)
        << "erased " << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1 << ": "
        << InkIn(outcome.image, r) << " of " << InkIn(page, r) << " left";
  }
  EXPECT_EQ(testing::ErasedOutsideRows(page, outcome.image, outcome.report).pixels, 0);
}

INSTANTIATE_TEST_SUITE_P(Drawn, ScanCases, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ScanCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace ostrel
