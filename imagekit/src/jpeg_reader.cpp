// JPEG decoding through libjpeg with an error manager that keeps the message.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "png_reader.h"

namespace imagekit::detail {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;  // first member: libjpeg sees only this part
  std::jmp_buf jump;
  std::string message;
};

extern "C" void JpegErrorExit(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  manager->message = text;
  std::longjmp(manager->jump, 1);
}

// Warnings (a truncated file is one) are not printed; the rows that could
// not be decoded stay grey, as libjpeg leaves them.
extern "C" void JpegSilent(j_common_ptr) {}
extern "C" void JpegSilentLevel(j_common_ptr, int) {}

// Owns the decompressor.
struct Decompressor {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  Decompressor() {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrorExit;
    errors.base.output_message = JpegSilent;
    errors.base.emit_message = JpegSilentLevel;
  }
  ~Decompressor() { jpeg_destroy_decompress(&info); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
};

// The libjpeg calls; an error jumps back here, so nothing here owns memory
// of its own.
bool ReadInto(Decompressor& d, const std::uint8_t* data, std::size_t size, Image& image,
              std::vector<JSAMPLE>& cmykRow) {
  if (setjmp(d.errors.jump)) return false;
  jpeg_create_decompress(&d.info);
  jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&d.info, TRUE);
  if (static_cast<std::int64_t>(d.info.image_width) * d.info.image_height > kMaxPixels) {
    d.errors.message = "the image is larger than the pixel limit";
    return false;
  }
  const bool grey = d.info.jpeg_color_space == JCS_GRAYSCALE;
  const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
  d.info.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_start_decompress(&d.info);
  image.width = static_cast<std::int32_t>(d.info.output_width);
  image.height = static_cast<std::int32_t>(d.info.output_height);
  image.bitsPerPixel = grey ? 8 : 24;
  image.stride = Image::StrideFor(image.width, image.bitsPerPixel);
  if (grey) {
    image.palette.resize(256);
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      image.palette[static_cast<std::size_t>(i)] = Rgb{v, v, v};
    }
  }
  image.pixels.assign(static_cast<std::size_t>(image.stride) * image.height, 0);
  if (cmyk) cmykRow.resize(static_cast<std::size_t>(image.width) * 4);
  while (d.info.output_scanline < d.info.output_height) {
    std::uint8_t* out =
        image.pixels.data() + static_cast<std::size_t>(d.info.output_scanline) * image.stride;
    JSAMPROW row = cmyk ? cmykRow.data() : out;
    jpeg_read_scanlines(&d.info, &row, 1);
    if (cmyk) {
      // Adobe writes CMYK inverted: each channel already holds 255 - ink.
      for (std::int32_t x = 0; x < image.width; ++x) {
        const JSAMPLE* p = &cmykRow[static_cast<std::size_t>(x) * 4];
        out[3 * x] = static_cast<std::uint8_t>(p[2] * p[3] / 255);
        out[3 * x + 1] = static_cast<std::uint8_t>(p[1] * p[3] / 255);
        out[3 * x + 2] = static_cast<std::uint8_t>(p[0] * p[3] / 255);
      }
    }
  }
  jpeg_finish_decompress(&d.info);
  if (d.info.density_unit == 1) {
    image.dpiX = d.info.X_density;
    image.dpiY = d.info.Y_density;
  } else if (d.info.density_unit == 2) {
    image.dpiX = static_cast<std::int32_t>(d.info.X_density * 2.54 + 0.5);
    image.dpiY = static_cast<std::int32_t>(d.info.Y_density * 2.54 + 0.5);
  }
  return true;
}

}  // namespace

Image DecodeJpeg(const std::uint8_t* data, std::size_t size, std::string& error) {
  Decompressor d;
  Image image;
  std::vector<JSAMPLE> cmykRow;
  if (!ReadInto(d, data, size, image, cmykRow)) {
    error = "cannot decode the JPEG data: " + d.errors.message;
    return {};
  }
  return image;
}

}  // namespace imagekit::detail
