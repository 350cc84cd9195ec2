// SPDX-License-Identifier: Apache-2.0
#include "codecs/png/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/png/png_structs.h"

namespace imagekit::detail {
namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

struct PngWriteState {
  std::vector<std::uint8_t>* bytes;
  std::string error;
};

extern "C" void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    state->bytes->insert(state->bytes->end(), data, data + length);
  } catch (...) {
    appended = false;
  }
  if (!appended) png_error(png, "out of memory");
}

extern "C" void PngFlush(png_structp) {}

bool IsGreyRamp(const std::vector<Rgb>& palette) {
  if (palette.size() != 256) return false;
  for (std::size_t i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    if (!(palette[i] == Rgb{v, v, v})) return false;
  }
  return true;
}

// Whether every pixel of a palette image (8 bits a pixel or fewer) is an
// index of its palette, the padding bits of each row's last byte included.
// Most bytes of an overlay are zero and are passed eight at a time.
bool IndicesWithinPalette(const Image& image) {
  const std::size_t entries = image.palette.size();
  if (entries >= (std::size_t{1} << image.bitsPerPixel)) return true;
  if (entries == 0) return false;
  const int perByte = 8 / image.bitsPerPixel;
  const unsigned mask = (1u << image.bitsPerPixel) - 1;
  std::array<bool, 256> valid{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    valid[byte] = true;
    for (int i = 0; i < perByte; ++i) {
      if (((byte >> (i * image.bitsPerPixel)) & mask) >= entries) valid[byte] = false;
    }
  }
  const std::size_t rowBytes = (static_cast<std::size_t>(image.width) * image.bitsPerPixel + 7) / 8;
  for (std::int32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
    std::size_t i = 0;
    while (i < rowBytes) {
      std::uint64_t word = 0;
      if (i + 8 <= rowBytes) std::memcpy(&word, row + i, 8);
      if (i + 8 <= rowBytes && word == 0) {
        i += 8;
        continue;
      }
      if (!valid[row[i]]) return false;
      ++i;
    }
  }
  return true;
}

std::uint32_t PixelsPerMetre(std::int32_t dpi) {
  return static_cast<std::uint32_t>(std::lround((dpi ? dpi : kDefaultDpi) / 0.0254));
}

// Runs the libpng calls; an error jumps back here, so nothing in this
// function may own memory of its own (`palette` is the caller's).
bool WriteInto(PngWriter& writer, const Image& image, std::vector<png_color>& palette, bool fast) {
  png_structp png = writer.png();
  png_infop info = writer.info();
  if (setjmp(png_jmpbuf(png))) return false;
  // The reader takes sides up to 2^30 pixels: so does the writer (libpng's
  // own default stops at 1,000,000).
  png_set_user_limits(png, 1u << 30, 1u << 30);
  int colourType = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  bool invert = false;
  if (image.bitsPerPixel == 1) {
    depth = 1;
    if (image.palette.size() >= 2 && image.palette[0] == kBlack && image.palette[1] == kWhite) {
      colourType = PNG_COLOR_TYPE_GRAY;
    } else if (image.palette.size() >= 2 && image.palette[0] == kWhite &&
               image.palette[1] == kBlack) {
      colourType = PNG_COLOR_TYPE_GRAY;
      invert = true;
    } else {
      colourType = PNG_COLOR_TYPE_PALETTE;
    }
  } else if (image.bitsPerPixel == 8) {
    colourType = IsGreyRamp(image.palette) ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
  } else if (image.bitsPerPixel == 2) {
    depth = 2;
    colourType = PNG_COLOR_TYPE_PALETTE;
  }
  if (fast) {
    // Rows mostly white: run-length matching at zlib's fastest level, no
    // filters, gives files little larger than the default's many times faster.
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), depth, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // libpng would check each pixel's index again, one at a time: for an
    // overlay that took more time than the compression.
    if (image.bitsPerPixel <= 8 && IndicesWithinPalette(image)) {
      png_set_check_for_invalid_index(png, 0);
    }
  }
  png_set_pHYs(png, info, PixelsPerMetre(image.dpiX), PixelsPerMetre(image.dpiY),
               PNG_RESOLUTION_METER);
  png_write_info(png, info);
  if (invert) png_set_invert_mono(png);
  if (image.bitsPerPixel == 24) png_set_bgr(png);
  for (std::int32_t y = 0; y < image.height; ++y) {
    png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.stride);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

EncodeResult EncodePng(const Image& image, bool fast) {
  EncodeResult result;
  if (!image.valid() ||
      image.pixels.size() < static_cast<std::size_t>(image.stride) * image.height) {
    result.error = "no image to write";
    return result;
  }
  std::vector<png_color> palette;
  for (std::size_t i = 0; i < image.palette.size() && i < 256; ++i) {
    palette.push_back(
        png_color{image.palette[i].red, image.palette[i].green, image.palette[i].blue});
  }
  PngWriteState state{&result.bytes, {}};
  PngWriter writer(state.error);
  if (!writer.png() || !writer.info()) {
    result.error = "out of memory";
    return result;
  }
  png_set_write_fn(writer.png(), &state, PngWrite, PngFlush);
  if (!WriteInto(writer, image, palette, fast)) {
    result.bytes.clear();
    result.error = "cannot encode the PNG image: " + state.error;
  }
  return result;
}

}  // namespace imagekit::detail
