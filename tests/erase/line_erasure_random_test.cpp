// The erase with direct access inside the image against its fully checked
// reference, on random pages of bars, strokes and noise, with lines that start
// on real top edges and reach every border of the image.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "erase/erase.h"
#include "erase/erase_fixture.h"
#include "support/drawing.h"

namespace ostrel::engine {
namespace {

MonoImage RandomPage(std::mt19937& random, std::int32_t width, std::int32_t height) {
  MonoImage image = testing::BlankImage(width, height);
  auto below = [&random](std::int32_t n) { return static_cast<std::int32_t>(random() % n); };
  for (int bar = 0; bar < 6; ++bar) {  // line-like bars, some at the borders
    const std::int32_t y = below(height);
    const std::int32_t x = below(width);
    testing::FillRect(image, x, y, x + below(width), y + below(7), true);
  }
  for (int stroke = 0; stroke < 8; ++stroke) {  // strokes of one to three pixels
    const std::int32_t x = below(width);
    const std::int32_t y = below(height);
    testing::FillRect(image, x, y, x + below(3), y + below(height), true);
  }
  for (int speck = 0; speck < width * height / 40; ++speck) {
    image.SetInk(below(width), below(height), true);
  }
  return image;
}

TEST(EraseLineKeepingStrokes, DirectAccessGivesTheBitsOfTheCheckedReference) {
  std::mt19937 random(4711);
  std::int64_t erasedLines = 0;
  for (int round = 0; round < 300; ++round) {
    const auto width = static_cast<std::int32_t>(8 + random() % 120);
    const auto height = static_cast<std::int32_t>(4 + random() % 40);
    const MonoImage page = RandomPage(random, width, height);

    EngineState state;
    const BitPlane original = testing::ToPlane(page);
    testing::DeriveEvidenceMaps(state, original);

    // Start positions: the top edges of the map, and a few arbitrary ones.
    std::vector<std::pair<std::int32_t, std::int32_t>> starts;
    for (std::int32_t r = 0; r < height; ++r) {
      for (std::int32_t c = 0; c < page.stride; ++c) {
        if (TestBit(state.topEdgeMap, c, r)) starts.emplace_back(c, r);
      }
    }
    starts.emplace_back(static_cast<std::int32_t>(random() % page.stride), 0);
    starts.emplace_back(page.stride - 1, height - 1);

    for (const auto& [column, row] : starts) {
      LineSegment line = testing::TracedLine(
          column, column + static_cast<std::int32_t>(random() % (page.stride - column + 1)), row,
          static_cast<std::int32_t>(1 + random() % 6));
      BitPlane fast = original;
      BitPlane plain = original;
      EraseLineKeepingStrokes(state, fast, &line);
      EraseLineKeepingStrokesPlain(state, plain, &line);
      ASSERT_EQ(fast.pixels, plain.pixels)
          << "round " << round << ", line from column " << column << " row " << row << " to x "
          << line.rightX << ", thickness " << line.thickness;
      erasedLines += fast.pixels != original.pixels ? 1 : 0;
    }
  }
  EXPECT_GT(erasedLines, 500);  // the comparison saw real erasures
}

}  // namespace
}  // namespace ostrel::engine
