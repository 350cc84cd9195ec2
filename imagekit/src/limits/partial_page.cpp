// SPDX-License-Identifier: Apache-2.0
#include "limits/partial_page.h"

#include <algorithm>
#include <cstring>

namespace imagekit::detail {
namespace {

// Palette entries are ranked by the sum of their channels.
int Brightness(const Rgb& c) {
  return c.red + c.green + c.blue;
}

// The byte a white row is filled with.
std::uint8_t WhiteByte(const Image& image) {
  // Without a palette the fill byte is 0xff. A 1-bit byte packs eight pixels, so a brightest index
  // of 1 gives 0xff and an index of 0 gives 0x00; at 8 bits the byte is the index itself.
  if (image.bitsPerPixel == 24 || image.palette.empty()) return 0xff;
  const auto brightest =
      std::max_element(image.palette.begin(), image.palette.end(),
                       [](const Rgb& a, const Rgb& b) { return Brightness(a) < Brightness(b); });
  const auto index = static_cast<std::uint8_t>(brightest - image.palette.begin());
  if (image.bitsPerPixel == 1) return index ? 0xff : 0x00;
  return index;
}

}  // namespace

// Growth is capped at the whole page. For example, with stride 100, height 1000, capacity 200 and
// rows 3: needed is 300, and 400 is reserved.
void MakeRoomForRows(Image& image, std::int32_t rows) {
  const std::size_t stride = static_cast<std::size_t>(image.stride);
  const std::size_t whole = stride * static_cast<std::size_t>(image.height);
  const std::size_t needed = std::min(whole, stride * static_cast<std::size_t>(rows));
  if (needed <= image.pixels.size()) return;
  if (needed > image.pixels.capacity()) {
    image.pixels.reserve(std::min(whole, std::max(needed, 2 * image.pixels.capacity())));
  }
  image.pixels.resize(needed, 0);
}

void CompleteWithWhite(Image& image, std::int32_t decodedRows) {
  const std::size_t stride = static_cast<std::size_t>(image.stride);
  // A negative row count keeps no rows; the buffer then takes the whole page, and every byte after
  // the kept rows is filled.
  const std::size_t kept = stride * static_cast<std::size_t>(std::max(decodedRows, 0));
  image.pixels.resize(stride * static_cast<std::size_t>(image.height));
  if (kept < image.pixels.size()) {
    std::memset(image.pixels.data() + kept, WhiteByte(image), image.pixels.size() - kept);
  }
}

std::string NotWhole(const std::string& page, std::int32_t decodedRows, std::int32_t height,
                     const std::string& reason) {
  // A negative row count prints as 0.
  return "the " + page + " did not decode whole (" + std::to_string(std::max(decodedRows, 0)) +
         " of " + std::to_string(height) + " rows): " + reason;
}

}  // namespace imagekit::detail
