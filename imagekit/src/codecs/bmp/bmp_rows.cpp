// SPDX-License-Identifier: Apache-2.0
#include "codecs/bmp/bmp_rows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "limits/page_budget.h"
#include "limits/partial_page.h"

namespace imagekit::detail {
namespace {

// The fixed 1-bit palette is white at index 0 and black at index 1; black also pads short 8-bit
// palettes and stands in for a missing first entry.
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kUncompressed = 0;

std::uint32_t Read16(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0] | at[1] << 8);
}

std::uint32_t Read32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The sum runs from 0 to 765 and is only used to compare two palette entries.
int Brightness(const Rgb& c) {
  return c.red + c.green + c.blue;
}

// Copies one stored row into the image's row at its depth.
void CopyRow(const std::uint8_t* in, std::uint8_t* out, std::int32_t width, int bits,
             bool invertBits) {
  // `out` is always written at the page depth, which may differ from the file's depth `bits`.
  switch (bits) {
    case 1: {
      const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
      for (std::size_t i = 0; i < bytes; ++i)
        out[i] = invertBits ? static_cast<std::uint8_t>(~in[i]) : in[i];
      // The padding bits of the last byte are cleared, since inverting would set them. For width
      // 10, the mask is 0xff << 6 = 0xc0, which keeps the two real pixels.
      if (width % 8) out[bytes - 1] &= static_cast<std::uint8_t>(0xff << (8 - width % 8));
      break;
    }
    case 4:
      for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t pair = in[x / 2];
        // Each 4-bit index becomes one byte. An even x takes the high nibble, so x = 3 takes the
        // low nibble of in[1].
        out[x] = static_cast<std::uint8_t>(x % 2 ? pair & 0x0f : pair >> 4);
      }
      break;
    case 8:
      std::memcpy(out, in, static_cast<std::size_t>(width));
      break;
    case 24:
      std::memcpy(out, in, static_cast<std::size_t>(width) * 3);  // BGR both
      break;
    default:  // 32: BGR and a byte not used
      for (std::int32_t x = 0; x < width; ++x) std::memcpy(out + 3 * x, in + 4 * x, 3);
      break;
  }
}

}  // namespace

BmpRows ReadBmpRows(const std::uint8_t* data, std::size_t size) {
  BmpRows out;
  // 54 bytes are needed: the 14-byte file header and a 40-byte information header.
  if (size < kFileHeaderBytes + 40 || data[0] != 'B' || data[1] != 'M') return out;
  const std::uint32_t dataOffset = Read32(data + 10);
  const std::uint32_t headerBytes = Read32(data + 14);
  // The information header and its larger versions; their first fields agree.
  if (headerBytes < 40 || headerBytes > 1024) return out;
  const auto width = static_cast<std::int32_t>(Read32(data + 18));
  const auto storedHeight = static_cast<std::int32_t>(Read32(data + 22));
  const std::uint32_t bits = Read16(data + 28);
  const std::uint32_t compression = Read32(data + 30);
  const auto xPerMetre = static_cast<std::int32_t>(Read32(data + 38));
  const auto yPerMetre = static_cast<std::int32_t>(Read32(data + 42));
  const std::uint32_t coloursUsed = Read32(data + 46);
  if (compression != kUncompressed) return out;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return out;
  // INT32_MIN is refused because negating it to get the height would overflow.
  if (width <= 0 || storedHeight == 0 || storedHeight == INT32_MIN) return out;
  const std::int32_t height = storedHeight < 0 ? -storedHeight : storedHeight;
  // The product is taken in 64 bits, so two large dimensions cannot wrap past the limit.
  if (std::uint64_t(width) * std::uint64_t(height) > kMaxPixels) return out;
  // 4 and 8 bits become 8, and 24 and 32 bits become 24.
  const int pageBits = bits == 1 ? 1 : bits <= 8 ? 8 : 24;
  // The budget's error text is dropped. A page over budget comes back with readable false.
  if (std::string error; !PageFitsBudget(width, height, pageBits, error)) return out;

  // The palette follows the headers: four bytes an entry, blue first.
  std::vector<Rgb> palette;
  if (bits <= 8) {
    const std::uint32_t entries = 1u << bits;
    // A count of 0 means the full table, and a larger count is clamped: 8 bits with 300 colours
    // reads 256 entries.
    const std::uint32_t count = coloursUsed == 0 ? entries : std::min(coloursUsed, entries);
    const std::size_t paletteAt = kFileHeaderBytes + headerBytes;
    if (paletteAt + std::size_t{count} * 4 > size) return out;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* entry = data + paletteAt + std::size_t{i} * 4;
      palette.push_back(Rgb{entry[2], entry[1], entry[0]});
    }
  }

  Image& image = out.image;
  image.width = width;
  image.height = height;
  image.bitsPerPixel = pageBits;
  image.stride = Image::StrideFor(width, pageBits);
  // Pixels per metre become dots per inch, rounded. 11811 / 39.37 + 0.5 truncates to 300.
  image.dpiX = static_cast<std::int32_t>(xPerMetre / 39.37 + 0.5);
  image.dpiY = static_cast<std::int32_t>(yPerMetre / 39.37 + 0.5);
  // One bit: 1 is black, so the bits flip when the first entry is the darker.
  bool invertBits = false;
  if (bits == 1) {
    const Rgb first = palette.empty() ? kBlack : palette[0];
    const Rgb second = palette.size() > 1 ? palette[1] : kWhite;
    // With a black-then-white palette, 0 < 765, so the bits flip and stored 0 becomes 1 (black). A
    // missing palette defaults to the same order, so it also flips.
    invertBits = Brightness(first) < Brightness(second);
    image.palette = {kWhite, kBlack};
  } else if (bits <= 8) {
    image.palette = palette;
    image.palette.resize(256, kBlack);
  }
  out.fromBottom = storedHeight > 0;
  out.readable = true;

  // The row size follows the file's depth, padded to 4 bytes: width 10 at 24 bits gives (240 + 31)
  // / 32 * 4 = 32.
  const std::size_t rowBytes = (std::size_t(width) * bits + 31) / 32 * 4;
  std::size_t at = dataOffset;
  for (std::int32_t y = 0; y < height; ++y) {
    // `at > size` is tested first so that `size - at` cannot wrap when the data offset lies past
    // the end.
    if (at > size || size - at < rowBytes) {
      out.reason = "the data ends early";
      return out;
    }
    // Room for row y is made just before it is written, one row at a time.
    MakeRoomForRows(image, y + 1);
    std::uint8_t* row = image.pixels.data() + std::size_t(y) * image.stride;
    CopyRow(data + at, row, width, static_cast<int>(bits), invertBits);
    // Only 4- and 8-bit indices can point past the file's palette. On failure, rowsDone stays at
    // y, so the bad row is not counted.
    if ((bits == 4 || bits == 8) && std::any_of(row, row + width, [&](std::uint8_t index) {
          return index >= palette.size();
        })) {
      out.reason = "a pixel's colour is not in the palette";
      return out;
    }
    at += rowBytes;
    out.rowsDone = y + 1;
  }
  return out;
}

// Rows are swapped in pairs from the outside in. For height 5, rows 0↔4 and 1↔3 are swapped and
// row 2 stays.
void PutRowsInPageOrder(Image& image) {
  const std::size_t stride = static_cast<std::size_t>(image.stride);
  for (std::int32_t top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
    std::uint8_t* upper = image.pixels.data() + static_cast<std::size_t>(top) * stride;
    std::uint8_t* lower = image.pixels.data() + static_cast<std::size_t>(bottom) * stride;
    std::swap_ranges(upper, upper + stride, lower);
  }
}

}  // namespace imagekit::detail
