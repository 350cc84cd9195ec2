// SPDX-License-Identifier: Apache-2.0
#include "cell_images.h"

#include <algorithm>
#include <cmath>

namespace ostrel::cli {
namespace {

// Samples per side of the crop's area under one pixel of a square.
constexpr int kSamples = 4;

// Inclusive bounding rectangle of the ink in an image, in that image's pixel coordinates.
struct InkBounds {
  std::int32_t left, top, right, bottom;
  bool empty() const { return right < left; }
};

InkBounds BoundsOfInk(const imagekit::Image& mono) {
  // Starts with left and top at the far edge and right and bottom at -1, so the first ink pixel
  // sets all four. Without ink they stay crossed (right -1 < left), which is what empty() tests.
  InkBounds b{mono.width, mono.height, -1, -1};
  for (std::int32_t y = 0; y < mono.height; ++y) {
    for (std::int32_t x = 0; x < mono.width; ++x) {
      if (!MonoInk(mono, x, y)) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

}  // namespace

// Each row takes stride bytes from Image::StrideFor. Every byte is zeroed, and palette index 0 is
// white, so every pixel starts white.
imagekit::Image BlankMonoImage(std::int32_t width, std::int32_t height) {
  imagekit::Image image;
  image.width = width;
  image.height = height;
  image.bitsPerPixel = 1;
  image.stride = imagekit::Image::StrideFor(width, 1);
  image.palette = {imagekit::Rgb{255, 255, 255}, imagekit::Rgb{0, 0, 0}};
  image.pixels.assign(static_cast<std::size_t>(image.stride) * static_cast<std::size_t>(height), 0);
  return image;
}

// Pixels are packed eight to a byte, leftmost in the top bit: x = 10 is byte 1 of its row with
// mask 0x80 >> 2 = 0x20. There is no bounds check, so callers keep x and y inside the image.
bool MonoInk(const imagekit::Image& mono, std::int32_t x, std::int32_t y) {
  const std::size_t at =
      static_cast<std::size_t>(y) * mono.stride + static_cast<std::size_t>(x / 8);
  return (mono.pixels[at] & (0x80 >> (x % 8))) != 0;
}

// Uses the same bit layout as MonoInk. It only ORs the bit in and never clears one.
void SetMonoInk(imagekit::Image& mono, std::int32_t x, std::int32_t y) {
  const std::size_t at =
      static_cast<std::size_t>(y) * mono.stride + static_cast<std::size_t>(x / 8);
  mono.pixels[at] = static_cast<std::uint8_t>(mono.pixels[at] | (0x80 >> (x % 8)));
}

// The cell's bounds are inclusive, so left 10 and right 19 give width 10. The max(1, …) keeps a
// crossed cell at one pixel. Rows and columns that fall outside the page are skipped and stay
// white.
imagekit::Image CropCell(const imagekit::Image& page, const CellInfo& cell) {
  const std::int32_t width = std::max(1, cell.right - cell.left + 1);
  const std::int32_t height = std::max(1, cell.bottom - cell.top + 1);
  imagekit::Image crop = BlankMonoImage(width, height);
  crop.dpiX = page.dpiX;
  crop.dpiY = page.dpiY;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::int32_t pageY = cell.top + y;
    if (pageY < 0 || pageY >= page.height) continue;
    for (std::int32_t x = 0; x < width; ++x) {
      const std::int32_t pageX = cell.left + x;
      if (pageX >= 0 && pageX < page.width && MonoInk(page, pageX, pageY)) SetMonoInk(crop, x, y);
    }
  }
  return crop;
}

// Counts pixel by pixel through MonoInk, so the padding bits at the end of each row are never
// counted.
std::int64_t CountMonoInk(const imagekit::Image& mono) {
  std::int64_t ink = 0;
  for (std::int32_t y = 0; y < mono.height; ++y) {
    for (std::int32_t x = 0; x < mono.width; ++x) ink += MonoInk(mono, x, y) ? 1 : 0;
  }
  return ink;
}

// Integer form of "ink under 1 % of the area". For a 20×30 crop (600 pixels), ink 5 gives 500 <
// 600 and the cell is empty, while ink 6 gives 600 and it is not.
bool IsEmptyCell(std::int64_t ink, const imagekit::Image& crop) {
  return ink * 100 < static_cast<std::int64_t>(crop.width) * crop.height;
}

imagekit::Image SquareCell(const imagekit::Image& crop, std::int32_t size) {
  imagekit::Image square = BlankMonoImage(size, size);
  const InkBounds ink = BoundsOfInk(crop);
  if (ink.empty()) return square;
  // A margin of size / 7 on each side. For size 28 that is 28 - 2 * 4 = 20.
  const double fit = size - 2 * (size / 7);
  const std::int32_t inkWidth = ink.right - ink.left + 1;
  const std::int32_t inkHeight = ink.bottom - ink.top + 1;
  // Both sides are scaled by the longer one so proportions are kept. Ink 10 wide and 40 high into
  // a fit of 20 gives scale 0.5, so the scaled ink is 5×20.
  const double scale = fit / std::max(inkWidth, inkHeight);  // square pixels per crop pixel
  const double scaledWidth = inkWidth * scale;
  const double scaledHeight = inkHeight * scale;
  // Centres the scaled ink. Continuing the 5×20 example in 28: offsetX = 11.5 and offsetY = 4.
  const double offsetX = (size - scaledWidth) / 2;
  const double offsetY = (size - scaledHeight) / 2;
  for (std::int32_t y = 0; y < size; ++y) {
    for (std::int32_t x = 0; x < size; ++x) {
      int inked = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Each of the 4×4 sample points sits at the centre of a sub-pixel and is mapped back
          // into the ink rectangle. Points that land outside it count as white.
          const double cx = (x + (sx + 0.5) / kSamples - offsetX) / scale;
          const double cy = (y + (sy + 0.5) / kSamples - offsetY) / scale;
          if (cx < 0 || cy < 0 || cx >= inkWidth || cy >= inkHeight) continue;
          inked += MonoInk(crop, ink.left + static_cast<std::int32_t>(cx),
                           ink.top + static_cast<std::int32_t>(cy))
                       ? 1
                       : 0;
        }
      }
      // At least a quarter of the samples must be ink: 4 of 16 sets the pixel, 3 of 16 leaves it
      // white.
      if (inked * 4 >= kSamples * kSamples) SetMonoInk(square, x, y);
    }
  }
  return square;
}

}  // namespace ostrel::cli
