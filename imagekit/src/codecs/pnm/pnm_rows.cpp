// SPDX-License-Identifier: Apache-2.0
#include "codecs/pnm/pnm_rows.h"

#include <cstring>
#include <vector>

#include "limits/partial_page.h"

namespace imagekit::detail {
namespace {

// Bitmap palette index 0 is white and 1 is black, so a set bit means black, as P1 and P4 store it.
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

bool IsSpace(std::uint8_t c) {
  // The ASCII white space: the space and the bytes from tab to carriage return.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Skips white space and comments, then reads a decimal number.
bool ReadNumber(const std::uint8_t* data, std::size_t size, std::size_t& at, std::uint32_t& value) {
  for (;;) {
    while (at < size && IsSpace(data[at])) ++at;
    // A '#' comment runs to the end of its line, and the loop then skips white space again, so
    // several comment lines in a row are passed over.
    if (at < size && data[at] == '#') {
      while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
      continue;
    }
    break;
  }
  if (at >= size || data[at] < '0' || data[at] > '9') return false;
  value = 0;
  while (at < size && data[at] >= '0' && data[at] <= '9') {
    // Once the value so far is above 2^28, another digit is refused, so value * 10 + 9 stays at
    // most 2684354569 and never wraps 32 bits.
    if (value > (1u << 28)) return false;
    value = value * 10 + static_cast<std::uint32_t>(data[at++] - '0');
  }
  return true;
}

// Entry i is the grey (i, i, i), so each 8-bit sample is its own palette index.
std::vector<Rgb> GreyRamp() {
  std::vector<Rgb> palette(256);
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    palette[static_cast<std::size_t>(i)] = Rgb{v, v, v};
  }
  return palette;
}

// A text bitmap row: one digit a pixel, white space between them optional.
bool ReadTextBitmapRow(const std::uint8_t* data, std::size_t size, std::size_t& at,
                       std::uint8_t* row, std::int32_t width, std::string& reason) {
  // Only 1 samples set a bit, so the row must start at zero.
  for (std::int32_t x = 0; x < width; ++x) {
    while (at < size && IsSpace(data[at])) ++at;
    if (at >= size) {
      reason = "the data ends early";
      return false;
    }
    if (data[at] != '0' && data[at] != '1') {
      reason = "a sample is not 0 or 1";
      return false;
    }
    // Pixel x goes into byte x / 8, most significant bit first: x = 10 sets 0x20 in byte 1.
    if (data[at++] == '1') row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | 0x80 >> (x % 8));
  }
  return true;
}

}  // namespace

PnmRows ReadPnmRows(const std::uint8_t* data, std::size_t size) {
  PnmRows out;
  if (size < 3 || data[0] != 'P') return out;
  const int kind = data[1] - '0';
  // Text grey (P2) and text colour (P3) maps leave `readable` false.
  if (kind != 1 && kind != 4 && kind != 5 && kind != 6) return out;
  std::size_t at = 2;
  std::uint32_t width = 0, height = 0, maxValue = 1;
  if (!ReadNumber(data, size, at, width) || !ReadNumber(data, size, at, height)) return out;
  // Only grey and colour maps carry a maximum value, and only 255 is taken, so each sample is one
  // byte.
  if (kind >= 5 && (!ReadNumber(data, size, at, maxValue) || maxValue != 255)) return out;
  // The product is taken in 64 bits, so two large sides cannot wrap before the limit check.
  if (width == 0 || height == 0 || std::uint64_t{width} * height > kMaxPixels) return out;
  if (kind != 1) {
    // Binary samples start right after exactly one white-space byte that ends the header.
    if (at >= size || !IsSpace(data[at])) return out;
    ++at;  // the single white-space byte before binary samples
  }
  Image& image = out.image;
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  image.bitsPerPixel = kind == 6 ? 24 : kind == 5 ? 8 : 1;
  image.stride = Image::StrideFor(image.width, image.bitsPerPixel);
  image.palette = kind == 5   ? GreyRamp()
                  : kind == 6 ? std::vector<Rgb>{}
                              : std::vector<Rgb>{kWhite, kBlack};
  // From here on, each return keeps the declared size, and `rowsDone` tells how far the rows got.
  out.readable = true;
  // The bytes per row in the file, for width 10: P6 30, P5 10, P4 (10 + 7) / 8 = 2, since bitmap
  // rows pad to whole bytes.
  const std::size_t rowBytes = kind == 6   ? std::size_t{width} * 3
                               : kind == 5 ? std::size_t{width}
                                           : (std::size_t{width} + 7) / 8;
  for (std::int32_t y = 0; y < image.height; ++y) {
    MakeRoomForRows(image, y + 1);
    std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
    if (kind == 1) {
      if (!ReadTextBitmapRow(data, size, at, row, image.width, out.reason)) return out;
    } else {
      // `at` never passes `size`, so this is the bytes left; a short row is not copied in part.
      if (size - at < rowBytes) {
        out.reason = "the data ends early";
        return out;
      }
      if (kind == 6) {
        for (std::size_t x = 0; x < width; ++x) {  // RGB in the file, BGR here
          row[3 * x] = data[at + 3 * x + 2];
          row[3 * x + 1] = data[at + 3 * x + 1];
          row[3 * x + 2] = data[at + 3 * x];
        }
      } else {
        std::memcpy(row, data + at, rowBytes);
      }
      at += rowBytes;
    }
    // A row counts only after all of it is in place.
    out.rowsDone = y + 1;
  }
  return out;
}

}  // namespace imagekit::detail
