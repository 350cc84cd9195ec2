// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "erase/erase.h"
#include "erase/erase_fixture.h"
#include "support/drawing.h"

namespace ostrel::engine {
namespace {

// A pixel rectangle whose bounds are all inclusive, so a strip over columns 97 to 105 has nine
// columns.
struct Rect {
  std::int32_t x0, y0, x1, y1;  // inclusive
};

// One row of a box with its walls, and the exact rectangles that erasing those walls must clear
// from an image that is all ink.
struct WallCase {
  const char* name;
  std::int32_t width, height;  // image
  std::int32_t topRow;         // the top line's leftY
  std::int32_t rowHeight;
  // Passed through to the row unchanged; cases built with LineAngle take it from a line's rise
  // over its run.
  double angle;
  // Each entry is a wall's first and last column. In the cases below a strip spans from three
  // columns left of the first to two right of the last: {100, 103} clears 97 to 105, and {1, 2} is
  // clipped to 0 to 4.
  std::vector<TickRun> walls;
  // Empty when no pixel may change, as with no walls or a negative row height.
  std::vector<Rect> cleared;  // what the strips clear of an all-ink image
};

// A row's angle as box detection derives it from a line's ends.
double LineAngle(std::int32_t dy, std::int32_t dx) {
  // Computes atan(dy / dx) in radians and multiplies by 180 and by 1/pi to get degrees.
  return std::atan(static_cast<double>(dy) / static_cast<double>(dx)) * 180 * 0.31830988619288864;
}

class WallStrips : public ::testing::TestWithParam<WallCase> {};

// On an all-ink image, every pixel EraseWalls clears shows, so comparing with the expected image
// catches a strip that is too wide, too tall, shifted, or missing.
TEST_P(WallStrips, ClearExactlyTheirRectangles) {
  const WallCase& param = GetParam();
  MonoImage image = testing::BlankImage(param.width, param.height);
  testing::FillRect(image, 0, 0, param.width - 1, param.height - 1);
  MonoImage expected = image;
  for (const Rect& rect : param.cleared) {
    testing::FillRect(expected, rect.x0, rect.y0, rect.x1, rect.y1, false);
  }

  // Only leftY is set, because the strips in these cases take their vertical place from the top
  // line's leftY and nothing else of the line.
  LineSegment top;
  top.leftY = param.topRow;
  BoxRow row;
  row.topLine = &top;
  row.height = param.rowHeight;
  row.angle = param.angle;
  row.downTicks = param.walls;

  BitPlane work = testing::ToPlane(image);
  EraseWalls(work, row);
  EXPECT_TRUE(testing::SameImage(testing::FromPlane(work), expected));
}

// In the worked example the first strip covers rows 35 to 79 for a top row of 40 and a row height
// of 30. The second strip, 200 columns further right, moves down by the truncated tan(0.5 degrees)
// * 200 = 1.745, which is one row.
INSTANTIATE_TEST_SUITE_P(
    Rows, WallStrips,
    ::testing::Values(
        // tan(0.5 degrees) * 200 = 1.745: the second strip starts one row lower.
        WallCase{"WorkedExample",
                 1700,
                 1000,
                 40,
                 30,
                 0.5,
                 {{100, 103}, {300, 302}},
                 {{97, 35, 105, 79}, {297, 36, 304, 80}}},
        WallCase{"NegativeAngleRaisesLaterStrips",
                 1700,
                 1000,
                 40,
                 30,
                 -1.0,
                 {{100, 103}, {300, 302}},
                 {{97, 35, 105, 79}, {297, 32, 304, 76}}},
        WallCase{"HorizontalNearTheTopStartsAtRowZero",
                 200,
                 100,
                 3,
                 20,
                 0.0,
                 {{20, 22}, {60, 62}},
                 {{17, 0, 24, 34}, {57, 0, 64, 34}}},
        // tan(2.4 degrees) * 200 = 8.38: the second strip runs off the bottom.
        WallCase{"StripsCutAtTheBottom",
                 400,
                 100,
                 60,
                 30,
                 2.4,
                 {{100, 101}, {300, 301}},
                 {{97, 55, 103, 93}, {297, 63, 303, 99}}},
        WallCase{"RisingStripNearTheTopStartsAtRowZero",
                 400,
                 100,
                 3,
                 20,
                 -2.4,
                 {{100, 101}, {300, 301}},
                 {{97, 0, 103, 34}, {297, 0, 303, 34}}},
        WallCase{"StripsClippedAtTheLeftAndRightColumns",
                 100,
                 100,
                 40,
                 30,
                 0.0,
                 {{1, 2}, {50, 50}, {98, 98}},
                 {{0, 35, 4, 79}, {47, 35, 52, 79}, {95, 35, 99, 79}}},
        // Products that land on an integer only when the tangent is taken
        // first and then multiplied by the distance; any other order of the
        // same factors truncates one row less.
        WallCase{"OffsetOfMinusOneWithTheTangentFirst",
                 300,
                 300,
                 150,
                 30,
                 LineAngle(-25, 100),
                 {{100, 101}, {104, 105}},
                 {{97, 145, 103, 189}, {101, 144, 107, 188}}},
        WallCase{"OffsetOfMinusTwentyOneWithTheTangentFirst",
                 300,
                 300,
                 150,
                 30,
                 LineAngle(-21, 100),
                 {{100, 101}, {200, 201}},
                 {{97, 145, 103, 189}, {197, 124, 203, 168}}},
        WallCase{"OffsetOfMinusNineteenWithTheTangentFirst",
                 300,
                 300,
                 150,
                 30,
                 LineAngle(-19, 100),
                 {{100, 101}, {200, 201}},
                 {{97, 145, 103, 189}, {197, 126, 203, 170}}},
        WallCase{"NoWalls", 100, 100, 40, 30, 0.0, {}, {}},
        WallCase{"NoStripForANegativeHeight", 100, 100, 40, -15, 0.0, {{50, 52}}, {}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The byte-wise strip clearing against the pixel-by-pixel reference, on random
// images and strips that reach past every edge of the image.
TEST(ClearStrip, GivesTheSameBitsAsThePlainStrip) {
  // A fixed seed, so a failing round can be reproduced exactly.
  std::mt19937 random(20261217);
  for (int round = 0; round < 400; ++round) {
    const auto width = static_cast<std::int32_t>(1 + random() % 100);
    const auto height = static_cast<std::int32_t>(1 + random() % 40);
    MonoImage image = testing::BlankImage(width, height);
    // The padding bits past the width get random values too. Comparing whole pixel vectors then
    // checks that both versions leave those bits the same.
    for (std::uint8_t& byte : image.bits) byte = static_cast<std::uint8_t>(random());
    const auto x0 = static_cast<std::int32_t>(random() % (width + 1));
    // x1 can reach past the width into the padding bits of the last byte.
    const auto x1 = static_cast<std::int32_t>(random() % (8 * image.stride + 1));
    // Strips may start up to ten rows above the image or several rows below it.
    const auto firstRow = static_cast<std::int32_t>(random() % (height + 20)) - 10;
    // From -5 up, so empty and negative row counts are compared as well.
    const auto rowCount = static_cast<std::int32_t>(random() % (height + 20)) - 5;

    BitPlane fast = testing::ToPlane(image);
    BitPlane plain = testing::ToPlane(image);
    ClearStrip(fast, x0, x1, firstRow, rowCount);
    ClearStripPlain(plain, x0, x1, firstRow, rowCount);
    ASSERT_EQ(fast.pixels, plain.pixels) << "columns " << x0 << " to " << x1 << ", rows from "
                                         << firstRow << ", " << rowCount << " rows";
  }
}

}  // namespace
}  // namespace ostrel::engine
