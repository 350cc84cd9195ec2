// SPDX-License-Identifier: Apache-2.0
// The byte-wise stroke measurement of the tick scan against its column-by-
// column reference, on random pages of strokes, bars and noise, with lines of
// every slope and thickness that reach every border of the image. Wide pages
// with level and gently sloped lines give the word-wide candidate test long
// stretches of shared start rows; tall strokes give the walks long passes.
#include "boxes/stroke_lengths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "support/drawing.h"
#include "support/random_pages.h"
#include "support/scan_lines.h"

namespace ostrel::engine {
namespace {

MonoImage RandomPage(std::mt19937& random, std::int32_t width, std::int32_t height) {
  MonoImage image = testing::BlankImage(width, height);
  auto below = [&random](std::int32_t n) { return testing::Below(random, n); };
  for (int stroke = 0; stroke < 3 * width / 8 + 2; ++stroke) {  // strokes of one to three pixels
    const std::int32_t x = below(8 * image.stride);
    const std::int32_t y = below(height);
    for (std::int32_t r = y; r < std::min(height, y + below(60) + 1); ++r) {
      for (std::int32_t c = x; c < std::min(8 * image.stride, x + below(3) + 1); ++c) {
        testing::SetInkAnywhere(image, c, r);
      }
    }
  }
  testing::DrawRandomBars(random, image, 4, 6);
  testing::DrawRandomSpecks(random, image);
  return image;
}

TEST(MeasureStrokes, ByteWiseGivesTheLengthsOfTheColumnWalk) {
  std::mt19937 random(2026);
  auto uniform = testing::UniformFrom(random);
  std::int64_t keptStrokes = 0;
  for (int page = 0; page < 200; ++page) {
    const MonoImage image = RandomPage(random, uniform(1, 640), uniform(1, 120));
    const BitPlane plane = testing::ToPlane(image);
    for (int trial = 0; trial < 12; ++trial) {
      const testing::ScanLine scan = testing::RandomScanLine(uniform, plane, image.width,
                                                             image.height, 660, 12, trial % 3 == 0);
      const LineSegment& line = scan.line;
      testing::WindowLengths lengths(scan.window);
      MeasureStrokes(plane, line, scan.window, scan.slope, lengths.up, lengths.down);
      MeasureStrokesPlain(plane, line, scan.window, scan.slope, lengths.upPlain, lengths.downPlain);
      const auto& [up, down, upPlain, downPlain] = lengths;
      ASSERT_EQ(up, upPlain) << "page " << page << " line " << line.leftX << "," << line.leftY
                             << " " << line.rightX << "," << line.rightY << " t " << line.thickness;
      ASSERT_EQ(down, downPlain) << "page " << page << " line " << line.leftX << "," << line.leftY
                                 << " " << line.rightX << "," << line.rightY << " t "
                                 << line.thickness;
      for (std::size_t j = 0; j < up.size(); ++j) keptStrokes += (up[j] != 0) + (down[j] != 0);
    }
  }
  EXPECT_GT(keptStrokes, 1000) << "the pages must hold strokes long enough to keep";
}

}  // namespace
}  // namespace ostrel::engine
