// SPDX-License-Identifier: Apache-2.0
// The enhanced mode's thresholds at their edges: a page just inside and just
// outside each one, and option values outside their range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "support/drawing.h"

namespace ostrel::testing {
namespace {

RemovalOptions Enhanced() {
  RemovalOptions options;
  options.mode = RemovalMode::kEnhanced;
  options.reportEvidenceMaps = false;
  return options;
}

MonoImage Cleaned(const MonoImage& page, const RemovalOptions& options) {
  const RemovalOutcome outcome = RemoveBoxes(page, options);
  EXPECT_EQ(outcome.status, Status::kOk);
  return outcome.image;
}

std::int64_t InkIn(const MonoImage& image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                   std::int32_t y1) {
  std::int64_t ink = 0;
  for (std::int32_t y = y0; y <= y1; ++y) {
    for (std::int32_t x = x0; x <= x1; ++x) ink += image.Ink(x, y);
  }
  return ink;
}

TEST(DoubleLineGap, ASecondLineGoesUpToGapWhiteRowsAwayAndNoFurther) {
  // A row of boxes (top line rows 60-62, bottom line 110-112) with a 2-row
  // line `white` rows above its top line and another below its bottom line.
  struct Case {
    std::int32_t gap, white;
    bool erased;
  };
  const Case cases[] = {{12, 3, true}, {12, 12, true}, {12, 13, false},
                        {6, 6, true},  {6, 7, false},  {0, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "gap " << c.gap << ", white rows " << c.white);
    MonoImage page = BlankImage(460, 200);
    DrawBoxRow(page, {.x = 40, .y = 60, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
    const std::int32_t above = 60 - c.white - 2;
    const std::int32_t below = 113 + c.white;
    FillRect(page, 40, above, 282, above + 1);
    FillRect(page, 40, below, 282, below + 1);
    RemovalOptions options = Enhanced();
    options.enhanced.doubleLineGap = c.gap;
    const MonoImage cleaned = Cleaned(page, options);
    const std::int64_t whole = 2 * 243;
    EXPECT_EQ(InkIn(cleaned, 40, above, 282, above + 1), c.erased ? 0 : whole);
    EXPECT_EQ(InkIn(cleaned, 40, below, 282, below + 1), c.erased ? 0 : whole);
    EXPECT_EQ(InkIn(cleaned, 40, 60, 282, 112), 0);  // the row itself goes either way
  }
}

TEST(BrokenWallCover, TwoPiecesMakeAWallWhenTogetherTheyCoverEnoughOfTheRow) {
  // Lines 50 rows apart (rows 40-42 and 90-92); every wall broken over
  // `gap` rows in the middle, too long a gap to cross. The pieces, with the
  // lines they hang from, cover 52 - gap of the 50 rows.
  struct Case {
    double cover;
    std::int32_t gap;
    bool erased;
  };
  const Case cases[] = {{0.8, 12, true},  {0.8, 13, false}, {0.7, 17, true},
                        {0.7, 18, false}, {0.9, 7, true},   {0.9, 8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cover " << c.cover << ", gap " << c.gap);
    MonoImage page = BlankImage(400, 160);
    DrawBoxRow(page, {.x = 40, .y = 40, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
    const std::int32_t first = 66 - c.gap / 2;
    for (std::int32_t wall = 0; wall <= 6; ++wall) {
      FillRect(page, 40 + 40 * wall, first, 42 + 40 * wall, first + c.gap - 1, false);
    }
    RemovalOptions options = Enhanced();
    options.enhanced.brokenWallCover = c.cover;
    const MonoImage cleaned = Cleaned(page, options);
    if (c.erased) {
      EXPECT_EQ(InkCount(cleaned), 0);
    } else {
      EXPECT_EQ(cleaned, page);
    }
  }
}

TEST(SmallRowDistance, RowsCloserThanItNeedWallsAtASteadyPitch) {
  // Two rules `distance` rows apart with stems between them at no steady
  // pitch, as printed text between two rules: a row of boxes only from
  // smallRowDistance on. Boxes at a steady pitch go from minPairDistance on.
  struct Case {
    std::int32_t smallRowDistance, distance;
    bool erased;
  };
  const Case cases[] = {{20, 19, false}, {20, 20, true},  {18, 17, false},
                        {18, 18, true},  {23, 22, false}, {23, 23, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "smallRowDistance " << c.smallRowDistance << ", distance " << c.distance);
    MonoImage uneven = BlankImage(500, 100);
    // The rules end at the outer stems: a row's erasure stays within its walls.
    FillRect(uneven, 50, 40, 216, 41);
    FillRect(uneven, 50, 40 + c.distance, 216, 41 + c.distance);
    for (const std::int32_t x : {50, 61, 75, 84, 101, 113, 122, 140, 149, 171, 180, 203, 215}) {
      FillRect(uneven, x, 42, x + 1, 39 + c.distance);
    }
    MonoImage steady = BlankImage(500, 100);
    DrawBoxRow(steady, {.x = 40,
                        .y = 40,
                        .boxes = 12,
                        .boxWidth = 17,
                        .boxHeight = 17,
                        .thickness = 2,
                        .wallWidth = 2});
    RemovalOptions options = Enhanced();
    options.enhanced.smallRowDistance = c.smallRowDistance;
    const std::int64_t left = InkCount(Cleaned(uneven, options));
    if (c.erased) {
      EXPECT_LT(left, InkCount(uneven) / 20);
    } else {
      EXPECT_EQ(left, InkCount(uneven));
    }
    EXPECT_EQ(InkCount(Cleaned(steady, options)), 0);
  }
}

// A page where the ranged values matter: a row with dashed lines, one with
// lines 9 rows thick, one whose walls are broken every 10 rows over 3, one with a
// double top line, and one with nine of its ten boxes filled.
MonoImage RangedValuesPage() {
  MonoImage page = BlankImage(700, 760);
  DrawBoxRow(page, {.x = 40, .y = 40, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  for (std::int32_t x = 40; x < 283; x += 12) {
    FillRect(page, x + 8, 40, x + 11, 42, false);
    FillRect(page, x + 8, 90, x + 11, 92, false);
  }
  DrawBoxRow(page, {.x = 40,
                    .y = 150,
                    .boxes = 6,
                    .boxWidth = 60,
                    .boxHeight = 60,
                    .thickness = 9,
                    .wallWidth = 4});
  DrawBoxRow(page, {.x = 40, .y = 290, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  for (std::int32_t wall = 0; wall <= 6; ++wall) {
    for (std::int32_t y = 300; y < 340; y += 10)
      FillRect(page, 40 + 40 * wall, y, 42 + 40 * wall, y + 2, false);
  }
  DrawBoxRow(page, {.x = 40, .y = 420, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  FillRect(page, 40, 412, 282, 413);
  DrawBoxRow(page, {.x = 40, .y = 560, .boxes = 10, .boxWidth = 40, .boxHeight = 50});
  for (std::int32_t box = 0; box < 9; ++box) {
    FillRect(page, 48 + 40 * box, 568, 74 + 40 * box, 602);
  }
  return page;
}

TEST(EnhancedOptionRanges, ValuesOutsideTheRangeActAsItsNearestEnd) {
  struct Case {
    const char* option;
    void (*outside)(EnhancedOptions&);
    void (*nearestEnd)(EnhancedOptions&);
    void (*otherEnd)(EnhancedOptions&);  // gives another result on the page
  };
  const Case cases[] = {
      {"densityThreshold 0", [](EnhancedOptions& e) { e.densityThreshold = 0; },
       [](EnhancedOptions& e) { e.densityThreshold = 1; },
       [](EnhancedOptions& e) { e.densityThreshold = 8; }},
      {"densityThreshold 1000", [](EnhancedOptions& e) { e.densityThreshold = 1000; },
       [](EnhancedOptions& e) { e.densityThreshold = 8; },
       [](EnhancedOptions& e) { e.densityThreshold = 1; }},
      {"maxRunHeight -4", [](EnhancedOptions& e) { e.maxRunHeight = -4; },
       [](EnhancedOptions& e) { e.maxRunHeight = 2; },
       [](EnhancedOptions& e) { e.maxRunHeight = 15; }},
      {"maxRunHeight 99", [](EnhancedOptions& e) { e.maxRunHeight = 99; },
       [](EnhancedOptions& e) { e.maxRunHeight = 15; },
       [](EnhancedOptions& e) { e.maxRunHeight = 2; }},
      {"maxWallGap -3", [](EnhancedOptions& e) { e.maxWallGap = -3; },
       [](EnhancedOptions& e) { e.maxWallGap = 0; }, [](EnhancedOptions& e) { e.maxWallGap = 4; }},
      {"maxWallGap 2^31 - 1",
       [](EnhancedOptions& e) { e.maxWallGap = std::numeric_limits<std::int32_t>::max(); },
       [](EnhancedOptions& e) { e.maxWallGap = 255; },
       [](EnhancedOptions& e) { e.maxWallGap = 4; }},
      {"doubleLineGap -5", [](EnhancedOptions& e) { e.doubleLineGap = -5; },
       [](EnhancedOptions& e) { e.doubleLineGap = 0; },
       [](EnhancedOptions& e) { e.doubleLineGap = 12; }},
      {"rowFillRatio 1.5", [](EnhancedOptions& e) { e.rowFillRatio = 1.5; },
       [](EnhancedOptions& e) { e.rowFillRatio = 1.0; },
       [](EnhancedOptions& e) { e.rowFillRatio = 0.4; }},
  };
  const MonoImage page = RangedValuesPage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    RemovalOptions outside = Enhanced(), nearest = Enhanced(), other = Enhanced();
    c.outside(outside.enhanced);
    c.nearestEnd(nearest.enhanced);
    c.otherEnd(other.enhanced);
    const MonoImage atEnd = Cleaned(page, nearest);
    EXPECT_EQ(Cleaned(page, outside), atEnd);
    EXPECT_NE(Cleaned(page, other), atEnd);
  }
}

TEST(EnhancedOptionRanges, ExtremeValuesRunAndOnlyEverTakeInk) {
  // Whatever the values, a run ends with kOk and its result is the page
  // less some of its ink.
  constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  const double nan = std::nan("");
  const double huge = std::numeric_limits<double>::infinity();
  const MonoImage page = RangedValuesPage();
  for (const std::int32_t whole : {kLeast, -1, kMost}) {
    for (const double ratio : {-huge, -1.0, nan, huge}) {
      SCOPED_TRACE(::testing::Message() << "whole numbers " << whole << ", ratios " << ratio);
      RemovalOptions options = Enhanced();
      EnhancedOptions& e = options.enhanced;
      e.densityThreshold = e.maxRunHeight = e.minPairDistance = e.smallRowDistance = whole;
      e.maxWallGap = e.doubleLineGap = whole;
      e.rowFillRatio = e.boxLikeRatio = e.missedWallTolerance = e.brokenWallCover = ratio;
      const MonoImage cleaned = Cleaned(page, options);
      ASSERT_EQ(cleaned.width, page.width);
      ASSERT_EQ(cleaned.height, page.height);
      std::int64_t added = 0;
      for (std::int32_t y = 0; y < page.height; ++y) {
        for (std::int32_t x = 0; x < page.width; ++x) added += cleaned.Ink(x, y) && !page.Ink(x, y);
      }
      EXPECT_EQ(added, 0);
    }
  }
}

}  // namespace
}  // namespace ostrel::testing
