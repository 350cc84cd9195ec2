/* SPDX-License-Identifier: Apache-2.0 */
// Checks on the images of the image layer shared by the fuzz targets that
// load files: consistency of a loaded image, and equality of colours.
#pragma once

#include <cstdint>

#include "fuzz_checks.h"
#include "imagekit/imagekit.h"

namespace ostrel::fuzz {

// Size, depth, stride, buffer and palette agree, and the size is in the limit.
inline void CheckConsistent(const imagekit::Image& image) {
  Require(image.width > 0 && image.height > 0, "loaded size");
  Require(std::int64_t{image.width} * image.height <= imagekit::kMaxPixels, "size limit");
  Require(image.bitsPerPixel == 1 || image.bitsPerPixel == 8 || image.bitsPerPixel == 24, "depth");
  Require(image.stride == imagekit::Image::StrideFor(image.width, image.bitsPerPixel), "stride");
  Require(image.pixels.size() == static_cast<std::size_t>(image.stride) * image.height, "buffer");
  const std::size_t paletteSize = image.bitsPerPixel == 1 ? 2 : image.bitsPerPixel == 8 ? 256 : 0;
  Require(image.palette.size() == paletteSize, "palette size");
}

inline bool SameColours(const imagekit::Image& a, const imagekit::Image& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (std::int32_t y = 0; y < a.height; ++y) {
    for (std::int32_t x = 0; x < a.width; ++x) {
      if (!(a.ColorAt(x, y) == b.ColorAt(x, y))) return false;
    }
  }
  return true;
}

// Whether pixel (x, y) of a 1-bit image is ink: the darker palette entry, the
// second one when both are equally dark. This is the entry that the G4 coding
// of a written PDF page makes black.
inline bool IsInk(const imagekit::Image& image, std::int32_t x, std::int32_t y) {
  const auto sum = [](const imagekit::Rgb& c) { return c.red + c.green + c.blue; };
  const bool secondIsInk = sum(image.palette[0]) >= sum(image.palette[1]);
  const std::uint8_t byte = image.pixels[static_cast<std::size_t>(y) * image.stride + x / 8];
  const bool second = (byte & (0x80 >> (x % 8))) != 0;
  return second == secondIsInk;
}

// Two 1-bit images have their ink at the same pixels, whatever their colours.
inline bool SameInk(const imagekit::Image& a, const imagekit::Image& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (std::int32_t y = 0; y < a.height; ++y) {
    for (std::int32_t x = 0; x < a.width; ++x) {
      if (IsInk(a, x, y) != IsInk(b, x, y)) return false;
    }
  }
  return true;
}

}  // namespace ostrel::fuzz
