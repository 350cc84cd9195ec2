// SPDX-License-Identifier: Apache-2.0
// Encoding and saving: TIFF and PNG through libtiff and libpng directly, the
// other formats through Leptonica. Every output format is named explicitly,
// so no writer ever falls back to another format.
#include <leptonica/allheaders.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "codecs/pdf/pdf_codec.h"
#include "codecs/png/png_writer.h"
#include "codecs/tiff/tiff_pages.h"
#include "imagekit/imagekit.h"
#include "limits/library_messages.h"
#include "raster/pix_bridge.h"

namespace imagekit {
namespace {

using detail::PixPtr;

struct BytesDeleter {
  void operator()(l_uint8* bytes) const { lept_free(bytes); }
};

l_int32 LeptonicaFormat(OutputFormat format) {
  switch (format) {
    case OutputFormat::kTiffG4:
      return IFF_TIFF_G4;
    case OutputFormat::kTiff:
      return IFF_TIFF_ZIP;
    case OutputFormat::kPng:
      return IFF_PNG;
    case OutputFormat::kPnm:
      return IFF_PNM;
    case OutputFormat::kBmp:
      return IFF_BMP;
    case OutputFormat::kJpeg:
      return IFF_JFIF_JPEG;
    case OutputFormat::kPdf:
      break;
  }
  return IFF_UNKNOWN;
}

// JPEG holds neither 1-bit pixels nor palettes: widen such images first.
PixPtr PrepareForFormat(PixPtr pix, OutputFormat format) {
  if (format != OutputFormat::kJpeg) return pix;
  if (pixGetDepth(pix.get()) == 1) return PixPtr(pixConvertTo8(pix.get(), 0));
  if (pixGetColormap(pix.get())) {
    return PixPtr(pixRemoveColormap(pix.get(), REMOVE_CMAP_BASED_ON_SRC));
  }
  return pix;
}

EncodeResult Failure(std::string text) {
  EncodeResult result;
  result.error = std::move(text);
  return result;
}

}  // namespace

EncodeResult EncodeFastPng(const Image& image) {
  return detail::EncodePng(image, true);
}

EncodeResult Encode(const std::vector<Image>& pages, OutputFormat format, const PdfSource* pdf) {
  if (pages.empty()) return Failure("no image to write");
  if (format == OutputFormat::kPdf) return detail::EncodePdf(pages, pdf);
  // TIFF, of any number of pages, in one pass with each page's fields.
  if (format == OutputFormat::kTiffG4 || format == OutputFormat::kTiff) {
    return detail::EncodeTiffPages(pages, format == OutputFormat::kTiffG4);
  }
  if (pages.size() > 1) return Failure("only TIFF holds several pages");
  if (format == OutputFormat::kPng) return detail::EncodePng(pages.front());
  detail::MessageCapture capture;
  PixPtr pix = detail::PixFromImage(pages.front());
  if (!pix) return Failure("cannot convert the image for writing");
  // A page without a resolution is written at the same one in every format.
  if (pixGetXRes(pix.get()) == 0 && pixGetYRes(pix.get()) == 0) {
    pixSetResolution(pix.get(), kDefaultDpi, kDefaultDpi);
  }
  pix = PrepareForFormat(std::move(pix), format);
  if (!pix) return Failure("cannot convert the image for writing");
  l_uint8* raw = nullptr;
  std::size_t size = 0;
  const l_ok status = pixWriteMem(&raw, &size, pix.get(), LeptonicaFormat(format));
  std::unique_ptr<l_uint8, BytesDeleter> owned(raw);
  if (status != 0 || !raw) return Failure(detail::WithDetails("cannot encode the image", capture));
  EncodeResult result;
  result.bytes.assign(raw, raw + size);
  return result;
}

std::string SavePages(const std::vector<Image>& pages, const std::string& path, OutputFormat format,
                      const PdfSource* pdf) {
  EncodeResult encoded = Encode(pages, format, pdf);
  if (!encoded.error.empty()) return encoded.error;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return std::string("cannot create the file: ") + std::strerror(errno);
  const bool written =
      std::fwrite(encoded.bytes.data(), 1, encoded.bytes.size(), file) == encoded.bytes.size();
  const int writeErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(path.c_str());
    return std::string("cannot write the file: ") + std::strerror(written ? errno : writeErrno);
  }
  return {};
}

std::string Save(const Image& image, const std::string& path, OutputFormat format) {
  return SavePages({image}, path, format);
}

}  // namespace imagekit
