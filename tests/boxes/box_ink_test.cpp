#include "boxes/box_ink.h"

#include <gtest/gtest.h>

#include <random>

#include "support/drawing.h"

namespace ostrel::engine {
namespace {

TEST(BoxInk, CountsTheRegionBetweenTheWallsAndUpFromTheBottomRow) {
  MonoImage image = testing::BlankImage(64, 20);
  testing::FillRect(image, 0, 0, 63, 19);
  testing::FillRect(image, 9, 6, 20, 10, false);  // a white box with 5 ink pixels
  for (std::int32_t x : {9, 12, 17, 20}) image.SetInk(x, 10, true);
  image.SetInk(15, 6, true);
  const BitPlane plane = testing::ToPlane(image);
  const BoxInk count = CountBoxInk(plane, 9, 21, 10, 5);  // columns 9..20, rows 10..6
  EXPECT_EQ(count.total, 60);
  EXPECT_EQ(count.ink, 5);
  // Outside the image: counted, never ink.
  const BoxInk outside = CountBoxInk(plane, 60, 70, 2, 5);  // columns 60..69, rows 2..-2
  EXPECT_EQ(outside.total, 50);
  EXPECT_EQ(outside.ink, 4 * 3);  // columns 60..63 of rows 0..2
  EXPECT_EQ(CountBoxInk(plane, 9, 9, 10, 5).total, 0);
  EXPECT_EQ(CountBoxInk(plane, 9, 21, 10, 0).total, 0);
}

TEST(BoxInk, ByteWiseCountEqualsThePixelCountOnRandomImages) {
  std::mt19937 random(7);
  auto uniform = [&random](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(random);
  };
  for (int trial = 0; trial < 300; ++trial) {
    MonoImage image = testing::BlankImage(uniform(1, 240), uniform(1, 40));
    for (std::uint8_t& byte : image.bits) byte = static_cast<std::uint8_t>(random());
    const BitPlane plane = testing::ToPlane(image);
    for (int box = 0; box < 20; ++box) {
      const std::int32_t x0 = uniform(-12, 8 * image.stride + 4);
      const std::int32_t x1 = x0 + uniform(-2, 180);  // spans of many whole words too
      const std::int32_t y0 = uniform(-5, image.height + 5);
      const std::int32_t rows = uniform(-2, image.height + 10);
      const BoxInk fast = CountBoxInk(plane, x0, x1, y0, rows);
      const BoxInk plain = CountBoxInkByPixel(plane, x0, x1, y0, rows);
      ASSERT_EQ(fast.total, plain.total) << x0 << " " << x1 << " " << y0 << " " << rows;
      ASSERT_EQ(fast.ink, plain.ink) << x0 << " " << x1 << " " << y0 << " " << rows;
    }
  }
}

}  // namespace
}  // namespace ostrel::engine
