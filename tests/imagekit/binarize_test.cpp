// SPDX-License-Identifier: Apache-2.0
// Threshold binarisation for scans: Otsu on a two-level page, Sauvola on a
// page whose lighting falls off, where the nearer-colour rule fails.
#include "fixtures.h"
#include "gtest/gtest.h"

namespace imagekit {
namespace {

Image Grey(int width, int height) {
  Image image = testing::PatternImage(8, width, height);
  std::fill(image.pixels.begin(), image.pixels.end(), 0);
  return image;
}

void Set(Image& image, int x, int y, int value) {
  image.pixels[static_cast<std::size_t>(y) * image.stride + x] = static_cast<std::uint8_t>(value);
}

// Vertical strokes 3 pixels wide every 20 pixels.
bool IsStroke(int x) {
  return x % 20 >= 8 && x % 20 < 11;
}

TEST(Binarize, OtsuSplitsTwoLevels) {
  Image page = Grey(120, 40);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) Set(page, x, y, IsStroke(x) ? 140 + x % 7 : 215 - y % 5);
  }
  const LoadResult result = Binarize(page, Binarization::kOtsu);
  ASSERT_TRUE(result.ok()) << result.error;
  const Image& mono = result.image;
  ASSERT_EQ(mono.bitsPerPixel, 1);
  EXPECT_EQ(mono.palette, (std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}));
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x)
      EXPECT_EQ(mono.IndexAt(x, y), IsStroke(x) ? 0 : 1) << x << "," << y;
  }
  // The nearer-colour rule calls both levels white.
  EXPECT_EQ(ReduceTo1Bit(page).IndexAt(9, 0), 1);
}

TEST(Binarize, SauvolaFollowsFallingLight) {
  Image page = Grey(200, 60);
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      const int background = 90 + (160 * x) / 199;  // 90 at the left, 250 at the right
      Set(page, x, y, IsStroke(x) ? background * 4 / 10 : background);
    }
  }
  const LoadResult result = Binarize(page, Binarization::kSauvola);
  ASSERT_TRUE(result.ok()) << result.error;
  int wrong = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) wrong += result.image.IndexAt(x, y) != (IsStroke(x) ? 0 : 1);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(ReduceTo1Bit(page).IndexAt(0, 0), 0);  // dark background turns black there
}

TEST(Binarize, NearestAndOneBitInputs) {
  const Image colour = testing::PatternImage(24, 30, 10);
  EXPECT_EQ(Binarize(colour, Binarization::kNearest).image, ReduceTo1Bit(colour));
  const Image mono = testing::PatternImage(1, 30, 10);
  for (auto method : {Binarization::kNearest, Binarization::kOtsu, Binarization::kSauvola}) {
    EXPECT_EQ(Binarize(mono, method).image, mono);
  }
  EXPECT_FALSE(Binarize(Image{}, Binarization::kOtsu).ok());
}

}  // namespace
}  // namespace imagekit
