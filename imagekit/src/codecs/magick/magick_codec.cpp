// SPDX-License-Identifier: Apache-2.0
#include "codecs/magick/magick_codec.h"

#include <magick/api.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "limits/declared_size.h"
#include "limits/library_messages.h"

namespace imagekit::detail {
namespace {

// Messages come back in the exception record; nothing is printed.
extern "C" void IgnoreMessage(const ExceptionType, const char*, const char*) {}

void InitialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &exception);
    DestroyExceptionInfo(&exception);
    SetWarningHandler(IgnoreMessage);
    SetErrorHandler(IgnoreMessage);
    SetMagickResourceLimit(PixelsResource, kMaxPixels);
  });
}

struct ImageInfoDeleter {
  void operator()(ImageInfo* info) const { DestroyImageInfo(info); }
};
struct ImageListDeleter {
  void operator()(::Image* image) const { DestroyImageList(image); }
};

// Owns an ExceptionInfo.
class Exception {
 public:
  Exception() { GetExceptionInfo(&info_); }
  ~Exception() { DestroyExceptionInfo(&info_); }
  Exception(const Exception&) = delete;
  Exception& operator=(const Exception&) = delete;
  ExceptionInfo* get() { return &info_; }
  std::string Text() const {
    std::string text = info_.reason ? info_.reason : "";
    if (info_.description) text += std::string(text.empty() ? "" : ": ") + info_.description;
    return text;
  }
  bool Failed() const { return info_.severity >= ErrorException; }

 private:
  ExceptionInfo info_;
};

// The declared size of the first frame, read from the header alone, checked
// before the coder decodes: the coders allocate the whole declared image
// first, so a small file could ask for gigabytes. An uncompressed WBMP stores
// one bit per pixel, so one shorter than its declared rows is truncated.
bool DeclaredSizeAllowed(const ImageInfo* info, const char* coder, const std::uint8_t* data,
                         std::size_t size, std::string& error) {
  std::unique_ptr<ImageInfo, ImageInfoDeleter> pingInfo(CloneImageInfo(info));
  if (!pingInfo) return true;
  Exception exception;
  std::unique_ptr<::Image, ImageListDeleter> header(
      PingBlob(pingInfo.get(), data, size, exception.get()));
  if (!header) return true;  // not even a header: the decoder reports it
  const std::uint64_t columns = header->columns, rows = header->rows;
  if (columns * rows > static_cast<std::uint64_t>(kMaxPixels)) {
    error = TooLarge(static_cast<std::int64_t>(columns), static_cast<std::int64_t>(rows));
    return false;
  }
  if (std::strcmp(coder, "WBMP") == 0 && (columns + 7) / 8 * rows > size) {
    error = "truncated WBMP file: shorter than the pixel rows its header declares";
    return false;
  }
  return true;
}

// The coders' text for their pixel limit names a command-line option of
// their own tools; ours names the limit.
std::string PlainText(std::string text) {
  if (text.find("-limit") != std::string::npos) {
    return "the image is larger than the limit of " + std::to_string(kMaxPixels) + " pixels";
  }
  return text;
}

}  // namespace

Image DecodeWithMagick(const std::uint8_t* data, std::size_t size, const char* coder,
                       std::string& error) {
  InitialiseOnce();
  std::unique_ptr<ImageInfo, ImageInfoDeleter> info(CloneImageInfo(nullptr));
  if (!info) {
    error = "out of memory";
    return {};
  }
  // "CODER:" names the coder outright, so content detection cannot pick another.
  std::snprintf(info->filename, sizeof info->filename, "%s:image", coder);
  std::snprintf(info->magick, sizeof info->magick, "%s", coder);
  Exception exception;
  // libwmf prints while it reads a header too; a metafile is drawn at a
  // size it declares, checked below.
  if (std::strcmp(coder, "WMF") != 0 &&
      !DeclaredSizeAllowed(info.get(), coder, data, size, error)) {
    return {};
  }
  std::unique_ptr<::Image, ImageListDeleter> frame;
  std::string printed;
  if (std::strcmp(coder, "WMF") == 0) {
    // libwmf prints its complaints itself.
    ConsoleCapture capture;
    frame.reset(BlobToImage(info.get(), data, size, exception.get()));
    printed = capture.Finish();
  } else {
    frame.reset(BlobToImage(info.get(), data, size, exception.get()));
  }
  if (!frame || exception.Failed()) {
    std::string text = PlainText(exception.Text());
    if (!printed.empty()) text += (text.empty() ? "" : " (") + printed + (text.empty() ? "" : ")");
    error = text.empty() ? std::string("not a readable ") + coder + " file" : text;
    return {};
  }
  const auto width = static_cast<std::int32_t>(frame->columns);
  const auto height = static_cast<std::int32_t>(frame->rows);
  if (width <= 0 || height <= 0 ||
      static_cast<std::int64_t>(frame->columns) * static_cast<std::int64_t>(frame->rows) >
          kMaxPixels) {
    error = "bad or too large image size";
    return {};
  }
  const std::size_t count = static_cast<std::size_t>(width) * height;
  std::vector<unsigned char> rgba(count * 4);
  if (!DispatchImage(frame.get(), 0, 0, frame->columns, frame->rows, "RGBA", CharPixel, rgba.data(),
                     exception.get())) {
    error = PlainText(exception.Text());
    if (error.empty()) error = "cannot read the decoded pixels";
    return {};
  }
  // Put transparent parts on white.
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char* p = &rgba[4 * i];
    const int alpha = frame->matte ? p[3] : 255;
    for (int c = 0; c < 3; ++c)
      p[c] = static_cast<unsigned char>((p[c] * alpha + 255 * (255 - alpha) + 127) / 255);
  }
  bool grey = true, blackAndWhite = true;
  for (std::size_t i = 0; i < count && grey; ++i) {
    const unsigned char* p = &rgba[4 * i];
    grey = p[0] == p[1] && p[1] == p[2];
    blackAndWhite = blackAndWhite && grey && (p[0] == 0 || p[0] == 255);
  }

  Image image;
  image.width = width;
  image.height = height;
  image.bitsPerPixel = blackAndWhite ? 1 : grey ? 8 : 24;
  image.stride = Image::StrideFor(width, image.bitsPerPixel);
  image.pixels.assign(static_cast<std::size_t>(image.stride) * height, 0);
  if (frame->units == PixelsPerInchResolution) {
    image.dpiX = static_cast<std::int32_t>(frame->x_resolution + 0.5);
    image.dpiY = static_cast<std::int32_t>(frame->y_resolution + 0.5);
  } else if (frame->units == PixelsPerCentimeterResolution) {
    image.dpiX = static_cast<std::int32_t>(frame->x_resolution * 2.54 + 0.5);
    image.dpiY = static_cast<std::int32_t>(frame->y_resolution * 2.54 + 0.5);
  }
  if (image.bitsPerPixel == 1) {
    image.palette = {Rgb{0, 0, 0}, Rgb{255, 255, 255}};
  } else if (image.bitsPerPixel == 8) {
    image.palette.resize(256);
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      image.palette[static_cast<std::size_t>(i)] = Rgb{v, v, v};
    }
  }
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
    const unsigned char* in = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (std::int32_t x = 0; x < width; ++x) {
      const unsigned char* p = in + 4 * x;
      if (image.bitsPerPixel == 1) {
        if (p[0] == 255) out[x >> 3] = static_cast<std::uint8_t>(out[x >> 3] | (0x80 >> (x & 7)));
      } else if (image.bitsPerPixel == 8) {
        out[x] = p[0];
      } else {
        out[3 * x] = p[2];
        out[3 * x + 1] = p[1];
        out[3 * x + 2] = p[0];
      }
    }
  }
  return image;
}

}  // namespace imagekit::detail
