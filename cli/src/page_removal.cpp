// SPDX-License-Identifier: Apache-2.0
#include "page_removal.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace ostrel::cli {
namespace {

bool IsNearerToBlack(imagekit::Rgb c) {
  return c.red + c.green + c.blue <= 382;
}

bool IsInk(const imagekit::Image& mono, std::int32_t x, std::int32_t y) {
  return IsNearerToBlack(mono.ColorAt(x, y));
}

// Clears the bits beyond `width` in each row of a 1-bit image.
void ClearPadding(imagekit::Image& image) {
  const int spare = image.width % 8;
  const std::size_t lastByte = static_cast<std::size_t>(image.width - 1) / 8;
  for (std::int32_t y = 0; y < image.height; ++y) {
    std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
    if (spare) row[lastByte] &= static_cast<std::uint8_t>(0xff << (8 - spare));
    std::memset(row + lastByte + 1, 0, static_cast<std::size_t>(image.stride) - lastByte - 1);
  }
}

}  // namespace

MonoImage MonoImageFromDib(GMEM_HANDLE dib) {
  return MonoImageFromPackedDib(dib).image;
}

imagekit::Image ImageFromEngineRows(const MonoImage& rows) {
  imagekit::Image image;
  image.width = rows.width;
  image.height = rows.height;
  image.bitsPerPixel = 1;
  image.stride = imagekit::Image::StrideFor(rows.width, 1);
  image.palette = {imagekit::Rgb{255, 255, 255}, imagekit::Rgb{0, 0, 0}};
  // Appended row by row: every byte is written once, none is zero-filled first.
  const auto rowBytes = static_cast<std::size_t>(image.stride);
  image.pixels.reserve(rowBytes * static_cast<std::size_t>(rows.height));
  for (std::int32_t y = rows.height; y-- > 0;) {
    const std::uint8_t* row = rows.bits.data() + static_cast<std::size_t>(y) * rows.stride;
    image.pixels.insert(image.pixels.end(), row, row + rowBytes);
  }
  ClearPadding(image);
  return image;
}

namespace {

// The ink of the eight pixels of a byte of a 1-bit row: a set bit where the
// pixel's colour is nearer to black (as IsInk, for every pixel at once).
class InkBits {
 public:
  explicit InkBits(const imagekit::Image& mono) : zero_(InkOf(mono, 0)), one_(InkOf(mono, 1)) {}
  std::uint8_t operator()(std::uint8_t bits) const {
    return static_cast<std::uint8_t>((one_ & bits) | (zero_ & ~bits));
  }
  // Whether a zero byte holds no ink.
  bool ZeroIsPaper() const { return zero_ == 0; }

 private:
  static std::uint8_t InkOf(const imagekit::Image& mono, std::size_t index) {
    const bool ink = index >= mono.palette.size() || IsNearerToBlack(mono.palette[index]);
    return ink ? 0xff : 0x00;
  }
  std::uint8_t zero_, one_;
};

}  // namespace

namespace {

// The eight pixels of a 1-bit byte spread to eight 2-bit pixels of index 1
// (a set bit) or 0, leftmost pixel in the high bits.
std::uint16_t SpreadToTwoBits(std::uint8_t bits) {
  std::uint16_t spread = 0;
  for (int i = 0; i < 8; ++i) spread |= static_cast<std::uint16_t>(((bits >> i) & 1) << (2 * i));
  return spread;
}

}  // namespace

imagekit::Image MakeOverlay(const imagekit::Image& before, const imagekit::Image& after) {
  imagekit::Image overlay;
  overlay.width = after.width;
  overlay.height = after.height;
  overlay.bitsPerPixel = 2;
  overlay.stride = imagekit::Image::StrideFor(after.width, 2);
  overlay.dpiX = before.dpiX;
  overlay.dpiY = before.dpiY;
  overlay.palette = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}};  // paper, kept, erased
  overlay.pixels.assign(static_cast<std::size_t>(overlay.stride) * after.height, 0);
  const auto put = [&overlay](std::int32_t x, std::int32_t y, unsigned index) {
    std::uint8_t& byte = overlay.pixels[static_cast<std::size_t>(y) * overlay.stride + x / 4];
    byte = static_cast<std::uint8_t>(byte | (index << (6 - 2 * (x % 4))));
  };
  const bool bytewise = before.bitsPerPixel == 1 && after.bitsPerPixel == 1 &&
                        before.width == after.width && before.height == after.height;
  if (!bytewise) {
    for (std::int32_t y = 0; y < after.height; ++y) {
      for (std::int32_t x = 0; x < after.width; ++x) {
        put(x, y, IsInk(after, x, y) ? 1 : IsInk(before, x, y) ? 2 : 0);
      }
    }
    return overlay;
  }
  std::uint16_t spread[256];
  for (int bits = 0; bits < 256; ++bits)
    spread[bits] = SpreadToTwoBits(static_cast<std::uint8_t>(bits));
  const InkBits beforeInk(before), afterInk(after);
  const bool skipWords = beforeInk.ZeroIsPaper() && afterInk.ZeroIsPaper();
  // The last byte's bits past the width are no pixels.
  const std::int32_t bytes = (after.width + 7) / 8;
  const auto lastMask = static_cast<std::uint8_t>(0xff << ((8 - after.width % 8) % 8));
  for (std::int32_t y = 0; y < after.height; ++y) {
    std::uint8_t* row = overlay.pixels.data() + static_cast<std::size_t>(y) * overlay.stride;
    const std::uint8_t* was = before.pixels.data() + static_cast<std::size_t>(y) * before.stride;
    const std::uint8_t* is = after.pixels.data() + static_cast<std::size_t>(y) * after.stride;
    // Eight pixels a step; most bytes of a page hold no ink at all, and
    // where zero bytes are paper, runs of eight of them are passed at once.
    for (std::int32_t i = 0; i < bytes; ++i) {
      if (skipWords && i + 8 <= bytes) {
        std::uint64_t wasWord, isWord;
        std::memcpy(&wasWord, was + i, 8);
        std::memcpy(&isWord, is + i, 8);
        if ((wasWord | isWord) == 0) {
          i += 7;
          continue;
        }
      }
      const std::uint8_t mask = i + 1 == bytes ? lastMask : 0xff;
      const std::uint8_t kept = afterInk(is[i]) & mask;
      const std::uint8_t erased = beforeInk(was[i]) & ~kept & mask;
      if ((kept | erased) == 0) continue;
      const std::uint16_t pixels = static_cast<std::uint16_t>(spread[kept] | (spread[erased] << 1));
      // Two bytes of the overlay row; the second may lie past the width's last pixel.
      row[2 * i] = static_cast<std::uint8_t>(pixels >> 8);
      if (2 * i + 1 < overlay.stride) row[2 * i + 1] = static_cast<std::uint8_t>(pixels);
    }
  }
  return overlay;
}

MonoImage MonoImageFromPage(const imagekit::Image& mono) {
  MonoImage image;
  if (!mono.valid() || mono.bitsPerPixel != 1 || mono.stride <= 0 ||
      mono.pixels.size() < static_cast<std::size_t>(mono.stride) * mono.height) {
    return image;
  }
  image.width = mono.width;
  image.height = mono.height;
  image.stride = MonoImage::StrideFor(mono.width);
  const std::size_t stride = static_cast<std::size_t>(image.stride);
  const std::size_t rowBytes = std::min(stride, static_cast<std::size_t>(mono.stride));
  // Palette entry 0 black (after the nearer-colour rule): the bits hold ink as 0.
  const bool inkIsZero = mono.palette.empty() || IsNearerToBlack(mono.palette[0]);
  const std::uint8_t flip = inkIsZero ? 0xff : 0x00;
  // Appended row by row: every byte is written once, none is zero-filled first.
  image.bits.reserve(stride * static_cast<std::size_t>(mono.height));
  for (std::int32_t y = mono.height; y-- > 0;) {
    const std::uint8_t* in = mono.pixels.data() + static_cast<std::size_t>(y) * mono.stride;
    const std::size_t start = image.bits.size();
    image.bits.insert(image.bits.end(), in, in + rowBytes);
    image.bits.insert(image.bits.end(), stride - rowBytes, std::uint8_t{0});
    if (flip) {
      for (std::size_t i = start; i < image.bits.size(); ++i) image.bits[i] ^= flip;
    }
  }
  return image;
}

PageOutcome RemoveBoxesFromPage(const imagekit::Image& page, imagekit::Binarization binarize,
                                bool makeOverlay, RemovalMode mode) {
  PageOutcome outcome;
  // A 1-bit page is used as it is: its reduction would be a copy.
  imagekit::LoadResult reduced;
  if (page.bitsPerPixel != 1 || !page.valid()) {
    reduced = imagekit::Binarize(page, binarize);
    if (!reduced.ok()) {
      outcome.error = "cannot reduce the page to 1 bit: " + reduced.error;
      return outcome;
    }
  }
  const imagekit::Image& mono = reduced.ok() ? reduced.image : page;
  if (mono.pixels.size() < static_cast<std::size_t>(mono.stride) * mono.height) {
    outcome.error = "no memory for the page";
    return outcome;
  }
  // The rows as the library reads them from the page's packed DIB: bottom row
  // first, ink as set bits.
  const MonoImage rows = MonoImageFromPage(mono);
  if (rows.bits.empty()) {
    outcome.error = "cannot read the page's packed bitmap";
    return outcome;
  }
  RemovalOptions options;
  options.reportEvidenceMaps = false;  // nothing in the tool reads them
  options.mode = mode;
  const auto start = std::chrono::steady_clock::now();
  RemovalOutcome removal = RemoveBoxes(rows, options);
  outcome.removalSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (removal.status != Status::kOk) {
    outcome.error = removal.status == Status::kNoMemory ? "the removal ran out of memory"
                                                        : "the removal refused the page";
    return outcome;
  }
  outcome.cleaned = ImageFromEngineRows(removal.image);
  outcome.cleaned.dpiX = mono.dpiX;
  outcome.cleaned.dpiY = mono.dpiY;
  outcome.cleaned.info = page.info;
  outcome.report = std::move(removal.report);
  // MakeOverlay reads ink by the nearer-colour rule: any palette will do.
  if (makeOverlay) outcome.overlay = MakeOverlay(mono, outcome.cleaned);
  return outcome;
}

}  // namespace ostrel::cli
