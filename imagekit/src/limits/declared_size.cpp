// SPDX-License-Identifier: Apache-2.0
#include "limits/declared_size.h"

#include <algorithm>

#include "imagekit/imagekit.h"

namespace imagekit::detail {

std::string TooLarge(std::int64_t width, std::int64_t height) {
  return "the image of " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels is larger than the limit of " + std::to_string(kMaxPixels) + " pixels";
}

namespace {

// Deflate codes a run of 258 bytes in as little as 2 bits: at most 1032
// bytes out per byte in, plus a little for the stream's ends.
constexpr std::uint64_t kDeflateMaxRatio = 1032;
constexpr std::uint64_t kDeflateSlack = 1024;
// An LZW code of a GIF is at least 3 bits long and stands for at most 4096
// pixels (the size of its table).
constexpr std::uint64_t kLzwMaxPixelsPerCode = 4096;
constexpr std::uint64_t kLzwMinCodeBits = 3;

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint32_t LittleEndian16(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}
std::uint32_t LittleEndian32(const std::uint8_t* p) {
  return LittleEndian16(p) | LittleEndian16(p + 2) << 16;
}

bool WithinPixelLimit(std::uint64_t width, std::uint64_t height, std::string& error) {
  if (width * height <= static_cast<std::uint64_t>(kMaxPixels)) return true;
  error = TooLarge(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height));
  return false;
}

std::string CannotHold(const char* format, std::uint64_t width, std::uint64_t height,
                       std::uint64_t dataBytes) {
  return std::string("the ") + format + " file declares " + std::to_string(width) + " x " +
         std::to_string(height) + " pixels, more than its " + std::to_string(dataBytes) +
         " bytes of image data can hold";
}

}  // namespace

bool PngSizeAllowed(const std::uint8_t* data, std::size_t size, std::string& error) {
  // Signature, then IHDR: length, type, width, height, depth, colour type, ...
  if (size < 8 + 8 + 13 || data[12] != 'I' || data[13] != 'H' || data[14] != 'D' ||
      data[15] != 'R') {
    return true;
  }
  const std::uint8_t* ihdr = data + 16;
  const std::uint64_t width = BigEndian32(ihdr), height = BigEndian32(ihdr + 4);
  const int depth = ihdr[8], colourType = ihdr[9], interlace = ihdr[12];
  if (!WithinPixelLimit(width, height, error)) return false;
  int channels = 1;
  if (colourType == 2) channels = 3;
  if (colourType == 4) channels = 2;
  if (colourType == 6) channels = 4;
  // The filtered rows hold one filter byte and the packed samples of a row;
  // an interlaced image has at least as many rows in its passes, and rows
  // that pack fewer samples.
  const std::uint64_t bits = width * channels * depth;
  const std::uint64_t rawBytes =
      interlace ? height + bits * height / 8 : height * (1 + (bits + 7) / 8);
  std::uint64_t compressed = 0;
  for (std::size_t at = 8; at + 12 <= size;) {
    const std::uint64_t length = BigEndian32(data + at);
    if (data[at + 4] == 'I' && data[at + 5] == 'D' && data[at + 6] == 'A' && data[at + 7] == 'T') {
      compressed += std::min<std::uint64_t>(length, size - at - 8);
    }
    if (length > size) break;
    at += 12 + static_cast<std::size_t>(length);
  }
  if (rawBytes > compressed * kDeflateMaxRatio + kDeflateSlack) {
    error = CannotHold("PNG", width, height, compressed);
    return false;
  }
  return true;
}

bool GifSizeAllowed(const std::uint8_t* data, std::size_t size, std::string& error) {
  if (size < 13) return true;
  if (!WithinPixelLimit(LittleEndian16(data + 6), LittleEndian16(data + 8), error)) return false;
  std::size_t at = 13;
  if (data[10] & 0x80) at += 3u << ((data[10] & 7) + 1);  // global colour table
  // Each block skipped by its sub-blocks: a length byte, then that many bytes.
  auto skipSubBlocks = [&](std::uint64_t* dataBytes) {
    while (at < size && data[at] != 0) {
      if (dataBytes) *dataBytes += data[at];
      at += 1 + data[at];
    }
    ++at;
  };
  while (at < size) {
    const std::uint8_t introducer = data[at++];
    if (introducer == 0x21) {  // extension: label, then sub-blocks
      ++at;
      skipSubBlocks(nullptr);
    } else if (introducer == 0x2c) {  // image descriptor
      if (at + 10 > size) return true;
      const std::uint64_t width = LittleEndian16(data + at + 4);
      const std::uint64_t height = LittleEndian16(data + at + 6);
      const std::uint8_t flags = data[at + 8];
      at += 9;
      if (flags & 0x80) at += 3u << ((flags & 7) + 1);  // local colour table
      ++at;                                             // LZW minimum code size
      std::uint64_t dataBytes = 0;
      skipSubBlocks(&dataBytes);
      if (!WithinPixelLimit(width, height, error)) return false;
      if (width * height > (dataBytes * 8 / kLzwMinCodeBits + 1) * kLzwMaxPixelsPerCode) {
        error = CannotHold("GIF", width, height, dataBytes);
        return false;
      }
    } else {
      break;  // the trailer, or bytes the decoder will judge
    }
  }
  return true;
}

bool PnmSizeAllowed(const std::uint8_t* data, std::size_t size, std::string& error) {
  if (size < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '6') return true;
  const int kind = data[1] - '0';
  // Width, height and (but for bitmaps) the largest sample value, separated
  // by white space and comments.
  std::size_t at = 2;
  std::uint64_t fields[3] = {0, 0, 1};
  const int count = kind == 1 || kind == 4 ? 2 : 3;
  for (int f = 0; f < count; ++f) {
    for (;;) {
      while (at < size && (data[at] == ' ' || (data[at] >= '\t' && data[at] <= '\r'))) ++at;
      if (at < size && data[at] == '#') {
        while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
        continue;
      }
      break;
    }
    if (at >= size || data[at] < '0' || data[at] > '9') return true;
    std::uint64_t value = 0;
    while (at < size && data[at] >= '0' && data[at] <= '9' && value < (1u << 31)) {
      value = value * 10 + static_cast<std::uint64_t>(data[at++] - '0');
    }
    fields[f] = value;
  }
  const std::uint64_t width = fields[0], height = fields[1], maxValue = fields[2];
  if (!WithinPixelLimit(width, height, error)) return false;
  ++at;  // the single white-space byte before binary samples
  const std::uint64_t available = at < size ? size - at : 0;
  const int channels = kind == 3 || kind == 6 ? 3 : 1;
  std::uint64_t needed = 0;
  if (kind == 4) {
    needed = (width + 7) / 8 * height;
  } else if (kind >= 5) {
    needed = width * height * channels * (maxValue > 255 ? 2 : 1);
  } else {
    // Text samples: a bitmap's digits may touch, the others need a separator.
    needed = width * height * channels * (kind == 1 ? 1 : 2) - 1;
  }
  if (width * height > 0 && needed > available) {
    error = CannotHold("PNM", width, height, available);
    return false;
  }
  return true;
}

// Leptonica has a pixel limit of its own for BMP and answers it with a
// message about its internals; ours comes first and is plain.
bool BmpSizeAllowed(const std::uint8_t* data, std::size_t size, std::string& error) {
  if (size < 26) return true;  // the decoder will refuse it
  const std::uint32_t headerSize = LittleEndian32(data + 14);
  std::int64_t width = 0, height = 0;
  int bits = 0;
  std::uint32_t compression = 0;
  if (headerSize == 12) {
    width = LittleEndian16(data + 18);
    height = LittleEndian16(data + 20);
    bits = static_cast<int>(LittleEndian16(data + 24));
  } else {
    width = static_cast<std::int32_t>(LittleEndian32(data + 18));
    height = static_cast<std::int32_t>(LittleEndian32(data + 22));
    if (size >= 34) {
      bits = static_cast<int>(LittleEndian16(data + 28));
      compression = LittleEndian32(data + 30);
    }
  }
  if (width < 0) width = -width;
  if (height < 0) height = -height;
  if (!WithinPixelLimit(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                        error)) {
    return false;
  }
  // Uncompressed rows are stored whole, each padded to 4 bytes.
  const std::uint64_t offset = LittleEndian32(data + 10);
  if (compression == 0 && bits > 0 && bits <= 32 && offset <= size) {
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    if (rowBytes * static_cast<std::uint64_t>(height) > size - offset) {
      error = CannotHold("BMP", static_cast<std::uint64_t>(width),
                         static_cast<std::uint64_t>(height), size - offset);
      return false;
    }
  }
  return true;
}

bool StripsCanHold(StripCoding coding, std::uint64_t width, std::uint64_t height,
                   std::uint64_t sampleBytes, std::uint64_t dataBytes, std::string& error) {
  // PackBits codes a run of 128 bytes in 2; an LZW code of at least 9 bits
  // stands for at most 4096 bytes (the size of its table).
  std::uint64_t ratio = 1, slack = 0;
  switch (coding) {
    case StripCoding::kNone:
      break;
    case StripCoding::kPackBits:
      ratio = 64;
      break;
    case StripCoding::kLzw:
      ratio = 4096 * 8 / 9;
      break;
    case StripCoding::kDeflate:
      ratio = kDeflateMaxRatio;
      slack = kDeflateSlack;
      break;
  }
  if (sampleBytes <= dataBytes * ratio + slack) return true;
  error = CannotHold("TIFF", width, height, dataBytes);
  return false;
}

bool DeflateCanHold(const char* format, std::uint64_t width, std::uint64_t height,
                    std::uint64_t sampleBytes, std::uint64_t dataBytes, std::string& error) {
  if (sampleBytes <= dataBytes * kDeflateMaxRatio + kDeflateSlack) return true;
  error = CannotHold(format, width, height, dataBytes);
  return false;
}

bool JpegBlocksFit(std::uint64_t blocks, std::size_t size) {
  return blocks <= static_cast<std::uint64_t>(size) * 8;
}

}  // namespace imagekit::detail
