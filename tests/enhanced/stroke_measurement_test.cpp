// SPDX-License-Identifier: Apache-2.0
// The enhanced stroke measurement with its candidate test against the
// column-by-column reference, on random pages of strokes (straight, drifting
// one column aside, broken by white rows), bars and noise, with lines of every
// slope and thickness that reach every border of the image, under every
// combination of the stroke rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "enhanced/enhanced_strokes.h"
#include "support/drawing.h"
#include "support/random_pages.h"
#include "support/scan_lines.h"

namespace ostrel::engine {
namespace {

MonoImage RandomPage(std::mt19937& random, std::int32_t width, std::int32_t height) {
  MonoImage image = testing::BlankImage(width, height);
  auto below = [&random](std::int32_t n) { return testing::Below(random, n); };
  for (int stroke = 0; stroke < 3 * width / 8 + 2; ++stroke) {
    std::int32_t x = below(8 * image.stride);
    const std::int32_t y = below(height);
    const std::int32_t strokeWidth = below(3) + 1;
    const std::int32_t drift = below(3) - 1;  // the column it steps to now and then
    for (std::int32_t r = y; r < std::min(height, y + below(60) + 1); ++r) {
      if (below(10) == 0) {  // a broken stroke: one to six white rows
        r += below(6);
        continue;
      }
      if (below(9) == 0) x += drift;
      for (std::int32_t c = x; c < x + strokeWidth; ++c) testing::SetInkAnywhere(image, c, r);
    }
  }
  testing::DrawRandomBars(random, image, 4, 6);
  testing::DrawRandomSpecks(random, image);
  return image;
}

TEST(MeasureStrokesEnhanced, CandidateTestGivesTheLengthsOfTheColumnWalk) {
  std::mt19937 random(4711);
  auto uniform = testing::UniformFrom(random);
  AllocationGuard guard;
  std::int64_t keptStrokes = 0;
  for (int page = 0; page < 240; ++page) {
    // Narrow, short and wide pages: lines near both edges, windows of one
    // byte, and long stretches of shared start rows.
    const MonoImage image = RandomPage(random, uniform(1, page % 4 == 0 ? 24 : 700),
                                       uniform(1, page % 5 == 0 ? 16 : 140));
    const BitPlane plane = testing::ToPlane(image);
    for (int trial = 0; trial < 12; ++trial) {
      EnhancedOptions options;
      options.sideStep = (trial & 1) != 0;
      options.oneRowGap = (trial & 2) != 0;
      options.maxWallGap = uniform(0, 5);
      options.dottedWalls = (trial & 4) != 0;
      // Two lines measured with one table of stroke rests: the second one
      // meets rows the first one taught it.
      StrokeRests rests;
      ASSERT_TRUE(rests.Reset(8 * plane.stride, guard));
      for (int lineOfTrial = 0; lineOfTrial < 2; ++lineOfTrial) {
        const testing::ScanLine scan = testing::RandomScanLine(
            uniform, plane, image.width, image.height, 720, 40, trial % 3 == 0);
        const LineSegment& line = scan.line;
        testing::WindowLengths lengths(scan.window);
        MeasureStrokesEnhanced(plane, line, scan.window, scan.slope, options, rests, lengths.up,
                               lengths.down);
        MeasureStrokesEnhancedPlain(plane, line, scan.window, scan.slope, options, lengths.upPlain,
                                    lengths.downPlain);
        const auto& [up, down, upPlain, downPlain] = lengths;
        const auto where = [&] {
          return ::testing::Message()
                 << "page " << page << " (" << image.width << " x " << image.height << ") line "
                 << line.leftX << "," << line.leftY << " " << line.rightX << "," << line.rightY
                 << " t " << line.thickness << " trial " << trial << " line " << lineOfTrial;
        };
        ASSERT_EQ(up, upPlain) << where();
        ASSERT_EQ(down, downPlain) << where();
        for (std::size_t j = 0; j < up.size(); ++j) keptStrokes += (up[j] != 0) + (down[j] != 0);
      }
    }
  }
  EXPECT_GT(keptStrokes, 1000) << "the pages must hold strokes long enough to keep";
}

}  // namespace
}  // namespace ostrel::engine
