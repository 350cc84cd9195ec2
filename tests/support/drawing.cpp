// SPDX-License-Identifier: Apache-2.0
#include "support/drawing.h"

#include <algorithm>
#include <cstring>

#include "engine/pop_count.h"

namespace ostrel::testing {

MonoImage BlankImage(std::int32_t width, std::int32_t height) {
  return MonoImage::Blank(width, height);
}

// Clipping happens before the loops, so a rectangle lying wholly outside, or with x0 > x1, draws
// nothing.
void FillRect(MonoImage& image, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
              bool ink) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, image.width - 1);
  y1 = std::min(y1, image.height - 1);
  for (std::int32_t y = y0; y <= y1; ++y) {
    for (std::int32_t x = x0; x <= x1; ++x) image.SetInk(x, y, ink);
  }
}

// Writes raw bytes with no clipping, so columns must stay below stride and rows below height;
// padding bits in a row's last byte are set too.
void FillBytes(MonoImage& image, std::int32_t c0, std::int32_t r0, std::int32_t c1, std::int32_t r1,
               std::uint8_t value) {
  for (std::int32_t r = r0; r <= r1; ++r) {
    for (std::int32_t c = c0; c <= c1; ++c) {
      image.bits[static_cast<std::size_t>(r) * image.stride + c] = value;
    }
  }
}

// Example with the defaults: right = 40 + 6 * 40 + 3 - 1 = 282; walls start at 40, 80, ..., 280,
// seven for six boxes, and span rows 40 to 92 so they join both lines.
void DrawBoxRow(MonoImage& image, const BoxRowSpec& s) {
  const std::int32_t right = s.x + s.boxes * s.boxWidth + s.wallWidth - 1;
  const std::int32_t bottomY = s.y + s.boxHeight;
  FillRect(image, s.x, s.y, right, s.y + s.thickness - 1);
  FillRect(image, s.x, bottomY, right, bottomY + s.thickness - 1);
  for (std::int32_t i = 0; i <= s.boxes; ++i) {
    const std::int32_t wx = s.x + i * s.boxWidth;
    FillRect(image, wx, s.y, wx + s.wallWidth - 1, bottomY + s.thickness - 1);
  }
}

// Allocates with the image's width, height and stride, then copies the image's bytes in one run.
engine::BitPlane ToPlane(const MonoImage& image) {
  engine::BitPlane plane;
  engine::AllocationGuard guard;
  engine::AllocatePlane(plane, image.width, image.height, image.stride, guard);
  std::copy(image.bits.begin(), image.bits.end(), plane.pixels.begin());
  return plane;
}

MonoImage FromPlane(const engine::BitPlane& plane) {
  MonoImage image;
  image.width = plane.width;
  image.height = plane.height;
  image.stride = plane.stride;
  image.bits = plane.pixels;
  return image;
}

namespace {
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

GMEM_HANDLE MakeDib(const MonoImage& image, bool inkIsZero, bool topDown) {
  const std::size_t pixelBytes = image.bits.size();
  // 48 bytes are a 40-byte header plus two 4-byte palette entries, followed by the pixel rows.
  GMEM_HANDLE handle = gmem_alloc(48 + pixelBytes);
  auto* p = static_cast<std::uint8_t*>(gmem_lock(handle));
  // Header fields by offset: size 40, width, height, one plane at 12, one bit per pixel at 14,
  // image size at 20, and two palette colours used and important at 32 and 36.
  Put32(p, 40);
  Put32(p + 4, static_cast<std::uint32_t>(image.width));
  // A negative height marks a top-down DIB; the rows are copied in the same memory order either
  // way.
  Put32(p + 8, static_cast<std::uint32_t>(topDown ? -image.height : image.height));
  p[12] = 1;
  p[14] = 1;
  Put32(p + 20, static_cast<std::uint32_t>(pixelBytes));
  Put32(p + 32, 2);
  Put32(p + 36, 2);
  if (inkIsZero) {
    p[44] = p[45] = p[46] = 255;  // entry 0 black, entry 1 white
    for (std::size_t i = 0; i < pixelBytes; ++i) {
      // Complementing turns ink into 0 bits, matching the black entry 0; padding bits flip as
      // well.
      p[48 + i] = static_cast<std::uint8_t>(~image.bits[i]);
    }
  } else {
    p[40] = p[41] = p[42] = 255;  // entry 0 white, entry 1 black
    if (pixelBytes) std::memcpy(p + 48, image.bits.data(), pixelBytes);
  }
  gmem_unlock(handle);
  return handle;
}

MonoImage ReadDib(GMEM_HANDLE dib) {
  const auto* p = static_cast<const std::uint8_t*>(gmem_lock(dib));
  // A lock that yields null gives an empty image.
  if (!p) return {};
  auto get32 = [&](int offset) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[offset + i]) << (8 * i);
    return static_cast<std::int32_t>(v);
  };
  const std::int32_t width = get32(4);
  // The absolute value gives top-down and bottom-up DIBs the same size; rows are copied as they
  // lie, not flipped.
  const std::int32_t height = std::abs(get32(8));
  MonoImage image = MonoImage::Blank(width, height);
  // Pixels are read from offset 48, past the header and two palette entries; the palette itself is
  // not read.
  if (!image.bits.empty()) std::memcpy(image.bits.data(), p + 48, image.bits.size());
  gmem_unlock(dib);
  return image;
}

std::int64_t InkCount(const MonoImage& image) {
  std::int64_t ink = 0;
  for (std::int32_t y = 0; y < image.height; ++y) {
    // Counts through Ink pixel by pixel, so padding bits beyond the width are never counted.
    for (std::int32_t x = 0; x < image.width; ++x) ink += image.Ink(x, y) ? 1 : 0;
  }
  return ink;
}

std::int64_t AddedInk(const MonoImage& before, const MonoImage& after) {
  std::int64_t added = 0;
  // Walks the size of `before`; `after` must be at least as large.
  for (std::int32_t y = 0; y < before.height; ++y) {
    for (std::int32_t x = 0; x < before.width; ++x) {
      // Only pixels that became ink count; erased pixels add nothing.
      added += (after.Ink(x, y) && !before.Ink(x, y)) ? 1 : 0;
    }
  }
  return added;
}

// Bounds are inclusive: x0 = 0, x1 = 2 gives three characters and a newline per row.
std::string Ascii(const MonoImage& image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                  std::int32_t y1) {
  std::string text;
  for (std::int32_t y = y0; y <= y1; ++y) {
    for (std::int32_t x = x0; x <= x1; ++x) text += image.Ink(x, y) ? '#' : '.';
    text += '\n';
  }
  return text;
}

}  // namespace ostrel::testing
