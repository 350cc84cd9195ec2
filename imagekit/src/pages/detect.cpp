// SPDX-License-Identifier: Apache-2.0
// Signatures of the formats of the extension table. The strong signatures
// are tested first; TGA and WBMP have none and are recognised last by the
// plausibility of their headers.
#include "pages/detect.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "codecs/pgx/pgx_reader.h"
#include "imagekit/imagekit.h"

namespace imagekit {
namespace detail {

// Compares the first `length` bytes with `magic`. The size test comes first, so memcmp never reads
// past the data. The length is passed explicitly because signatures such as "II*\0" hold NUL bytes
// that would end a C string.
bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t length) {
  return size >= length && std::memcmp(data, magic, length) == 0;
}

// The 44-byte size test runs before the memcmp at byte 40, so that read covers only bytes 40 to 43
// inside the data.
bool IsEnhancedMetafile(const std::uint8_t* data, std::size_t size) {
  // EMR_HEADER record (type 1) with the " EMF" signature at byte 40.
  return StartsWith(data, size, "\x01\x00\x00\x00", 4) && size >= 44 &&
         std::memcmp(data + 40, " EMF", 4) == 0;
}

bool IsPhotoCd(const std::uint8_t* data, std::size_t size) {
  // The signature sits 0x800 (2048) bytes in, so the data must hold at least 0x800 + 7 = 2055
  // bytes; shorter data is never taken for Photo CD.
  return size >= 0x800 + 7 && std::memcmp(data + 0x800, "PCD_IPI", 7) == 0;
}

bool IsJpeg2000CodeStream(const std::uint8_t* data, std::size_t size) {
  return StartsWith(data, size, "\xff\x4f\xff\x51", 4);
}

namespace {

bool IsWindowsMetafile(const std::uint8_t* data, std::size_t size) {
  // Accepts either the placeable-header signature alone, or one of the two other 4-byte starts
  // together with at least 18 bytes, byte 4 zero and byte 5 one or three. The 18-byte minimum
  // guarantees that bytes 4 and 5 exist before they are read.
  return StartsWith(data, size, "\xd7\xcd\xc6\x9a", 4) ||  // placeable header
         ((StartsWith(data, size, "\x01\x00\x09\x00", 4) ||
           StartsWith(data, size, "\x02\x00\x09\x00", 4)) &&
          size >= 18 && (data[4] == 0x00 && (data[5] == 0x01 || data[5] == 0x03)));
}

bool IsPcx(const std::uint8_t* data, std::size_t size) {
  // Needs at least 128 bytes and values in range in bytes 0 to 3. With no stronger signature, it
  // is tried only after the formats with a fixed magic.
  return size >= 128 && data[0] == 0x0a && data[1] <= 5 && data[2] <= 1 &&
         (data[3] == 1 || data[3] == 2 || data[3] == 4 || data[3] == 8);
}

bool IsPnm(const std::uint8_t* data, std::size_t size) {
  // Accepts 'P', a digit from 1 to 7, then whitespace or '#': "P6\n" passes, but "P6x" and "P8\n"
  // do not.
  return size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '7' &&
         (data[2] == '\n' || data[2] == '\r' || data[2] == ' ' || data[2] == '\t' ||
          data[2] == '#');
}

bool IsTga(const std::uint8_t* data, std::size_t size) {
  // A footer signature 18 bytes before the end settles the question at once; it is only looked for
  // in data of 26 bytes or more.
  if (size >= 26 && std::memcmp(data + size - 18, "TRUEVISION-XFILE.", 17) == 0) return true;
  if (size < 18) return false;
  // Without the footer, the 18-byte header must look plausible. The colour-map type must be 0 or
  // 1, the image type and depth must be known values, and width and height must be nonzero. Width
  // and height are read little-endian from bytes 12 to 15, so the bytes 0x80 0x02 give 640.
  const std::uint8_t colorMapType = data[1], imageType = data[2], depth = data[16];
  const bool knownType = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                         imageType == 10 || imageType == 11;
  const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
  const int width = data[12] | data[13] << 8, height = data[14] | data[15] << 8;
  return colorMapType <= 1 && knownType && knownDepth && width > 0 && height > 0;
}

// Reads a WBMP multi-byte integer; false when it runs off the data.
bool ReadWbmpInteger(const std::uint8_t* data, std::size_t size, std::size_t& at,
                     std::uint32_t& value) {
  // Big-endian groups of 7 bits, with the high bit marking that another byte follows. At most 4
  // bytes (28 bits) are read, so a fifth continuation byte fails. Example: 0x81 0x00 gives 1 << 7
  // | 0 = 128.
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (at >= size) return false;
    const std::uint8_t byte = data[at++];
    value = value << 7 | (byte & 0x7f);
    if (!(byte & 0x80)) return true;
  }
  return false;
}

// Type 0 and fixed header 0, then width and height; the pixel data must
// fill the rest of the file exactly.
bool IsWbmp(const std::uint8_t* data, std::size_t size) {
  if (size < 5 || data[0] != 0 || data[1] != 0) return false;
  std::size_t at = 2;
  std::uint32_t width = 0, height = 0;
  if (!ReadWbmpInteger(data, size, at, width) || !ReadWbmpInteger(data, size, at, height)) {
    return false;
  }
  // Example: the bytes 00 00 10 02 give width 16 and height 2 and leave `at` at 4. The file must
  // then be exactly 4 + (16 + 7) / 8 * 2 = 8 bytes, and one byte more or less rejects it. With
  // 28-bit sizes, the 64-bit product cannot overflow.
  return width > 0 && height > 0 &&
         size - at == static_cast<std::uint64_t>((width + 7) / 8) * height;
}

// A PDF header may come after up to 1 KiB of other bytes.
bool HasPdfHeader(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view kHeader = "%PDF-";
  // Only the first 1024 bytes are searched. std::string_view::find works on raw bytes, so NUL
  // bytes before the header do not end the search.
  const std::string_view head(reinterpret_cast<const char*>(data),
                              std::min<std::size_t>(size, 1024));
  return head.find(kHeader) != std::string_view::npos;
}

}  // namespace
}  // namespace detail

Format DetectFormat(const std::uint8_t* data, std::size_t size) {
  using namespace detail;
  // Null data is rejected before any check dereferences it; after this, each test guards its own
  // size.
  if (!data) return Format::kUnknown;
  // The signatures are tested in this order and the first match wins, so an earlier match hides
  // any later format the same bytes would also fit.
  if (StartsWith(data, size, "BM", 2)) return Format::kBmp;
  if (StartsWith(data, size, "%PDF-", 5)) return Format::kPdf;
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) {
    return Format::kGif;
  }
  if (StartsWith(data, size, "\xff\xd8\xff", 3)) return Format::kJpeg;
  if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) return Format::kPng;
  if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4) ||
      StartsWith(data, size, "II+\0", 4) || StartsWith(data, size, "MM\0+", 4)) {
    return Format::kTiff;
  }
  if (StartsWith(data, size, "\0\0\0\x0cjP  \r\n\x87\n", 12)) return Format::kJp2;
  if (IsJpeg2000CodeStream(data, size)) return Format::kJpc;
  if (StartsWith(data, size, "\x59\xa6\x6a\x95", 4)) return Format::kRas;
  if (LooksLikePgx(data, size)) return Format::kPgx;
  if (IsPnm(data, size)) return Format::kPnm;
  if (IsEnhancedMetafile(data, size) || IsWindowsMetafile(data, size)) return Format::kWmf;
  // The 4-byte start alone is weak, so at least 22 bytes are also required.
  if (StartsWith(data, size, "\0\0\1\0", 4) && size >= 22) return Format::kIco;
  if (IsPcx(data, size)) return Format::kPcx;
  // WBMP and TGA have no signature and are tested after every format that has one, so a file that
  // matches a signature is never taken for them.
  if (IsWbmp(data, size)) return Format::kWbmp;
  if (IsTga(data, size)) return Format::kTga;
  // A PDF whose header is not at byte 0 is found only here, once every other test has failed; one
  // that starts with "%PDF-" was already caught above.
  if (HasPdfHeader(data, size)) return Format::kPdf;
  return Format::kUnknown;
}

}  // namespace imagekit
