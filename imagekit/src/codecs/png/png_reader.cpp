// SPDX-License-Identifier: Apache-2.0
#include "codecs/png/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "codecs/png/png_structs.h"
#include "limits/page_budget.h"
#include "limits/partial_page.h"

namespace imagekit::detail {
namespace {

struct PngReadState {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
  std::string error;
  // Rows of the image that hold their final pixels (all of them once an
  // interlaced image's last pass has begun; none before).
  std::int32_t rowsDone = 0;
  // Set when the page is refused before decoding: the whole error text.
  std::string refusal;
  // One row of palette indices, a byte each, for pages packed to 1 bit here.
  std::vector<png_byte> indices;
};

extern "C" void PngRead(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
  if (length > state->size - state->at) png_error(png, "the file is truncated");
  std::memcpy(out, state->data + state->at, length);
  state->at += length;
}

constexpr std::size_t kCompressedPiece = 1024;

std::vector<Rgb> GreyRamp() {
  std::vector<Rgb> palette(256);
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    palette[static_cast<std::size_t>(i)] = Rgb{v, v, v};
  }
  return palette;
}

int Brightness(const Rgb& c) {
  return c.red + c.green + c.blue;
}

// A row of 1-byte palette indices packed to 1 bit: index 0 and 1 as they
// are, an index past the palette as `outside` (the entry nearest black, as
// such pixels are black in larger palette images).
void PackIndices(const png_byte* indices, std::int32_t width, int outside, std::uint8_t* row) {
  for (std::int32_t x = 0; x < width; x += 8) {
    std::uint8_t byte = 0;
    for (std::int32_t bit = 0; bit < 8 && x + bit < width; ++bit) {
      const png_byte index = indices[x + bit];
      const int value = index <= 1 ? index : outside;
      byte = static_cast<std::uint8_t>(byte | value << (7 - bit));
    }
    row[x / 8] = byte;
  }
}

void UnpackIndices(const std::uint8_t* row, std::int32_t width, png_byte* indices) {
  for (std::int32_t x = 0; x < width; ++x) indices[x] = (row[x / 8] >> (7 - x % 8)) & 1;
}

// Runs the libpng calls; a libpng error jumps back here, so nothing in this
// function may own memory of its own (the image is the caller's).
bool ReadInto(PngReader& reader, PngReadState& state, Image& image) {
  png_structp png = reader.png();
  png_infop info = reader.info();
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, 1u << 30, 1u << 30);
  // Compressed data is taken in small pieces, so the rows before a cut or a
  // damaged piece are decoded before the error stops the reading.
  png_set_compression_buffer_size(png, kCompressedPiece);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (static_cast<std::int64_t>(width) * height > kMaxPixels) {
    png_error(png, "the image is larger than the pixel limit");
  }
  const int depth = png_get_bit_depth(png, info);
  const int colourType = png_get_color_type(png, info);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_colorp paletteEntries = nullptr;
  int paletteCount = 0;
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_get_PLTE(png, info, &paletteEntries, &paletteCount);
  }

  // Two-colour pages stay 1 bit whatever their depth in the file: rows of
  // 1-bit files as stored, deeper palette rows packed here.
  const bool twoColourPalette =
      colourType == PNG_COLOR_TYPE_PALETTE && !transparency && paletteCount <= 2;
  const bool packHere = twoColourPalette && depth > 1;
  int bitsPerPixel = 24;
  int outside = 0;
  if (depth == 1 && !transparency && colourType == PNG_COLOR_TYPE_GRAY) {
    bitsPerPixel = 1;
    image.palette = {Rgb{0, 0, 0}, Rgb{255, 255, 255}};
  } else if (twoColourPalette) {
    bitsPerPixel = 1;
    image.palette.assign(2, Rgb{});
    for (int i = 0; i < paletteCount; ++i) {
      image.palette[static_cast<std::size_t>(i)] =
          Rgb{paletteEntries[i].red, paletteEntries[i].green, paletteEntries[i].blue};
    }
    outside = Brightness(image.palette[1]) < Brightness(image.palette[0]) ? 1 : 0;
    if (packHere) png_set_packing(png);
  } else if (colourType == PNG_COLOR_TYPE_PALETTE && !transparency) {
    bitsPerPixel = 8;
    png_set_packing(png);
    image.palette.assign(256, Rgb{});
    for (int i = 0; i < paletteCount && i < 256; ++i) {
      image.palette[static_cast<std::size_t>(i)] =
          Rgb{paletteEntries[i].red, paletteEntries[i].green, paletteEntries[i].blue};
    }
  } else {
    png_set_strip_16(png);
    png_set_expand(png);  // palette to colour, grey to 8 bits, tRNS to alpha
    if ((colourType & PNG_COLOR_MASK_ALPHA) || transparency) {
      png_color_16 white{};
      white.red = white.green = white.blue = white.gray = 255;
      png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
      bitsPerPixel = 8;
      image.palette = GreyRamp();
    } else {
      png_set_bgr(png);
    }
  }
  if (!PageFitsBudget(width, height, bitsPerPixel, state.refusal)) return false;
  // Interlace handling is a transformation: libpng plans the passes' rows
  // when the transformations are settled, so it comes before the update.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  image.bitsPerPixel = bitsPerPixel;
  image.stride = Image::StrideFor(image.width, bitsPerPixel);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  if (packHere ? rowBytes != width : rowBytes > static_cast<std::size_t>(image.stride)) {
    png_error(png, "unexpected row layout");
  }
  if (packHere) state.indices.resize(rowBytes);
  // Rows are read one at a time: no table of row pointers. A plain image's
  // buffer grows with the rows that arrive; an interlaced one's passes
  // touch every row from the first, so it is made whole at once.
  if (passes > 1) MakeRoomForRows(image, image.height);
  for (int pass = 0; pass < passes; ++pass) {
    for (std::int32_t y = 0; y < image.height; ++y) {
      if (passes == 1) MakeRoomForRows(image, y + 1);
      std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
      if (packHere) {
        // A pass fills in some pixels of a row and keeps the others.
        if (passes > 1) UnpackIndices(row, image.width, state.indices.data());
        png_read_row(png, state.indices.data(), nullptr);
        PackIndices(state.indices.data(), image.width, outside, row);
      } else {
        png_read_row(png, row, nullptr);
      }
      if (passes == 1) state.rowsDone = y + 1;
    }
  }
  state.rowsDone = image.height;
  const png_uint_32 dpiX = png_get_x_pixels_per_inch(png, info);
  const png_uint_32 dpiY = png_get_y_pixels_per_inch(png, info);
  image.dpiX = static_cast<std::int32_t>(dpiX);
  image.dpiY = static_cast<std::int32_t>(dpiY);
  return true;
}

}  // namespace

Image DecodePng(const std::uint8_t* data, std::size_t size, bool acceptPartial,
                std::string& error) {
  PngReadState state;
  state.data = data;
  state.size = size;
  PngReader reader(state.error);
  if (!reader.png() || !reader.info()) {
    error = "out of memory";
    return {};
  }
  png_set_read_fn(reader.png(), &state, PngRead);
  Image image;
  if (ReadInto(reader, state, image)) return image;
  if (!state.refusal.empty()) {
    error = state.refusal;
    return {};
  }
  if (state.rowsDone == 0 || image.height == 0) {
    error = "cannot decode the PNG data: " + state.error;
    return {};
  }
  if (!acceptPartial) {
    error = NotWhole("PNG page", state.rowsDone, image.height, state.error);
    return {};
  }
  CompleteWithWhite(image, state.rowsDone);
  return image;
}

}  // namespace imagekit::detail
