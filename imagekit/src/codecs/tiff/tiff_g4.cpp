// SPDX-License-Identifier: Apache-2.0
#include "codecs/tiff/tiff_g4.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "codecs/ccitt/g4_codec.h"
#include "codecs/tiff/tiff_memory.h"
#include "limits/library_messages.h"

namespace imagekit::detail {
namespace {

// Leptonica's limits and defaults, so that the files it would refuse or
// treat differently are left to it.
constexpr std::uint32_t kMaxSide = 1u << 20;
constexpr double kMaxResolution = 1 << 29;
constexpr int kDefaultResolution = 300;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// The resolution as Leptonica reads it: dots per inch rounded half up, 0
// when the file gives none. False for the cases left to Leptonica.
bool ReadResolution(TIFF* tif, std::int32_t& dpiX, std::int32_t& dpiY) {
  // TIFFGetFieldDefaulted supplies libtiff's default unit when the file gives none.
  std::uint16_t unit = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  float x = 0, y = 0;
  const bool hasX = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) != 0;
  const bool hasY = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) != 0;
  if (!hasX && !hasY) {
    dpiX = dpiY = 0;
    return true;
  }
  // Declined: only one of the two values, a unit other than inches, or a NaN.
  if (!hasX || !hasY || unit != RESUNIT_INCH || std::isnan(x) || std::isnan(y)) return false;
  if (x < 0 || x > kMaxResolution || y < 0 || y > kMaxResolution) return false;
  // The values are at least 0 here, so adding 0.5 and truncating rounds half up: 299.5 gives 300,
  // and 299.4 gives 299.
  dpiX = static_cast<std::int32_t>(static_cast<double>(x) + 0.5);
  dpiY = static_cast<std::int32_t>(static_cast<double>(y) + 0.5);
  return true;
}

// Whether the current directory is a plain G4 image that the codec reads
// as the general path would.
bool IsPlainG4(TIFF* tif, std::uint32_t& width, std::uint32_t& height) {
  // Photometric and orientation are read without defaults and keep these starting values when the
  // file lacks them, so such a file counts as min-is-white, top-left.
  std::uint16_t format = 0, compression = 0, bits = 0, samples = 0, fillOrder = 0;
  std::uint16_t photometric = PHOTOMETRIC_MINISWHITE, orientation = ORIENTATION_TOPLEFT;
  std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation);
  // A directory without both sides is declined.
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height)) {
    return false;
  }
  // Every condition must hold; any colour map declines the page, and the pixel count is multiplied
  // in 64 bits.
  return format == SAMPLEFORMAT_UINT && !TIFFIsTiled(tif) && compression == COMPRESSION_CCITTFAX4 &&
         bits == 1 && samples == 1 && fillOrder == FILLORDER_MSB2LSB &&
         photometric == PHOTOMETRIC_MINISWHITE && orientation == ORIENTATION_TOPLEFT &&
         !TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) && width > 0 && height > 0 &&
         width <= kMaxSide && height <= kMaxSide &&
         static_cast<std::int64_t>(width) * height <= kMaxPixels;
}

}  // namespace

std::optional<Image> DecodeG4Directory(TIFF* tif, const std::uint8_t* data, std::size_t size,
                                       G4Damage* damage) {
  std::uint32_t width = 0, height = 0;
  if (!IsPlainG4(tif, width, height)) return std::nullopt;
  Image image;
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  image.bitsPerPixel = 1;
  image.stride = Image::StrideFor(image.width, 1);
  image.palette = {kWhite, kBlack};
  if (!ReadResolution(tif, image.dpiX, image.dpiY)) return std::nullopt;

  std::uint32_t rowsPerStrip = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  // Clamped to 1 through height. For height 100 and 64 rows a strip, there are (100 + 63) / 64 = 2
  // strips, and the second holds 36 rows.
  rowsPerStrip = std::min(std::max(rowsPerStrip, 1u), height);
  const std::uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
  std::uint64_t* offsets = nullptr;
  std::uint64_t* counts = nullptr;
  // The file's strip count must match the one computed from the rows per strip, or the page is
  // declined.
  if (TIFFNumberOfStrips(tif) != strips || !TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) ||
      !TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) || !offsets || !counts) {
    return std::nullopt;
  }
  image.pixels.resize(static_cast<std::size_t>(image.stride) * height);
  for (std::uint32_t s = 0; s < strips; ++s) {
    const std::uint32_t firstRow = s * rowsPerStrip;
    // Written so that offset plus count is never added and cannot overflow: a strip is cut when
    // its start or its end lies past the file.
    const bool cut = offsets[s] > size || counts[s] > size - offsets[s];
    if (cut && !damage) return std::nullopt;
    // A strip that the file cuts short decodes as far as its data goes: its
    // rows may all be there still.
    const std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(offsets[s], size));
    // Clipped to the bytes the file holds. With size 1000, offset 900 and count 300, 100 bytes are
    // decoded; an offset past the end gives 0 bytes.
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(counts[s], size - at));
    G4Rows rows;
    rows.data = image.pixels.data() + static_cast<std::size_t>(firstRow) * image.stride;
    rows.stride = static_cast<std::size_t>(image.stride);
    rows.width = image.width;
    // The last strip may be shorter: height - firstRow.
    rows.height = static_cast<std::int32_t>(std::min(rowsPerStrip, height - firstRow));
    std::int32_t wholeRows = 0;
    // On failure, `wholeRows` counts within the strip. With 64-row strips, failing in strip 2
    // after 10 whole rows gives 74, reported as bad data in row 75.
    if (!DecodeG4Strip(data + at, count, rows, &wholeRows)) {
      if (!damage) return std::nullopt;
      damage->wholeRows = static_cast<std::int32_t>(firstRow) + wholeRows;
      damage->reason = cut ? "strip " + std::to_string(s + 1) + " is cut short"
                           : "bad G4 data in row " + std::to_string(damage->wholeRows + 1);
      // The damaged image is returned at once, and later strips are not decoded.
      return image;
    }
  }
  return image;
}

std::optional<std::vector<Image>> DecodeG4Tiff(const std::uint8_t* data, std::size_t size,
                                               bool allPages, G4Damage* damage) {
  MessageCapture capture;  // libtiff's warnings are of no use here
  MemoryFile file;
  file.input = data;
  file.size = size;
  // The "m" flag keeps libtiff from mapping the file, so every read goes through the memory
  // callbacks.
  TiffPtr tif = OpenMemory(file, "rm");
  if (!tif) return std::nullopt;
  std::optional<Image> page = DecodeG4Directory(tif.get(), data, size, damage);
  // With `allPages`, a file with a second directory is declined. A declined file clears `damage`,
  // so the caller never sees a reason for a page it did not get.
  if (!page || (allPages && !TIFFLastDirectory(tif.get()))) {
    if (damage) *damage = {};
    return std::nullopt;
  }
  std::vector<Image> pages;
  pages.push_back(std::move(*page));
  return pages;
}

bool WriteG4Directory(TIFF* t, const Image& page) {
  if (!page.valid() || page.bitsPerPixel != 1 || page.palette.size() < 2 ||
      page.stride < Image::StrideFor(page.width, 1) ||
      page.pixels.size() < static_cast<std::size_t>(page.stride) * page.height ||
      static_cast<std::uint32_t>(page.width) > kMaxSide ||
      static_cast<std::uint32_t>(page.height) > kMaxSide) {
    return false;
  }
  // `whiteBit` is the page's bit value for white, which lets EncodeG4Strip write min-is-white
  // data: white-then-black gives 0 and black-then-white gives 1. Any other palette is declined.
  std::uint8_t whiteBit = 0;
  if (page.palette[0] == kWhite && page.palette[1] == kBlack) {
    whiteBit = 0;
  } else if (page.palette[0] == kBlack && page.palette[1] == kWhite) {
    whiteBit = 1;
  } else {
    return false;
  }
  // The whole page becomes one strip, matching ROWSPERSTRIP set to the page height below.
  const std::vector<std::uint8_t> strip = EncodeG4Strip(
      page.pixels.data(), static_cast<std::size_t>(page.stride), page.width, page.height, whiteBit);
  // The fields and their order as Leptonica sets them.
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, static_cast<std::uint32_t>(RESUNIT_INCH));
  // A resolution of 0 is written as 300 dpi.
  TIFFSetField(t, TIFFTAG_XRESOLUTION,
               static_cast<double>(page.dpiX ? page.dpiX : kDefaultResolution));
  TIFFSetField(t, TIFFTAG_YRESOLUTION,
               static_cast<double>(page.dpiY ? page.dpiY : kDefaultResolution));
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.height));
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(1));
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(1));
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(page.height));
  // The coded bytes go in as strip 0 as they stand; libtiff's codec does not recode them, and a
  // negative result means failure.
  return TIFFWriteRawStrip(t, 0, const_cast<std::uint8_t*>(strip.data()),
                           static_cast<tmsize_t>(strip.size())) >= 0;
}

std::optional<std::vector<std::uint8_t>> EncodeG4Tiff(const Image& page) {
  MessageCapture capture;
  std::vector<std::uint8_t> bytes;
  // Only a guess at the output length; the vector grows as WriteMemory needs.
  bytes.reserve(static_cast<std::size_t>(page.stride) * static_cast<std::size_t>(page.height) / 8 +
                512);
  MemoryFile file;
  file.output = &bytes;
  {
    // The handle lives in this block, so it is closed before `file.size` is read below.
    TiffPtr tif = OpenMemory(file, "w");
    if (!tif || !WriteG4Directory(tif.get(), page)) return std::nullopt;
    // What closing does, with its result checked: the directory goes last.
    if (!TIFFFlush(tif.get())) return std::nullopt;
  }
  // The bytes are set to the file's length as the handle recorded it.
  bytes.resize(file.size);
  return bytes;
}

}  // namespace imagekit::detail
