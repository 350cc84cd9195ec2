// SPDX-License-Identifier: Apache-2.0
// Reduction to 1 bit: index 0 black, index 1 white, black when
// red + green + blue is at most 382.
#include "fixtures.h"
#include "gtest/gtest.h"

namespace imagekit {
namespace {

// Each case pairs a colour with whether reduction must make it black; the first four sit one step
// either side of the 382 threshold.
struct SumCase {
  Rgb colour;
  bool black;
};

// Every entry but the two near-misses at 383 sums to at most 382. Pure red, 255, is black even
// though one channel is full.
const SumCase kSums[] = {
    {{127, 127, 128}, true},   // 382
    {{128, 127, 128}, false},  // 383
    {{255, 127, 0}, true},     // 382
    {{0, 128, 255}, false},    // 383
    {{0, 0, 0}, true},        {{255, 255, 255}, false}, {{255, 0, 0}, true},
};

// Builds a 24-bit image two rows high with one column per colour, so each colour is checked on
// both rows. Bytes are stored blue, green, red, and the buffer starts zeroed so row padding is
// zero.
Image Colour(const std::vector<Rgb>& colours) {
  Image image;
  image.width = static_cast<std::int32_t>(colours.size());
  image.height = 2;
  image.bitsPerPixel = 24;
  image.stride = Image::StrideFor(image.width, 24);
  image.pixels.assign(static_cast<std::size_t>(image.stride) * 2, 0);
  for (std::size_t x = 0; x < colours.size(); ++x) {
    for (std::size_t y = 0; y < 2; ++y) {
      std::uint8_t* p = image.pixels.data() + y * image.stride + 3 * x;
      p[0] = colours[x].blue;
      p[1] = colours[x].green;
      p[2] = colours[x].red;
    }
  }
  return image;
}

// Seven 1-bit pixels fit in one byte, yet the expected stride is 4, so reduced rows are padded to
// four bytes.
TEST(ReduceTo1Bit, ColourPixelsByTheirSum) {
  std::vector<Rgb> colours;
  for (const SumCase& c : kSums) colours.push_back(c.colour);
  const Image mono = ReduceTo1Bit(Colour(colours));
  ASSERT_EQ(mono.bitsPerPixel, 1);
  ASSERT_EQ(mono.palette, (std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}));
  EXPECT_EQ(mono.stride, 4);
  for (std::size_t x = 0; x < colours.size(); ++x) {
    for (int y = 0; y < 2; ++y) {
      EXPECT_EQ(mono.IndexAt(static_cast<std::int32_t>(x), y), kSums[x].black ? 0 : 1)
          << "pixel " << x;
    }
  }
}

// An 8-bit palette image three pixels wide and one high. Index 7 sums to 382 and must become 0;
// index 9 sums to 383 and index 0 is white from the fill, so both become 1.
TEST(ReduceTo1Bit, PalettePixelsByTheirColour) {
  Image grey = testing::PatternImage(8, 3, 1);
  grey.palette.assign(256, Rgb{255, 255, 255});
  grey.palette[7] = {127, 127, 128};  // 382
  grey.palette[9] = {128, 127, 128};  // 383
  grey.pixels[0] = 7;
  grey.pixels[1] = 9;
  grey.pixels[2] = 0;
  const Image mono = ReduceTo1Bit(grey);
  EXPECT_EQ(mono.IndexAt(0, 0), 0);
  EXPECT_EQ(mono.IndexAt(1, 0), 1);
  EXPECT_EQ(mono.IndexAt(2, 0), 1);
}

// 45 pixels at 1 bit take 6 bytes, padded to the expected stride of 8. Every pixel is checked
// against the same sum rule, read back through ColorAt from the source.
TEST(ReduceTo1Bit, KeepsSizeResolutionAndLeavesOneBitAlone) {
  const Image colour = testing::PatternImage(24, 45, 7);
  const Image mono = ReduceTo1Bit(colour);
  EXPECT_EQ(mono.width, 45);
  EXPECT_EQ(mono.height, 7);
  EXPECT_EQ(mono.stride, 8);
  EXPECT_EQ(mono.dpiX, 300);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 45; ++x) {
      const Rgb c = colour.ColorAt(x, y);
      EXPECT_EQ(mono.IndexAt(x, y), c.red + c.green + c.blue <= 382 ? 0 : 1);
    }
  }
  // An image already at 1 bit must come back equal to its input.
  const Image already = testing::PatternImage(1, 20, 5);
  EXPECT_EQ(ReduceTo1Bit(already), already);
}

}  // namespace
}  // namespace imagekit
