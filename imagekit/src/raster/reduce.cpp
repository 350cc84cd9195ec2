// SPDX-License-Identifier: Apache-2.0
// Reduction to 1 bit by the nearer of black and white.
#include <array>

#include "imagekit/imagekit.h"

namespace imagekit {
namespace {

// Black is nearer (squared RGB distance, ties to black) exactly when
// red + green + blue is at most 382.
constexpr int kDarkestWhiteSum = 383;

bool NearerToBlack(Rgb c) {
  return c.red + c.green + c.blue < kDarkestWhiteSum;
}

}  // namespace

Image ReduceTo1Bit(const Image& image) {
  if (image.bitsPerPixel == 1 || !image.valid()) return image;
  Image mono;
  mono.width = image.width;
  mono.height = image.height;
  mono.bitsPerPixel = 1;
  mono.stride = Image::StrideFor(image.width, 1);
  mono.palette = {Rgb{0, 0, 0}, Rgb{255, 255, 255}};
  mono.dpiX = image.dpiX;
  mono.dpiY = image.dpiY;
  mono.info = image.info;
  mono.pixels.assign(static_cast<std::size_t>(mono.stride) * image.height, 0);

  // An index beyond the palette reads as black, as ColorAt gives it.
  std::array<bool, 256> paletteIsBlack;
  paletteIsBlack.fill(true);
  for (std::size_t i = 0; i < image.palette.size() && i < paletteIsBlack.size(); ++i) {
    paletteIsBlack[i] = NearerToBlack(image.palette[i]);
  }
  for (std::int32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
    std::uint8_t* out = mono.pixels.data() + static_cast<std::size_t>(y) * mono.stride;
    for (std::int32_t x = 0; x < image.width; ++x) {
      bool black;
      if (image.bitsPerPixel == 8) {
        black = paletteIsBlack[in[x]];
      } else {
        const std::uint8_t* p = in + 3 * x;
        black = NearerToBlack(Rgb{p[2], p[1], p[0]});
      }
      // Index 1 (white) is a set bit.
      if (!black) out[x >> 3] = static_cast<std::uint8_t>(out[x >> 3] | (0x80 >> (x & 7)));
    }
  }
  return mono;
}

}  // namespace imagekit
