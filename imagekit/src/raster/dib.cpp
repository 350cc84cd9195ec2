// SPDX-License-Identifier: Apache-2.0
// Packed DIBs in movable blocks: a 40-byte BITMAPINFOHEADER, the palette
// (blue, green, red, 0 per entry), then the rows, each padded to 4 bytes.
#include <algorithm>
#include <cstring>

#include "imagekit/imagekit.h"

namespace imagekit {
namespace {

constexpr std::size_t kHeaderSize = 40;
// Converts dots per inch to pixels per metre and back. 300 dpi is written as 300 * 39.3701 + 0.5,
// truncated to 11811, and read back as 11811 / 39.3701 + 0.5, truncated to 300.
constexpr double kInchesPerMetre = 39.3701;

// Header fields are written and read little-endian byte by byte, so neither the host's byte order
// nor alignment matters.
void PutLe32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void PutLe16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
std::uint32_t Le32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
         std::uint32_t{at[3]} << 24;
}
std::uint16_t Le16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// Unlocks a block when it goes out of scope.
class BlockLock {
 public:
  // Locks the block on construction. When locking fails, bytes_ stays null and the destructor does
  // not unlock.
  explicit BlockLock(GMEM_HANDLE handle)
      : handle_(handle), bytes_(static_cast<std::uint8_t*>(gmem_lock(handle))) {}
  ~BlockLock() {
    if (bytes_) gmem_unlock(handle_);
  }
  BlockLock(const BlockLock&) = delete;
  BlockLock& operator=(const BlockLock&) = delete;
  std::uint8_t* bytes() const { return bytes_; }

 private:
  GMEM_HANDLE handle_;
  std::uint8_t* bytes_;
};

LoadResult Failure(std::string text) {
  LoadResult result;
  result.error = std::move(text);
  return result;
}

}  // namespace

GMEM_HANDLE CopyToDib(const Image& image) {
  const int bpp = image.bitsPerPixel;
  // Only 1, 8 and 24 bits per pixel are written; any other depth, or an invalid image, gives a
  // null handle.
  if (!image.valid() || (bpp != 1 && bpp != 8 && bpp != 24)) return nullptr;
  // Indexed images always get a full palette of 2 or 256 entries; 24-bit images get none.
  const std::size_t paletteCount = bpp == 24 ? 0 : std::size_t{1} << bpp;
  const std::size_t stride = static_cast<std::size_t>(Image::StrideFor(image.width, bpp));
  const std::size_t rows = static_cast<std::size_t>(image.height);
  // Copies the lesser of the DIB stride and the image's own stride, so a source row narrower than
  // the padded DIB row is never over-read.
  const std::size_t rowBytes = std::min(stride, static_cast<std::size_t>(image.stride));
  // The pixel vector must hold every source row before the block is allocated.
  if (static_cast<std::size_t>(image.stride) * rows > image.pixels.size()) return nullptr;
  // Example: an 8-bit image puts its pixels at 40 + 4 * 256 = 1064 bytes, and a 1-bit one at 40 +
  // 4 * 2 = 48.
  const std::size_t pixelOffset = kHeaderSize + 4 * paletteCount;
  GMEM_HANDLE handle = gmem_alloc(pixelOffset + stride * rows);
  if (!handle) return nullptr;
  {
    // The lock lives in this inner scope so the block is unlocked before the handle is returned.
    // On a failed lock, the block is freed and nothing is unlocked.
    BlockLock lock(handle);
    std::uint8_t* out = lock.bytes();
    if (!out) {
      gmem_free(handle);
      return nullptr;
    }
    PutLe32(out, kHeaderSize);
    PutLe32(out + 4, static_cast<std::uint32_t>(image.width));
    PutLe32(out + 8, static_cast<std::uint32_t>(image.height));  // positive: bottom-up
    PutLe16(out + 12, 1);
    PutLe16(out + 14, static_cast<std::uint16_t>(bpp));
    PutLe32(out + 16, 0);  // uncompressed
    PutLe32(out + 20, static_cast<std::uint32_t>(stride * rows));
    PutLe32(out + 24, static_cast<std::uint32_t>(image.dpiX * kInchesPerMetre + 0.5));
    PutLe32(out + 28, static_cast<std::uint32_t>(image.dpiY * kInchesPerMetre + 0.5));
    PutLe32(out + 32, static_cast<std::uint32_t>(paletteCount));
    PutLe32(out + 36, 0);
    for (std::size_t i = 0; i < paletteCount; ++i) {
      // Palette indices the image lacks are written as a default Rgb.
      const Rgb c = i < image.palette.size() ? image.palette[i] : Rgb{};
      std::uint8_t* entry = out + kHeaderSize + 4 * i;
      entry[0] = c.blue;
      entry[1] = c.green;
      entry[2] = c.red;
    }
    // The positive height stores rows bottom-up, so block row r takes image row rows - 1 - r: with
    // 3 rows, block row 0 holds image row 2.
    for (std::size_t r = 0; r < rows; ++r) {
      const std::uint8_t* source = image.pixels.data() + (rows - 1 - r) * image.stride;
      std::memcpy(out + pixelOffset + r * stride, source, rowBytes);
    }
  }
  return handle;
}

LoadResult CreateFromDib(GMEM_HANDLE dib) {
  if (!dib) return Failure("no image block (empty handle)");
  const std::size_t size = gmem_size(dib);
  BlockLock lock(dib);
  const std::uint8_t* in = lock.bytes();
  if (!in) return Failure("the image block cannot be locked");
  // Every field read below lies in the first 40 bytes, so this check keeps those reads inside the
  // block.
  if (size < kHeaderSize) return Failure("the image block is shorter than a bitmap header");
  const std::uint32_t headerSize = Le32(in);
  const auto width = static_cast<std::int32_t>(Le32(in + 4));
  const auto signedHeight = static_cast<std::int32_t>(Le32(in + 8));
  const int bpp = Le16(in + 14);
  const std::uint32_t compression = Le32(in + 16);
  std::uint32_t colours = Le32(in + 32);
  // A header longer than 40 bytes is accepted and skipped; the palette starts right after it.
  if (headerSize < kHeaderSize || headerSize > size) return Failure("bad bitmap header size");
  if (bpp != 1 && bpp != 8 && bpp != 24) {
    return Failure("unsupported bitmap depth " + std::to_string(bpp));
  }
  if (compression != 0) return Failure("compressed bitmaps are not supported");
  // INT32_MIN is rejected because negating it would overflow. A negative height means the rows are
  // stored top-down.
  if (width <= 0 || signedHeight == 0 || signedHeight == INT32_MIN) {
    return Failure("bad bitmap size");
  }
  const std::int32_t height = signedHeight < 0 ? -signedHeight : signedHeight;
  if (static_cast<std::int64_t>(width) * height > kMaxPixels) {
    return Failure("the bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels is larger than the limit of " + std::to_string(kMaxPixels) + " pixels");
  }
  const std::uint32_t maxColours = bpp == 24 ? 0 : 1u << bpp;
  // A colour count of zero, or one above what the depth holds, means a full palette: an 8-bit DIB
  // with 0 colours reads 256 entries.
  if (colours == 0 || colours > maxColours) colours = maxColours;
  const std::size_t pixelOffset = headerSize + 4 * std::size_t{colours};
  const std::size_t stride = static_cast<std::size_t>(Image::StrideFor(width, bpp));
  // Dividing the remaining bytes by the stride, instead of multiplying stride by height, keeps
  // this check from overflowing.
  if (pixelOffset > size || (size - pixelOffset) / stride < static_cast<std::size_t>(height)) {
    return Failure("the image block is shorter than its rows");
  }

  LoadResult result;
  Image& image = result.image;
  image.width = width;
  image.height = height;
  image.bitsPerPixel = bpp;
  image.stride = static_cast<std::int32_t>(stride);
  if (bpp != 24) {
    // The palette always has the full 2 or 256 entries, and entries beyond the block's colour
    // count keep their default value. For example, 16 colours in an 8-bit block fill entries 0 to
    // 15 only.
    image.palette.assign(maxColours, Rgb{});
    for (std::uint32_t i = 0; i < colours; ++i) {
      const std::uint8_t* entry = in + headerSize + 4 * i;
      // Block entries are stored blue, green, red and are turned into red, green, blue.
      image.palette[i] = Rgb{entry[2], entry[1], entry[0]};
    }
  }
  // The field is read as signed, so a value of 2^31 or more becomes negative and is clamped to 0
  // below. For example, 2835 pixels per metre gives 2835 / 39.3701 + 0.5 = 72.5, truncated to 72.
  image.dpiX =
      static_cast<std::int32_t>(static_cast<std::int32_t>(Le32(in + 24)) / kInchesPerMetre + 0.5);
  image.dpiY =
      static_cast<std::int32_t>(static_cast<std::int32_t>(Le32(in + 28)) / kInchesPerMetre + 0.5);
  if (image.dpiX < 0) image.dpiX = 0;
  if (image.dpiY < 0) image.dpiY = 0;
  image.pixels.resize(stride * static_cast<std::size_t>(height));
  const bool bottomUp = signedHeight > 0;
  for (std::size_t r = 0; r < static_cast<std::size_t>(height); ++r) {
    // Bottom-up blocks are read from their last row upward, so the image always ends up stored top
    // row first.
    const std::size_t source = bottomUp ? static_cast<std::size_t>(height) - 1 - r : r;
    std::memcpy(image.pixels.data() + r * stride, in + pixelOffset + source * stride, stride);
  }
  return result;
}

}  // namespace imagekit
