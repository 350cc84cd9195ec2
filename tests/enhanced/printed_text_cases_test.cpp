// SPDX-License-Identifier: Apache-2.0
// Printed text that looks like a row of boxes, drawn small at the sizes of
// real forms: lettering whose bars pass for lines and whose stems or letter
// gaps pass for walls. The enhanced mode keeps all of it, and still erases
// the rows of boxes drawn beside it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enhanced/drawn_case_checks.h"
#include "support/drawing.h"
#include "support/row_extent.h"

namespace ostrel {
namespace {

using testing::BlankImage;
using testing::DrawBoxRow;
using testing::FillRect;

using testing::InkIn;
using testing::Rect;

// Block capitals of `height` rows with strokes `stroke` wide, drawn in ink
// or cut out in white (`ink` false), from x at the top row y; `gaps` the
// columns between letters, one after each. Returns the right end.
std::int32_t DrawCapitals(MonoImage& page, const std::string& text, std::int32_t x, std::int32_t y,
                          std::int32_t height, std::int32_t stroke,
                          const std::vector<std::int32_t>& gaps, bool ink = true,
                          std::int32_t serif = 0) {
  const std::int32_t width = height * 2 / 3;
  const std::int32_t bottom = y + height - 1;
  const std::int32_t middle = y + (height - stroke) / 2;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::int32_t right = x + width - 1;
    const auto stem = [&](std::int32_t at) {
      FillRect(page, at, y, at + stroke - 1, bottom, ink);
      if (serif > 0) {  // thin bars across the stem's ends
        FillRect(page, at - serif, y, at + stroke - 1 + serif, y + stroke / 3, ink);
        FillRect(page, at - serif, bottom - stroke / 3, at + stroke - 1 + serif, bottom, ink);
      }
    };
    const auto bar = [&](std::int32_t row, std::int32_t from, std::int32_t to) {
      FillRect(page, from, row, to, row + stroke - 1, ink);
    };
    switch (text[i]) {
      case 'E':
        stem(x);
        bar(y, x, right);
        bar(middle, x, right - stroke);
        bar(bottom - stroke + 1, x, right);
        break;
      case 'L':
        stem(x);
        bar(bottom - stroke + 1, x, right);
        break;
      case 'T':
        bar(y, x, right);
        FillRect(page, x + (width - stroke) / 2, y, x + (width + stroke) / 2 - 1, bottom, ink);
        break;
      case 'H':
        stem(x);
        stem(right - stroke + 1);
        bar(middle, x, right);
        break;
      case 'I':
        stem(x + (width - stroke) / 2);
        break;
      case 'M':
        stem(x);
        stem(right - stroke + 1);
        FillRect(page, x + (width - stroke) / 2, y, x + (width + stroke) / 2 - 1, middle, ink);
        bar(y, x, right);
        break;
      case 'O':
        stem(x);
        stem(right - stroke + 1);
        bar(y, x, right);
        bar(bottom - stroke + 1, x, right);
        break;
      case 'P':
        stem(x);
        bar(y, x, right);
        bar(middle, x, right);
        FillRect(page, right - stroke + 1, y, right, middle, ink);
        break;
      default:  // a space
        break;
    }
    x += width + gaps[i % gaps.size()];
  }
  return x;
}

struct PrintedCase {
  const char* name;
  std::int32_t width, height;
  std::function<void(MonoImage&)> draw;
  std::vector<Rect> kept;    // all of their ink stays
  std::vector<Rect> erased;  // at most 3 percent of their ink stays
  // Switches off the rule that keeps the text: some kept ink is then lost.
  void (*ruleOff)(EnhancedOptions&);
};

std::vector<PrintedCase> Cases() {
  std::vector<PrintedCase> cases;
  // A section bar 46 rows tall (bands of 11 and 10 rows) with white
  // capitals 24 rows tall and letter gaps of every width; beside it a row
  // of boxes framed as thickly, whose walls are all alike.
  cases.push_back(
      {"LetteringInABlackBand",
       1300,
       260,
       [](MonoImage& page) {
         FillRect(page, 40, 30, 1260, 75);
         DrawCapitals(page, "TELL THE HOLE PILOT", 80, 41, 24, 5, {3, 9, 5, 14, 4, 7}, false);
         DrawBoxRow(page, {.x = 100,
                           .y = 140,
                           .boxes = 12,
                           .boxWidth = 60,
                           .boxHeight = 70,
                           .thickness = 10,
                           .wallWidth = 10});
       },
       {{40, 30, 1260, 75}},
       {{110, 140, 810, 149}, {110, 210, 810, 219}},
       [](EnhancedOptions& e) { e.keepLetteredBands = false; }});
  // A heading of bold serif capitals 35 rows tall with 7 px stems, serifs
  // 5 px either side, underlined: the serifs and bars pass for lines, the
  // stems for walls. Beside it a row of boxes.
  cases.push_back({"BoldSerifCapitalsUnderlined",
                   1300,
                   260,
                   [](MonoImage& page) {
                     const std::int32_t right =
                         DrawCapitals(page, "MILE HIT", 60, 30, 35, 7, {8}, true, 5);
                     FillRect(page, 60, 81, right, 84);
                     DrawBoxRow(page, {.x = 100, .y = 150, .boxes = 12, .boxWidth = 45});
                   },
                   {{40, 25, 1260, 90}},
                   {{100, 150, 640, 152}, {100, 200, 640, 202}},
                   [](EnhancedOptions& e) { e.keepLetterStems = false; }});
  return cases;
}

class PrintedCases : public ::testing::TestWithParam<PrintedCase> {};

TEST_P(PrintedCases, KeepsThePrintedTextAndErasesTheBoxes) {
  const PrintedCase& c = GetParam();
  MonoImage page = BlankImage(c.width, c.height);
  c.draw(page);
  RemovalOptions options;
  options.mode = RemovalMode::kEnhanced;
  const RemovalOutcome outcome = RemoveBoxes(page, options);
  ASSERT_EQ(outcome.status, Status::kOk);
  testing::ExpectKeptErasedAndInsideRows(page, outcome, c.kept, c.erased);
}

TEST_P(PrintedCases, WithoutItsRuleTheTextLosesInk) {
  const PrintedCase& c = GetParam();
  MonoImage page = BlankImage(c.width, c.height);
  c.draw(page);
  RemovalOptions options;
  options.mode = RemovalMode::kEnhanced;
  c.ruleOff(options.enhanced);
  const RemovalOutcome outcome = RemoveBoxes(page, options);
  ASSERT_EQ(outcome.status, Status::kOk);
  std::int64_t lost = 0;
  for (const Rect& r : c.kept) lost += InkIn(page, r) - InkIn(outcome.image, r);
  EXPECT_GT(lost, 0);
}

INSTANTIATE_TEST_SUITE_P(Drawn, PrintedCases, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<PrintedCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace ostrel
