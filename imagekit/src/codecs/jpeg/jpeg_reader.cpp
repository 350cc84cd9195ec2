// SPDX-License-Identifier: Apache-2.0
// JPEG decoding through libjpeg with an error manager that keeps the message.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it, and jerror.h the
// configuration jpeglib.h brings.
#include <jpeglib.h>
// (kept apart so that the order stays)
#include <jerror.h>

#include "codecs/jpeg/jpeg_reader.h"
#include "limits/declared_size.h"
#include "limits/page_budget.h"
#include "limits/partial_page.h"

namespace imagekit::detail {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;  // first member: libjpeg sees only this part
  std::jmp_buf jump;
  std::string message;
  std::string damage;    // the first warning that the data is cut short or corrupt
  bool refused = false;  // `message` refuses the declared size, in full
};

extern "C" void JpegErrorExit(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  manager->message = text;
  std::longjmp(manager->jump, 1);
}

// Whether a warning says that pixels are missing or wrong: libjpeg then goes
// on with grey or garbled rows. Other warnings (an unusual header field) leave
// the pixels whole.
bool IsDamage(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
      return true;
    default:
      return false;
  }
}

// Nothing is printed. Warnings of damage are kept: the page is then not whole.
extern "C" void JpegSilent(j_common_ptr) {}
extern "C" void JpegMessage(j_common_ptr info, int level) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  if (level >= 0 || !manager->damage.empty() || !IsDamage(info->err->msg_code)) return;
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  manager->damage = text;
}

// Owns the decompressor.
struct Decompressor {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  Decompressor() {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrorExit;
    errors.base.output_message = JpegSilent;
    errors.base.emit_message = JpegMessage;
  }
  ~Decompressor() { jpeg_destroy_decompress(&info); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
};

// The libjpeg calls; an error jumps back here, so nothing here owns memory
// of its own.
bool ReadInto(Decompressor& d, const std::uint8_t* data, std::size_t size, bool acceptPartial,
              Image& image, std::vector<JSAMPLE>& cmykRow, std::int32_t& rowsDone) {
  if (setjmp(d.errors.jump)) return false;
  jpeg_create_decompress(&d.info);
  jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&d.info, TRUE);
  d.errors.refused = true;
  if (static_cast<std::int64_t>(d.info.image_width) * d.info.image_height > kMaxPixels) {
    d.errors.message = TooLarge(d.info.image_width, d.info.image_height);
    return false;
  }
  // Huffman-coded scans spend at least one bit on each block of the first
  // component; a file that cannot hold them is refused before libjpeg sets up
  // its buffers (a progressive file's hold every coefficient of the image).
  const std::uint64_t blocks =
      (std::uint64_t{d.info.image_width} + 7) / 8 * ((std::uint64_t{d.info.image_height} + 7) / 8);
  if (!d.info.arith_code && !JpegBlocksFit(blocks, size)) {
    d.errors.message = "the JPEG file declares " + std::to_string(d.info.image_width) + " x " +
                       std::to_string(d.info.image_height) + " pixels, more than its data can hold";
    return false;
  }
  const bool grey = d.info.jpeg_color_space == JCS_GRAYSCALE;
  if (!PageFitsBudget(d.info.image_width, d.info.image_height, grey ? 8 : 24, d.errors.message)) {
    return false;
  }
  d.errors.refused = false;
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
  // The buffer grows with the rows decoded; a page that turns out damaged
  // stops at once, unless partial pages are accepted.
  if (cmyk) cmykRow.resize(static_cast<std::size_t>(image.width) * 4);
  while (d.info.output_scanline < d.info.output_height) {
    if (!d.errors.damage.empty() && !acceptPartial) return false;
    const auto y = static_cast<std::int32_t>(d.info.output_scanline);
    MakeRoomForRows(image, y + 1);
    std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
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
    if (d.errors.damage.empty()) rowsDone = y + 1;
  }
  jpeg_finish_decompress(&d.info);
  if (!d.errors.damage.empty() && !acceptPartial) return false;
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

Image DecodeJpeg(const std::uint8_t* data, std::size_t size, bool acceptPartial,
                 std::string& error) {
  Decompressor d;
  Image image;
  std::vector<JSAMPLE> cmykRow;
  std::int32_t rowsDone = 0;
  const bool read = ReadInto(d, data, size, acceptPartial, image, cmykRow, rowsDone);
  if (read && d.errors.damage.empty()) return image;
  if (d.errors.refused) {
    error = d.errors.message;
    return {};
  }
  const std::string& reason = d.errors.damage.empty() ? d.errors.message : d.errors.damage;
  if (image.height == 0 || (rowsDone == 0 && (acceptPartial || d.errors.damage.empty()))) {
    error = "cannot decode the JPEG data: " + reason;
    return {};
  }
  if (!acceptPartial) {
    error = NotWhole("JPEG page", rowsDone, image.height, reason);
    return {};
  }
  // The rows from the damage on hold what libjpeg made of it: made white.
  CompleteWithWhite(image, rowsDone);
  return image;
}

}  // namespace imagekit::detail
