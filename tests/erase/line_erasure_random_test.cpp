// SPDX-License-Identifier: Apache-2.0
// The fast erase against its plain reference (every access checked, the row
// above thinned pixel by pixel) on random pages: small noisy pages of bars, strokes and
// specks, with lines that start on real top edges and reach every border of
// the image; and wide pages of long, stepped lines crossed by strokes, whose
// plain stretches the fast erase takes eight columns at a time, also with
// maps that no longer match the image.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <vector>

#include "erase/erase.h"
#include "erase/erase_fixture.h"
#include "support/drawing.h"

namespace ostrel::engine {
namespace {

std::int32_t Below(std::mt19937& random, std::int32_t n) {
  return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(n));
}

MonoImage NoisyPage(std::mt19937& random, std::int32_t width, std::int32_t height) {
  MonoImage image = testing::BlankImage(width, height);
  for (int bar = 0; bar < 6; ++bar) {  // line-like bars, some at the borders
    const std::int32_t y = Below(random, height);
    const std::int32_t x = Below(random, width);
    testing::FillRect(image, x, y, x + Below(random, width), y + Below(random, 7), true);
  }
  for (int stroke = 0; stroke < 8; ++stroke) {  // strokes of one to three pixels
    const std::int32_t x = Below(random, width);
    const std::int32_t y = Below(random, height);
    testing::FillRect(image, x, y, x + Below(random, 3), y + Below(random, height), true);
  }
  for (int speck = 0; speck < width * height / 40; ++speck) {
    image.SetInk(Below(random, width), Below(random, height), true);
  }
  return image;
}

// Long lines of thickness 1 to 6 that step one row up or down every few
// bytes, crossed by strokes of one to eight pixels, some of them slanted,
// and a few specks next to the lines.
MonoImage LinedPage(std::mt19937& random, std::int32_t width, std::int32_t height) {
  MonoImage image = testing::BlankImage(width, height);
  for (int line = 0; line < 3; ++line) {
    std::int32_t y = Below(random, height);
    const std::int32_t thickness = 1 + Below(random, 6);
    const std::int32_t stepEvery = 8 + Below(random, 120);
    const std::int32_t x0 = Below(random, width / 4);
    const std::int32_t x1 = width - 1 - Below(random, width / 4);
    for (std::int32_t x = x0; x <= x1; ++x) {
      if ((x - x0) % stepEvery == stepEvery - 1) y += Below(random, 3) - 1;
      testing::FillRect(image, x, y, x, y + thickness - 1, true);
    }
  }
  for (int stroke = 0; stroke < width / 24; ++stroke) {
    std::int32_t x = Below(random, width);
    const std::int32_t pen = Below(random, 8);
    const std::int32_t slant = Below(random, 3) - 1;
    const std::int32_t y0 = Below(random, height);
    const std::int32_t y1 = y0 + Below(random, height / 2);
    for (std::int32_t y = y0; y <= y1 && y < height; ++y) {
      testing::FillRect(image, x, y, x + pen, y, true);
      if (y % 3 == 0) x += slant;
    }
  }
  for (int speck = 0; speck < width * height / 400; ++speck) {
    image.SetInk(Below(random, width), Below(random, height), true);
  }
  return image;
}

struct RandomPages {
  const char* name;
  MonoImage (*draw)(std::mt19937&, std::int32_t, std::int32_t);
  std::int32_t minWidth, widthRange, minHeight, heightRange;
  int rounds;
  // Pixels flipped after the maps are derived, one per this many pixels (0:
  // none): the maps no longer match the image, as when earlier erasures of
  // the same run have changed it, so line bytes are no longer full.
  std::int32_t pixelsPerFlip;
};

void PrintTo(const RandomPages& pages, std::ostream* out) {
  *out << pages.name;
}

class FastEraseOnRandomPages : public ::testing::TestWithParam<RandomPages> {};

TEST_P(FastEraseOnRandomPages, GivesTheBitsOfThePlainReference) {
  const RandomPages& pages = GetParam();
  std::mt19937 random(4711);
  std::int64_t erasedLines = 0;
  for (int round = 0; round < pages.rounds; ++round) {
    const std::int32_t width = pages.minWidth + Below(random, pages.widthRange);
    const std::int32_t height = pages.minHeight + Below(random, pages.heightRange);
    const MonoImage page = pages.draw(random, width, height);

    EngineState state;
    BitPlane original = testing::ToPlane(page);
    testing::DeriveEvidenceMaps(state, original);
    for (std::int32_t flip = 0;
         pages.pixelsPerFlip > 0 && flip < width * height / pages.pixelsPerFlip; ++flip) {
      const std::int32_t x = Below(random, width);
      const std::int32_t y = Below(random, height);
      if (TestBit(original, x, y)) {
        ClearBit(original, x, y);
      } else {
        SetBit(original, x, y);
      }
    }

    // Start positions: the top edges of the map, and a few arbitrary ones.
    std::vector<std::pair<std::int32_t, std::int32_t>> starts;
    for (std::int32_t r = 0; r < height; ++r) {
      for (std::int32_t c = 0; c < page.stride; ++c) {
        if (TestBit(state.topEdgeMap, c, r)) starts.emplace_back(c, r);
      }
    }
    starts.emplace_back(Below(random, page.stride), 0);
    starts.emplace_back(page.stride - 1, height - 1);

    for (const auto& [column, row] : starts) {
      LineSegment line = testing::TracedLine(
          column, column + Below(random, page.stride - column + 1), row, 1 + Below(random, 6));
      BitPlane fast = original;
      BitPlane plain = original;
      EraseLineKeepingStrokes(testing::MapsOf(state), fast, &line);
      EraseLineKeepingStrokesPlain(testing::MapsOf(state), plain, &line);
      ASSERT_EQ(fast.pixels, plain.pixels)
          << "round " << round << ", line from column " << column << " row " << row << " to x "
          << line.rightX << ", thickness " << line.thickness;
      erasedLines += fast.pixels != original.pixels ? 1 : 0;
    }
  }
  EXPECT_GT(erasedLines, 500);  // the comparison saw real erasures
}

INSTANTIATE_TEST_SUITE_P(
    Pages, FastEraseOnRandomPages,
    ::testing::Values(RandomPages{"Noisy", NoisyPage, 8, 120, 4, 40, 300, 0},
                      RandomPages{"Lined", LinedPage, 200, 400, 12, 60, 150, 0},
                      RandomPages{"LinedUnderStaleMaps", LinedPage, 200, 400, 12, 60, 150, 12}),
    [](const auto& pagesInfo) { return std::string(pagesInfo.param.name); });

}  // namespace
}  // namespace ostrel::engine
