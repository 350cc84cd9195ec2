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

// A 1-bit page whose two colours are not black and white (a palette of dark
// blue and yellow, say) gets the nearer of black and white for each entry,
// the rule that colour pages are reduced by; the library reads ink from
// palette entry 0 being black.
imagekit::Image WithBlackAndWhitePalette(imagekit::Image mono) {
  for (imagekit::Rgb& entry : mono.palette) {
    entry = IsNearerToBlack(entry) ? imagekit::Rgb{0, 0, 0} : imagekit::Rgb{255, 255, 255};
  }
  return mono;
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

imagekit::Image MakeOverlay(const imagekit::Image& before, const imagekit::Image& after) {
  imagekit::Image overlay;
  overlay.width = after.width;
  overlay.height = after.height;
  overlay.bitsPerPixel = 8;
  overlay.stride = imagekit::Image::StrideFor(after.width, 8);
  overlay.dpiX = before.dpiX;
  overlay.dpiY = before.dpiY;
  overlay.palette.assign(256, imagekit::Rgb{255, 255, 255});
  overlay.palette[1] = {0, 0, 0};
  overlay.palette[2] = {255, 0, 0};
  overlay.pixels.assign(static_cast<std::size_t>(overlay.stride) * after.height, 0);
  for (std::int32_t y = 0; y < after.height; ++y) {
    std::uint8_t* row = overlay.pixels.data() + static_cast<std::size_t>(y) * overlay.stride;
    for (std::int32_t x = 0; x < after.width; ++x) {
      if (IsInk(after, x, y)) {
        row[x] = 1;
      } else if (IsInk(before, x, y)) {
        row[x] = 2;
      }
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
  if (makeOverlay) outcome.overlay = MakeOverlay(WithBlackAndWhitePalette(mono), outcome.cleaned);
  return outcome;
}

}  // namespace ostrel::cli
