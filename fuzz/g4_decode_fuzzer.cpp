// SPDX-License-Identifier: Apache-2.0
// Feeds arbitrary bytes to the image layer's G4 decoder and to libtiff's, as
// one strip of a page whose width and height come from the first bytes.
//
// Checks: a strip the layer's decoder accepts decodes in libtiff to the same
// rows without a report of damage; one it refuses has rows decoded whole
// that libtiff decodes alike. (libtiff repairs what the layer refuses, so a
// refusal alone says nothing of libtiff.)
#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "codecs/ccitt/g4_codec.h"
#include "codecs/tiff/tiff_memory.h"
#include "fuzz_checks.h"
#include "limits/library_messages.h"

namespace {

using imagekit::detail::DecodeDamage;
using imagekit::detail::G4Rows;
using imagekit::detail::MemoryFile;
using ostrel::fuzz::Require;

// The rows libtiff decodes from `strip`, one bit per pixel, 1 for black;
// `damaged` says whether libtiff reported anything.
std::vector<std::uint8_t> LibtiffRows(const std::uint8_t* strip, std::size_t size,
                                      std::uint32_t width, std::uint32_t height, bool& damaged) {
  std::vector<std::uint8_t> file;
  MemoryFile out;
  out.output = &file;
  {
    imagekit::detail::TiffPtr tif = imagekit::detail::OpenMemory(out, "w");
    Require(tif != nullptr, "a TIFF is written in memory");
    TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, height);
    TIFFWriteRawStrip(tif.get(), 0, const_cast<std::uint8_t*>(strip), static_cast<tmsize_t>(size));
    TIFFWriteDirectory(tif.get());
  }
  MemoryFile in;
  in.input = file.data();
  in.size = file.size();
  imagekit::detail::TiffPtr tif = imagekit::detail::OpenMemory(in, "r");
  Require(tif != nullptr, "the written TIFF opens");
  const std::size_t stride = (width + 7) / 8;
  std::vector<std::uint8_t> rows(stride * height, 0);
  DecodeDamage damage;
  const tmsize_t read =
      TIFFReadEncodedStrip(tif.get(), 0, rows.data(), static_cast<tmsize_t>(rows.size()));
  damaged = damage.Found() || read != static_cast<tmsize_t>(rows.size());
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint32_t width = 1 + (ostrel::fuzz::Le16(data) % 2048);
  const std::uint32_t height = 1 + data[2] % 64;
  const std::uint8_t* strip = data + 3;
  const std::size_t stripSize = size - 3;

  const std::size_t stride = (width + 7) / 8;
  std::vector<std::uint8_t> ours(stride * height, 0);
  G4Rows rows;
  rows.data = ours.data();
  rows.stride = stride;
  rows.width = static_cast<std::int32_t>(width);
  rows.height = static_cast<std::int32_t>(height);
  std::int32_t wholeRows = 0;
  const bool accepted = imagekit::detail::DecodeG4Strip(strip, stripSize, rows, &wholeRows);
  Require(wholeRows >= 0 && wholeRows <= rows.height, "whole rows within the page");
  Require(!accepted || wholeRows == rows.height, "an accepted strip is whole");

  bool damaged = false;
  const std::vector<std::uint8_t> theirs = LibtiffRows(strip, stripSize, width, height, damaged);
  if (accepted) Require(!damaged, "libtiff finds no damage in an accepted strip");
  // Bits past the width: the layer leaves them white, libtiff may not.
  const std::uint8_t lastMask = static_cast<std::uint8_t>(0xff00 >> (((width - 1) % 8) + 1));
  for (std::int32_t y = 0; y < wholeRows; ++y) {
    const std::uint8_t* a = ours.data() + static_cast<std::size_t>(y) * stride;
    const std::uint8_t* b = theirs.data() + static_cast<std::size_t>(y) * stride;
    Require(std::memcmp(a, b, stride - 1) == 0 &&
                (a[stride - 1] & lastMask) == (b[stride - 1] & lastMask),
            "the rows decoded whole are libtiff's");
  }
  return 0;
}
