// SPDX-License-Identifier: Apache-2.0
#include "pages/decode.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <array>
#include <optional>

#include "codecs/bmp/bmp_rows.h"
#include "codecs/gif/gif_rows.h"
#include "codecs/jpeg/jpeg_reader.h"
#include "codecs/magick/emf_decoder.h"
#include "codecs/magick/magick_codec.h"
#include "codecs/pdf/pdf_codec.h"
#include "codecs/pgx/pgx_reader.h"
#include "codecs/png/png_reader.h"
#include "codecs/pnm/pnm_rows.h"
#include "codecs/tiff/tiff_pages.h"
#include "limits/declared_size.h"
#include "limits/library_messages.h"
#include "limits/page_budget.h"
#include "limits/partial_page.h"
#include "pages/detect.h"
#include "raster/pix_bridge.h"

namespace imagekit::detail {

namespace {

PagesResult Failed(std::string error) {
  PagesResult result;
  result.error = std::move(error);
  return result;
}

PagesResult OnePage(Image image, Format format, const std::string& error) {
  if (!image.valid()) return Failed(error.empty() ? "cannot decode the image" : error);
  PagesResult result;
  result.pages.push_back(std::move(image));
  result.format = format;
  return result;
}

bool LeptonicaFormatMatches(Format format, l_int32 found) {
  switch (format) {
    case Format::kBmp:
      return found == IFF_BMP;
    case Format::kGif:
      return found == IFF_GIF;
    case Format::kJpeg:
      return found == IFF_JFIF_JPEG;
    case Format::kPng:
      return found == IFF_PNG;
    case Format::kTiff:
      return L_FORMAT_IS_TIFF(found);
    case Format::kPnm:
      return found == IFF_PNM;
    case Format::kJp2:
    case Format::kJpc:
      return found == IFF_JP2;
    default:
      return false;
  }
}

// A page read row by row by one of the layer's own readers: whole, or cut
// short or bad, which is an error unless partial pages are accepted (and
// some rows are whole). Rows stored bottom row first are turned the right
// way up once the page is complete.
PagesResult RowsRead(Format format, Image image, std::int32_t rowsDone, const std::string& reason,
                     const LoadOptions& options, bool fromBottom = false) {
  if (!reason.empty()) {
    if (!options.acceptPartialPages || rowsDone == 0) {
      return Failed(
          NotWhole(std::string(FormatName(format)) + " page", rowsDone, image.height, reason));
    }
    CompleteWithWhite(image, rowsDone);
  }
  if (fromBottom) PutRowsInPageOrder(image);
  return OnePage(std::move(image), format, {});
}

// Leptonica reads a GIF file whole or not at all (its header too): when it
// fails, giflib, row by row, tells how far the first frame gets. Nothing
// when giflib cannot start the frame either.
std::optional<PagesResult> DamagedGif(const std::uint8_t* data, std::size_t size,
                                      const LoadOptions& options) {
  GifRows read = ReadGifRows(data, size);
  if (!read.readable || read.reason.empty()) return std::nullopt;
  return RowsRead(Format::kGif, std::move(read.image), read.rowsDone, read.reason, options);
}

// Leptonica reads a BMP file whole or not at all: when it fails and partial
// pages are accepted, the layer's own reader tells how far the rows get.
std::optional<PagesResult> DamagedBmp(const std::uint8_t* data, std::size_t size,
                                      const LoadOptions& options) {
  if (!options.acceptPartialPages) return std::nullopt;
  BmpRows read = ReadBmpRows(data, size);
  if (!read.readable || read.reason.empty()) return std::nullopt;
  return RowsRead(Format::kBmp, std::move(read.image), read.rowsDone, read.reason, options,
                  read.fromBottom);
}

PagesResult DecodeWithLeptonica(Format format, const std::uint8_t* data, std::size_t size,
                                bool allPages, std::int64_t pagesByteBudget,
                                const LoadOptions& options) {
  MessageCapture capture;
  const std::string wrongFormat = std::string("not a ") + FormatName(format) + " file";
  // The format probe reads a fixed number of bytes: give it a padded copy.
  std::array<l_uint8, 16> head{};
  std::copy_n(data, std::min(size, head.size()), head.begin());
  l_int32 found = IFF_UNKNOWN;
  if (findFileFormatBuffer(head.data(), &found) != 0 || !LeptonicaFormatMatches(format, found)) {
    return Failed(wrongFormat);
  }
  if ((format == Format::kJpc) != IsJpeg2000CodeStream(data, size)) return Failed(wrongFormat);
  l_int32 fileFormat = 0, w = 0, h = 0, bps = 0, spp = 0, cmap = 0;
  if (pixReadHeaderMem(data, size, &fileFormat, &w, &h, &bps, &spp, &cmap) != 0) {
    if (format == Format::kGif) {
      if (std::optional<PagesResult> read = DamagedGif(data, size, options)) return *read;
    }
    if (format == Format::kBmp) {
      if (std::optional<PagesResult> read = DamagedBmp(data, size, options)) return *read;
    }
    return Failed(
        WithDetails(std::string("cannot read the ") + FormatName(format) + " header", capture));
  }
  if (w <= 0 || h <= 0) return Failed("bad image size");
  if (static_cast<std::int64_t>(w) * h > kMaxPixels) return Failed(TooLarge(w, h));
  // The depth the page will have here: 1 bit stays, colour becomes 24 bits,
  // the rest 8 (TIFF judges each of its pages itself).
  const int bitsPerPixel = bps * spp == 1 ? 1 : spp >= 3 ? 24 : 8;
  if (std::string error; format != Format::kTiff && !PageFitsBudget(w, h, bitsPerPixel, error)) {
    return Failed(error);
  }

  if (format == Format::kTiff) {
    return DecodeTiffPages(data, size, allPages, pagesByteBudget, options);
  }
  if (format == Format::kPnm) {
    if (PnmRows read = ReadPnmRows(data, size); read.readable) {
      return RowsRead(format, std::move(read.image), read.rowsDone, read.reason, options);
    }
  }
  PixPtr pix(pixReadMem(data, size));
  if (!pix && format == Format::kGif) {
    if (std::optional<PagesResult> read = DamagedGif(data, size, options)) return *read;
  }
  if (!pix && format == Format::kBmp) {
    if (std::optional<PagesResult> read = DamagedBmp(data, size, options)) return *read;
  }
  if (!pix) {
    return Failed(
        WithDetails(std::string("cannot decode the ") + FormatName(format) + " data", capture));
  }
  std::string error;
  return OnePage(ImageFromPix(pix.get(), error), format, error);
}

PagesResult DecodeWithMagickAs(Format format, const char* coder, const std::uint8_t* data,
                               std::size_t size) {
  std::string error;
  Image image = DecodeWithMagick(data, size, coder, error);
  return OnePage(std::move(image), format, error);
}

}  // namespace

const char* FormatName(Format format) {
  switch (format) {
    case Format::kBmp:
      return "BMP";
    case Format::kGif:
      return "GIF";
    case Format::kJpeg:
      return "JPEG";
    case Format::kPng:
      return "PNG";
    case Format::kIco:
      return "ICO";
    case Format::kTiff:
      return "TIFF";
    case Format::kTga:
      return "TGA";
    case Format::kPcx:
      return "PCX";
    case Format::kWbmp:
      return "WBMP";
    case Format::kWmf:
      return "WMF/EMF";
    case Format::kJp2:
      return "JPEG 2000";
    case Format::kJpc:
      return "JPEG 2000 code stream";
    case Format::kPgx:
      return "PGX";
    case Format::kPnm:
      return "PNM";
    case Format::kRas:
      return "Sun raster";
    case Format::kPdf:
      return "PDF";
    case Format::kUnknown:
      break;
  }
  return "unknown";
}

PagesResult DecodeAs(Format format, const std::uint8_t* data, std::size_t size, bool allPages,
                     std::int64_t pagesByteBudget, const LoadOptions& options) {
  if (!data || size == 0) return Failed("the file is empty");
  switch (format) {
    case Format::kPng:
    case Format::kJpeg: {
      if (DetectFormat(data, size) != format) {
        return Failed(std::string("not a ") + FormatName(format) + " file");
      }
      std::string error;
      if (format == Format::kPng && !PngSizeAllowed(data, size, error)) return Failed(error);
      Image image = format == Format::kPng
                        ? DecodePng(data, size, options.acceptPartialPages, error)
                        : DecodeJpeg(data, size, options.acceptPartialPages, error);
      return OnePage(std::move(image), format, error);
    }
    case Format::kBmp: {
      // A BMP file cut short is judged by its rows when partial pages are
      // accepted, as a PNM one is.
      std::string error;
      if (!options.acceptPartialPages && !BmpSizeAllowed(data, size, error)) return Failed(error);
      return DecodeWithLeptonica(format, data, size, allPages, pagesByteBudget, options);
    }
    case Format::kGif:
    case Format::kPnm: {
      // A PNM file's samples are stored plain: one cut short cannot hold
      // its size, and is judged by its rows when partial pages are accepted
      // (a page of no whole row is still refused, the page budget holds).
      std::string error;
      const bool allowed = format == Format::kGif       ? GifSizeAllowed(data, size, error)
                           : options.acceptPartialPages ? true
                                                        : PnmSizeAllowed(data, size, error);
      if (!allowed) return Failed(error);
      return DecodeWithLeptonica(format, data, size, allPages, pagesByteBudget, options);
    }
    case Format::kTiff:
    case Format::kJp2:
    case Format::kJpc:
      return DecodeWithLeptonica(format, data, size, allPages, pagesByteBudget, options);
    case Format::kIco:
      return DecodeWithMagickAs(format, "ICO", data, size);
    case Format::kTga:
      return DecodeWithMagickAs(format, "TGA", data, size);
    case Format::kPcx:
      return DecodeWithMagickAs(format, "PCX", data, size);
    case Format::kWbmp:
      return DecodeWithMagickAs(format, "WBMP", data, size);
    case Format::kRas:
      return DecodeWithMagickAs(format, "SUN", data, size);
    case Format::kWmf: {
      if (IsEnhancedMetafile(data, size)) {
        std::string error;
        Image image = DecodeEmf(data, size, error);
        return OnePage(std::move(image), format, error);
      }
      return DecodeWithMagickAs(format, "WMF", data, size);
    }
    case Format::kPgx: {
      std::string error;
      Image image = DecodePgx(data, size, error);
      return OnePage(std::move(image), format, error);
    }
    case Format::kPdf:
      if (DetectFormat(data, size) != format) return Failed("not a PDF file");
      return DecodePdf(data, size, allPages, pagesByteBudget, options.pdfDpi);
    case Format::kUnknown:
      break;
  }
  return Failed("unknown image format");
}

PagesResult DecodePhotoCd(const std::uint8_t* data, std::size_t size) {
  return DecodeWithMagickAs(Format::kUnknown, "PCD", data, size);
}

}  // namespace imagekit::detail
