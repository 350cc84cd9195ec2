// SPDX-License-Identifier: Apache-2.0
// Pixel queries of the image type.
#include "imagekit/imagekit.h"

namespace imagekit {

// There is no bounds check, so x and y must lie inside the image. 1-bit pixels are read most
// significant bit first: x = 10 is bit 5 of byte 1. At 2 bits, x = 5 is bits 4 and 5 of byte 1.
// Depths other than 1, 2 and 8 give 0.
std::uint8_t Image::IndexAt(std::int32_t x, std::int32_t y) const {
  const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * stride;
  if (bitsPerPixel == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  if (bitsPerPixel == 2) return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
  if (bitsPerPixel == 8) return row[x];
  return 0;
}

Rgb Image::ColorAt(std::int32_t x, std::int32_t y) const {
  // 24-bit pixels are stored blue, green, red. For indexed depths, an index beyond the palette
  // gives a default Rgb.
  if (bitsPerPixel == 24) {
    const std::uint8_t* p = pixels.data() + static_cast<std::size_t>(y) * stride + 3 * x;
    return Rgb{p[2], p[1], p[0]};
  }
  const std::uint8_t index = IndexAt(x, y);
  return index < palette.size() ? palette[index] : Rgb{};
}

}  // namespace imagekit
