// SPDX-License-Identifier: Apache-2.0
// The enhanced wall strips that keep crossing strokes, a word per strip row,
// against the pixel-by-pixel reference: random pages of noise (runs of every
// width), bars and upright bars (rows that repeat), rows with walls of every
// width (up to ones wider than a word) at the left and right edges of narrow
// and wide pages, with and without a double top line.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "enhanced/enhanced.h"
#include "support/drawing.h"
#include "support/random_pages.h"

namespace ostrel::engine {
namespace {

// With `walled`, sparse noise and upright bars, whose rows repeat as a
// wall's do.
MonoImage RandomPage(std::mt19937& random, std::int32_t width, std::int32_t height, bool walled) {
  MonoImage image = testing::BlankImage(width, height);
  auto below = [&random](std::int32_t n) { return testing::Below(random, n); };
  const int density = walled ? 60 : 2 + below(6);  // one pixel in `density` is ink
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t x = 0; x < width; ++x) {
      if (below(density) == 0) image.SetInk(x, r, true);
    }
  }
  testing::DrawRandomBars(random, image, 6, 3);  // long runs that cross the strips
  for (std::int32_t x = below(12); walled && x < width; x += 4 + below(40)) {
    const std::int32_t y = below(height);
    testing::FillRect(image, x, y, x + below(5), y + below(height), true);
  }
  return image;
}

TEST(EraseWallsEnhanced, WordWiseClearsTheRunsOfThePixelWalk) {
  std::mt19937 random(99);
  auto uniform = testing::UniformFrom(random);
  std::int64_t clearedPixels = 0;
  for (int page = 0; page < 300; ++page) {
    const MonoImage image =
        RandomPage(random, uniform(1, page % 3 == 0 ? 40 : 300), uniform(1, 90), page % 4 == 1);
    const BitPlane original = testing::ToPlane(image);
    LineSegment top;
    top.leftY = uniform(0, image.height - 1);
    BoxRow row;
    row.topLine = &top;
    row.height = uniform(0, 60);
    row.angle = uniform(-30, 30) / 10.0;
    row.scanX = uniform(0, image.width);
    row.scanY = top.leftY + uniform(-3, 3);
    for (std::int32_t x = uniform(-4, 10); x < image.width + 4; x += uniform(4, 90)) {
      TickRun wall;
      wall.firstX = x;
      wall.lastX = x + (uniform(0, 5) == 0 ? uniform(0, 70) : uniform(0, 4));
      row.downTicks.push_back(wall);
      x = wall.lastX;
    }
    EnhancedOptions options;
    options.stripsKeepStrokes = page % 7 != 0;
    const std::int32_t firstRow = page % 2 == 0 ? -1 : uniform(0, top.leftY);
    BitPlane fast = original;
    BitPlane plain = original;
    EraseWallsEnhanced(fast, row, options, firstRow);
    EraseWallsEnhancedPlain(plain, row, options, firstRow);
    ASSERT_EQ(fast.pixels, plain.pixels)
        << "page " << page << " (" << image.width << " x " << image.height << ") top row "
        << top.leftY << " first row " << firstRow;
    for (std::size_t k = 0; k < original.pixels.size(); ++k) {
      clearedPixels += std::popcount(static_cast<unsigned>(original.pixels[k] & ~plain.pixels[k]));
    }
  }
  EXPECT_GT(clearedPixels, 10000) << "the strips must clear ink";
}

}  // namespace
}  // namespace ostrel::engine
