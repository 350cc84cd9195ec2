// SPDX-License-Identifier: Apache-2.0
#include "support/bomb_files.h"

namespace ostrel::testing {
namespace {

// Bitwise CRC-32 in its reflected form with polynomial 0xedb88320, as PNG chunks use: it starts
// from all ones and returns the complement, so an empty input gives 0.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only then, with no branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Big-endian, the order PNG lengths and CRCs and the zlib Adler-32 trailer are stored in.
void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PngChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& body) {
  PutBig32(out, static_cast<std::uint32_t>(body.size()));
  // The CRC covers the four type bytes and the body but not the length, so it starts after the
  // length just written.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

// Bits written first to the lowest bit of each byte, as deflate packs them.
class DeflateBits {
 public:
  // Put writes the value's low bit first, as deflate header fields go.
  void Put(std::uint32_t value, int count) {
    for (int k = 0; k < count; ++k) PutBit((value >> k) & 1u);
  }
  // A Huffman code goes most significant bit first.
  void PutCode(std::uint32_t code, int count) {
    for (int k = count - 1; k >= 0; --k) PutBit((code >> k) & 1u);
  }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  void PutBit(std::uint32_t bit) {
    // Each new byte starts at zero, so the unwritten high bits of the final byte stay 0 as
    // padding.
    if (used_ == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | bit << used_);
    used_ = (used_ + 1) % 8;
  }
  std::vector<std::uint8_t> bytes_;
  int used_ = 0;
};

// A zlib stream of `count` zero bytes in one block of the fixed codes: a
// literal zero, then copies of 258 bytes from one byte back.
std::vector<std::uint8_t> ZlibOfZeros(std::uint64_t count) {
  DeflateBits bits;
  bits.Put(0x78, 8);
  bits.Put(0x01, 8);  // 0x7801 is a multiple of 31
  // Header bits go low bit first: BFINAL, then the two-bit block type of value 1.
  bits.Put(1, 1);     // the last block
  bits.Put(1, 2);     // fixed codes
  constexpr std::uint32_t kLiteralZero = 0x30, kLength258 = 0xc5;
  std::uint64_t left = count;
  // The first zero must be a literal, because each copy at distance 1 repeats the byte before it.
  if (left > 0) {
    bits.PutCode(kLiteralZero, 8);
    --left;
  }
  // Example: count 600 gives one literal, two 258-byte copies (516 bytes) and 83 more literals,
  // 600 in all; count 0 gives an empty block.
  for (; left >= 258; left -= 258) {
    bits.PutCode(kLength258, 8);
    bits.PutCode(0, 5);  // distance 1
  }
  for (; left > 0; --left) bits.PutCode(kLiteralZero, 8);
  bits.PutCode(0, 7);  // end of block
  // Adler-32 of zeros: the sum stays 1, the sum of sums grows by 1 a byte.
  const std::uint32_t adler = static_cast<std::uint32_t>(count % 65521) << 16 | 1u;
  // The last partial byte is already zero-padded, so the trailer starts on a byte boundary as zlib
  // needs.
  std::vector<std::uint8_t> out = std::move(bits.Bytes());
  PutBig32(out, adler);
  return out;
}

}  // namespace

std::vector<std::uint8_t> PngOfZeros(std::uint32_t width, std::uint32_t height, int depth,
                                     int colourType, const std::vector<std::uint8_t>& palette) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> ihdr;
  PutBig32(ihdr, width);
  PutBig32(ihdr, height);
  // The three trailing zeros are the compression, filter and interlace methods.
  ihdr.insert(ihdr.end(),
              {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colourType), 0, 0, 0});
  PngChunk(png, "IHDR", ihdr);
  if (!palette.empty()) PngChunk(png, "PLTE", palette);
  // Colour types 2, 4 and 6 carry 3, 2 and 4 samples a pixel; grey and palette types carry one.
  const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  // Computed in 64 bits so large widths can't overflow; example: width 10, one channel, depth 1
  // gives (10 + 7) / 8 = 2 bytes.
  const std::uint64_t rowBytes = (std::uint64_t{width} * channels * depth + 7) / 8;
  // Each row has a leading filter byte, here 0 like its samples, hence 1 + rowBytes zero bytes per
  // row.
  PngChunk(png, "IDAT", ZlibOfZeros((1 + rowBytes) * height));
  PngChunk(png, "IEND", {});
  return png;
}

// The IDAT bytes are fixed and do not depend on the declared size, and no PLTE chunk is written.
std::vector<std::uint8_t> PngBomb(std::uint32_t width, std::uint32_t height, int depth,
                                  int colourType) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> ihdr;
  PutBig32(ihdr, width);
  PutBig32(ihdr, height);
  ihdr.insert(ihdr.end(),
              {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colourType), 0, 0, 0});
  PngChunk(png, "IHDR", ihdr);
  // A zlib stream of a run of zero bytes.
  PngChunk(png, "IDAT", {0x78, 0x9c, 0x63, 0x60, 0x18, 0x05, 0x00, 0x00});
  PngChunk(png, "IEND", {});
  return png;
}

std::vector<std::uint8_t> GifBomb(std::uint16_t width, std::uint16_t height) {
  std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  auto put16 = [&](std::uint16_t v) {
    gif.push_back(static_cast<std::uint8_t>(v));
    gif.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  put16(width);
  put16(height);
  gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff});  // two-colour table
  // 0x2c opens the image descriptor; the frame sits at (0, 0) and spans the whole declared screen.
  gif.push_back(0x2c);
  put16(0);
  put16(0);
  put16(width);
  put16(height);
  gif.insert(gif.end(), {0x00, 0x02, 0x04, 0x84, 0x8f, 0xa9, 0x0b, 0x00, 0x3b});
  return gif;
}

std::vector<std::uint8_t> TiffBomb(std::uint32_t width, std::uint32_t height,
                                   std::uint16_t compression, std::uint32_t dataBytes) {
  // 'II' marks little-endian, 42 is the TIFF magic number, and the first directory sits at offset
  // 8, right after this header.
  std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const auto put = [&tiff](std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) tiff.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
  };
  constexpr std::uint32_t kEntries = 9;
  // Offset of the three bits-per-sample shorts: 8 header bytes, 2 for the entry count, 12 per
  // entry and 4 for the next-directory offset, 8 + 2 + 108 + 4 = 122; the data follows at 128.
  constexpr std::uint32_t kBitsAt = 8 + 2 + 12 * kEntries + 4;
  constexpr std::uint32_t kDataAt = kBitsAt + 6;
  const auto entry = [&put](std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                            std::uint32_t value) {
    put(tag, 2);
    put(type, 2);
    put(count, 4);
    put(value, 4);
  };
  constexpr std::uint16_t kShort = 3, kLong = 4;
  put(kEntries, 2);
  entry(256, kLong, 1, width);
  entry(257, kLong, 1, height);
  // Three shorts take 6 bytes, more than an entry's 4-byte value field, so the value holds the
  // offset of the array written after the directory.
  entry(258, kShort, 3, kBitsAt);  // bits per sample: 8, 8, 8
  entry(259, kShort, 1, compression);
  entry(262, kShort, 1, 2);  // RGB
  entry(273, kLong, 1, kDataAt);
  entry(277, kShort, 1, 3);  // samples per pixel
  // Rows per strip equal to the height make the whole page one strip.
  entry(278, kLong, 1, height);
  entry(279, kLong, 1, dataBytes);
  // A next-directory offset of 0 ends the file after one page.
  put(0, 4);
  for (int i = 0; i < 3; ++i) put(8, 2);
  // The strip's bytes are zeros whatever the compression code says.
  tiff.resize(tiff.size() + dataBytes, 0);
  return tiff;
}

}  // namespace ostrel::testing
