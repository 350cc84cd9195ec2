// SPDX-License-Identifier: Apache-2.0
#include "boxes/box_ink.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/drawing.h"

namespace ostrel::engine {
namespace {

// The box spans columns 9 to 20 and rows 10 up to 6, which is 12 x 5 = 60 pixels. Only the white
// rectangle's own columns and rows are counted, because everything around it is ink. So an ink
// count of exactly 5 shows that column 21 and rows 5 and 11 lie outside the box.
TEST(BoxInk, CountsTheRegionBetweenTheWallsAndUpFromTheBottomRow) {
  MonoImage image = testing::BlankImage(64, 20);
  // FillRect takes inclusive corners, so this inks the whole 64 x 20 image. The next call then
  // clears a white box inside it.
  testing::FillRect(image, 0, 0, 63, 19);
  testing::FillRect(image, 9, 6, 20, 10, false);  // a white box with 5 ink pixels
  for (std::int32_t x : {9, 12, 17, 20}) image.SetInk(x, 10, true);
  image.SetInk(15, 6, true);
  const BitPlane plane = testing::ToPlane(image);
  // The upper x bound is exclusive: columns 9..20 are 12 columns. The rows count upward from y0,
  // so 5 rows from row 10 reach row 6.
  const BoxInk count = CountBoxInk(plane, 9, 21, 10, 5);  // columns 9..20, rows 10..6
  EXPECT_EQ(count.total, 60);
  EXPECT_EQ(count.ink, 5);
  // Outside the image: counted, never ink.
  const BoxInk outside = CountBoxInk(plane, 60, 70, 2, 5);  // columns 60..69, rows 2..-2
  // Ten columns times five rows gives 50, even though columns 64..69 and rows -1 and -2 lie off
  // the image.
  EXPECT_EQ(outside.total, 50);
  EXPECT_EQ(outside.ink, 4 * 3);  // columns 60..63 of rows 0..2
  // When x0 equals x1 the span has no columns, so nothing is counted.
  EXPECT_EQ(CountBoxInk(plane, 9, 9, 10, 5).total, 0);
  // A row count of zero also gives an empty box.
  EXPECT_EQ(CountBoxInk(plane, 9, 21, 10, 0).total, 0);
}

// CountBoxInkPlain is the reference here, and CountBoxInk must agree with it on every box.
TEST(BoxInk, ByteWiseCountEqualsThePixelCountOnRandomImages) {
  // A fixed seed makes every trial reproducible, so a failing box can be replayed.
  std::mt19937 random(7);
  auto uniform = [&random](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(random);
  };
  for (int trial = 0; trial < 300; ++trial) {
    MonoImage image = testing::BlankImage(uniform(1, 240), uniform(1, 40));
    // Random bytes fill every stored byte, including those past the image width inside the stride.
    for (std::uint8_t& byte : image.bits) byte = static_cast<std::uint8_t>(random());
    const BitPlane plane = testing::ToPlane(image);
    for (int box = 0; box < 20; ++box) {
      // The ranges let boxes start left of the image, end past the stride, sit above or below it,
      // and have negative or zero widths and row counts.
      const std::int32_t x0 = uniform(-12, 8 * image.stride + 4);
      const std::int32_t x1 = x0 + uniform(-2, 180);  // spans of many whole words too
      const std::int32_t y0 = uniform(-5, image.height + 5);
      const std::int32_t rows = uniform(-2, image.height + 10);
      const BoxInk fast = CountBoxInk(plane, x0, x1, y0, rows);
      const BoxInk plain = CountBoxInkPlain(plane, x0, x1, y0, rows);
      // The streamed values name the failing box.
      ASSERT_EQ(fast.total, plain.total) << x0 << " " << x1 << " " << y0 << " " << rows;
      ASSERT_EQ(fast.ink, plain.ink) << x0 << " " << x1 << " " << y0 << " " << rows;
    }
  }
}

// All ink: every byte lane is full over 31 rows, the most the lane sums hold.
TEST(BoxInk, ByteWiseCountOfAllInkFillsTheLanesWithoutOverflow) {
  // Every pixel of the 320 x 70 image is ink.
  MonoImage image = testing::BlankImage(320, 70);
  testing::FillRect(image, 0, 0, 319, 69);
  const BitPlane plane = testing::ToPlane(image);
  // The widths 64, 65, 256 and 257 sit at and just past multiples of 64 columns.
  for (const std::int32_t width : {8, 64, 65, 200, 256, 257}) {
    // Counts 30, 31 and 32 straddle the 31-row limit that the comment above names. Counts 62 and
    // 69 need more than two such blocks. From bottom row 69, 69 rows reach row 1, so the box stays
    // on the image.
    for (const std::int32_t rows : {1, 30, 31, 32, 62, 69}) {
      const BoxInk fast = CountBoxInk(plane, 0, width, 69, rows);
      // The multiplication is done in 64 bits to match the type of total.
      EXPECT_EQ(fast.total, static_cast<std::int64_t>(width) * rows);
      EXPECT_EQ(fast.ink, fast.total) << width << " x " << rows;
    }
  }
}

// Every counting method this processor can run.
std::vector<InkCountMethod> SupportedMethods() {
  std::vector<InkCountMethod> methods;
  for (const InkCountMethod method :
       {InkCountMethod::kByteLanes, InkCountMethod::kPopCountInstruction}) {
    // Only supported methods are kept, so the list may be empty. The per-method loops below then
    // run zero times.
    if (IsInkCountMethodSupported(method)) methods.push_back(method);
  }
  return methods;
}

// IsInkShareAbove must return exactly ink/total > share, as computed from the plain count, both
// through its default form and through each supported method.
TEST(BoxInk, EarlyVerdictEqualsTheQuotientOfTheFullCount) {
  std::mt19937 random(11);
  auto uniform = [&random](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(random);
  };
  std::int64_t above = 0;
  std::int64_t notAbove = 0;
  for (int trial = 0; trial < 300; ++trial) {
    MonoImage image = testing::BlankImage(uniform(1, 480), uniform(1, 60));
    // Pages from almost white to almost black, so that both verdicts come
    // early, late and exactly at the share.
    const std::uint32_t inkPercent = static_cast<std::uint32_t>(uniform(0, 100));
    for (std::uint8_t& byte : image.bits) {
      for (int bit = 0; bit < 8; ++bit) {
        // A percent of 0 leaves the page white and a percent of 100 sets every bit, because
        // random() % 100 is always below 100.
        if (random() % 100 < inkPercent) byte |= static_cast<std::uint8_t>(1u << bit);
      }
    }
    const BitPlane plane = testing::ToPlane(image);
    for (int box = 0; box < 20; ++box) {
      const std::int32_t x0 = uniform(-12, 8 * image.stride + 4);
      const std::int32_t x1 = x0 + uniform(-2, 300);  // one to four words, and wider
      const std::int32_t y0 = uniform(-5, image.height + 5);
      const std::int32_t rows = uniform(-2, image.height + 10);
      // A share of 0.0 means any ink at all is above it. A share of 1.0 can never be exceeded,
      // since ink never exceeds total.
      for (const double share : {0.4, 0.0, 0.25, 0.5, 1.0}) {
        const BoxInk plain = CountBoxInkPlain(plane, x0, x1, y0, rows);
        const bool expected =
            plain.total > 0 &&
            static_cast<double>(plain.ink) / static_cast<double>(plain.total) > share;
        ASSERT_EQ(IsInkShareAbove(plane, x0, x1, y0, rows, share), expected)
            << x0 << " " << x1 << " " << y0 << " " << rows << " share " << share;
        for (const InkCountMethod method : SupportedMethods()) {
          ASSERT_EQ(IsInkShareAbove(method, plane, x0, x1, y0, rows, share), expected)
              << "method " << static_cast<int>(method) << " " << x0 << " " << x1 << " " << y0 << " "
              << rows << " share " << share;
        }
        (expected ? above : notAbove) += 1;
      }
    }
  }
  // There are 300 x 20 x 5 = 30000 checks in all. Requiring over 1000 of each verdict keeps the
  // test from passing on one verdict alone.
  EXPECT_GT(above, 1000);
  EXPECT_GT(notAbove, 1000);
}

// 480 pixels: 192 ink is exactly 0.4 (not above), 193 is above.
TEST(BoxInk, EarlyVerdictAtTheExactShare) {
  for (const std::int32_t ink : {0, 1, 191, 192, 193, 194, 479, 480}) {
    MonoImage image = testing::BlankImage(64, 60);
    // Pixels fill columns 9..20 row by row upward from row 50. For example, 192 ink fills rows
    // 50..35 completely (16 rows x 12).
    for (std::int32_t p = 0; p < ink; ++p) image.SetInk(9 + p % 12, 50 - p / 12, true);
    const BitPlane plane = testing::ToPlane(image);
    for (const InkCountMethod method : SupportedMethods()) {
      // The box covers 12 columns x 40 rows = 480 pixels. 0.4 x 480 is 192, and the comparison is
      // strict.
      EXPECT_EQ(IsInkShareAbove(method, plane, 9, 21, 50, 40, 0.4), ink > 192) << ink;
    }
  }
}

}  // namespace
}  // namespace ostrel::engine
