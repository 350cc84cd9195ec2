// SPDX-License-Identifier: Apache-2.0
#include "codecs/tiff/tiff_pages.h"

#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "codecs/tiff/tiff_deflate_check.h"
#include "codecs/tiff/tiff_g4.h"
#include "codecs/tiff/tiff_memory.h"
#include "limits/declared_size.h"
#include "limits/library_messages.h"
#include "limits/page_budget.h"
#include "limits/partial_page.h"
#include "raster/pix_bridge.h"

namespace imagekit::detail {
namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr int kDefaultResolution = 300;

PagesResult Failed(std::string error) {
  PagesResult result;
  result.error = std::move(error);
  return result;
}

std::string PageName(int page) {
  return "TIFF page " + std::to_string(page + 1);
}

std::string OverBudget(int page, std::int64_t budget) {
  return "the pages up to page " + std::to_string(page + 1) + " hold more than " +
         std::to_string(budget) + " bytes of pixels, the limit for one file";
}

std::vector<Rgb> GreyRamp() {
  std::vector<Rgb> palette(256);
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    palette[static_cast<std::size_t>(i)] = Rgb{v, v, v};
  }
  return palette;
}

// The descriptive fields of the current directory.
PageInfo ReadPageInfo(TIFF* tif) {
  PageInfo info;
  const char* text = nullptr;
  if (TIFFGetField(tif, TIFFTAG_DOCUMENTNAME, &text) && text) info.documentName = text;
  if (TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &text) && text) info.imageDescription = text;
  if (TIFFGetField(tif, TIFFTAG_ARTIST, &text) && text) info.artist = text;
  std::uint16_t number = 0, count = 0;
  if (TIFFGetField(tif, TIFFTAG_PAGENUMBER, &number, &count)) {
    info.pageNumber = number;
    info.pageCount = count;
  }
  std::uint16_t unit = 0;
  if (TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit)) info.resolutionUnit = unit;
  return info;
}

// Dots per inch, rounded half up, as Leptonica reads them: centimetres are
// converted, other units taken as inches; 0 when the file gives none.
void ReadResolution(TIFF* tif, Image& image) {
  std::uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  float x = 0, y = 0;
  if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y)) {
    return;
  }
  const double scale = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
  const auto toDpi = [scale](float value) {
    const double dpi = value * scale;
    return std::isfinite(dpi) && dpi > 0 && dpi < 1e6 ? static_cast<std::int32_t>(dpi + 0.5) : 0;
  };
  image.dpiX = toDpi(x);
  image.dpiY = toDpi(y);
}

// How a page of a multi-page file is read: the common layouts row by row,
// the others (colour, tiles, other orientations, 16 bits) through libtiff's
// RGBA reader as 24-bit colour.
enum class Layout { kBilevel, kGrey, kPalette, kColour };

struct Directory {
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
  Layout layout = Layout::kColour;
};

Directory ReadDirectory(TIFF* tif) {
  Directory d;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &d.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &d.height);
  std::uint16_t planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
  std::uint16_t format = SAMPLEFORMAT_UINT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &d.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &d.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &d.photometric);
  const bool rows = !TIFFIsTiled(tif) && planar == PLANARCONFIG_CONTIG && d.samples == 1 &&
                    orientation == ORIENTATION_TOPLEFT && format == SAMPLEFORMAT_UINT;
  const bool grey =
      d.photometric == PHOTOMETRIC_MINISWHITE || d.photometric == PHOTOMETRIC_MINISBLACK;
  if (rows && grey && d.bits == 1) {
    d.layout = Layout::kBilevel;
  } else if (rows && grey && d.bits == 8) {
    d.layout = Layout::kGrey;
  } else if (rows && d.photometric == PHOTOMETRIC_PALETTE &&
             (d.bits == 1 || d.bits == 2 || d.bits == 4 || d.bits == 8)) {
    d.layout = Layout::kPalette;
  }
  return d;
}

int BitsPerPixelOf(Layout layout) {
  return layout == Layout::kBilevel ? 1 : layout == Layout::kColour ? 24 : 8;
}

// The colour map of a palette directory; its entries are 16 bits, or 8 bits
// in files whose values all stay below 256.
std::vector<Rgb> ReadPalette(TIFF* tif, int bits) {
  std::vector<Rgb> palette(256, kBlack);
  std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) {
    return palette;
  }
  const std::size_t entries = std::size_t{1} << bits;
  bool eightBit = true;
  for (std::size_t i = 0; i < entries; ++i)
    eightBit &= red[i] < 256 && green[i] < 256 && blue[i] < 256;
  const int shift = eightBit ? 0 : 8;
  for (std::size_t i = 0; i < entries; ++i) {
    palette[i] = Rgb{static_cast<std::uint8_t>(red[i] >> shift),
                     static_cast<std::uint8_t>(green[i] >> shift),
                     static_cast<std::uint8_t>(blue[i] >> shift)};
  }
  return palette;
}

// One stored row into the image's row.
void ConvertRow(const Directory& d, const std::uint8_t* in, std::uint8_t* out) {
  const std::size_t width = d.width;
  switch (d.layout) {
    case Layout::kBilevel: {
      const std::size_t bytes = (width + 7) / 8;
      std::memcpy(out, in, bytes);
      if (width % 8) out[bytes - 1] &= static_cast<std::uint8_t>(0xff00 >> (width % 8));
      break;
    }
    case Layout::kGrey:
      for (std::size_t x = 0; x < width; ++x) {
        out[x] = d.photometric == PHOTOMETRIC_MINISWHITE ? static_cast<std::uint8_t>(255 - in[x])
                                                         : in[x];
      }
      break;
    case Layout::kPalette:
      for (std::size_t x = 0; x < width; ++x) {
        const std::size_t bit = x * d.bits;
        const int shift = 8 - d.bits - static_cast<int>(bit % 8);
        out[x] = static_cast<std::uint8_t>((in[bit / 8] >> shift) & ((1 << d.bits) - 1));
      }
      break;
    case Layout::kColour:
      break;
  }
}

// Reads the current directory row by row. `rowsDone` counts the rows read
// whole before a failure or a decoder's report of damage.
bool ReadRows(TIFF* tif, const Directory& d, Image& image, std::int32_t& rowsDone,
              const DecodeDamage& damage, std::string& reason) {
  const tmsize_t lineSize = TIFFScanlineSize(tif);
  if (lineSize <= 0) {
    reason = "bad row size";
    return false;
  }
  std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
  for (std::uint32_t y = 0; y < d.height; ++y) {
    const bool read = TIFFReadScanline(tif, line.data(), y, 0) >= 0;
    if (!read || damage.Found()) {
      reason = damage.Found() ? damage.Text() : "cannot read row " + std::to_string(y + 1);
      return false;
    }
    MakeRoomForRows(image, static_cast<std::int32_t>(y) + 1);
    ConvertRow(d, line.data(), image.pixels.data() + static_cast<std::size_t>(y) * image.stride);
    rowsDone = static_cast<std::int32_t>(y) + 1;
  }
  return true;
}

// Reads the current directory through libtiff's RGBA reader, as colour on
// white. It cannot tell which rows are whole: damage fails the page.
bool ReadColour(TIFF* tif, const Directory& d, Image& image, const DecodeDamage& damage,
                std::string& reason) {
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(d.width) * d.height);
  if (!TIFFReadRGBAImageOriented(tif, d.width, d.height, raster.data(), ORIENTATION_TOPLEFT, 1) ||
      damage.Found()) {
    reason = damage.Found() ? damage.Text() : "cannot read the pixels";
    return false;
  }
  image.pixels.assign(static_cast<std::size_t>(image.stride) * d.height, 0);
  for (std::uint32_t y = 0; y < d.height; ++y) {
    std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
    for (std::uint32_t x = 0; x < d.width; ++x) {
      const std::uint32_t p = raster[static_cast<std::size_t>(y) * d.width + x];
      const std::uint32_t alpha = TIFFGetA(p);
      const auto over = [alpha](std::uint32_t c) {
        return static_cast<std::uint8_t>((c * alpha + 255 * (255 - alpha) + 127) / 255);
      };
      out[3 * x] = over(TIFFGetB(p));
      out[3 * x + 1] = over(TIFFGetG(p));
      out[3 * x + 2] = over(TIFFGetR(p));
    }
  }
  return true;
}

// A page that did not decode whole: refused, or, when partial pages are
// accepted and some rows are whole, kept with the rest white.
bool KeepPartial(Image& image, std::int32_t wholeRows, const std::string& reason, int page,
                 const LoadOptions& options, std::string& error) {
  if (options.acceptPartialPages && wholeRows > 0) {
    CompleteWithWhite(image, wholeRows);
    return true;
  }
  error = NotWhole(PageName(page), wholeRows, image.height, reason);
  return false;
}

// The current directory as a page, read by this layer row by row.
bool ReadPage(TIFF* tif, const Directory& d, int page, const LoadOptions& options, Image& image,
              std::string& error) {
  image.width = static_cast<std::int32_t>(d.width);
  image.height = static_cast<std::int32_t>(d.height);
  image.bitsPerPixel = BitsPerPixelOf(d.layout);
  image.stride = Image::StrideFor(image.width, image.bitsPerPixel);
  if (d.layout == Layout::kBilevel) {
    image.palette = d.photometric == PHOTOMETRIC_MINISWHITE ? std::vector<Rgb>{kWhite, kBlack}
                                                            : std::vector<Rgb>{kBlack, kWhite};
  } else if (d.layout == Layout::kGrey) {
    image.palette = GreyRamp();
  } else if (d.layout == Layout::kPalette) {
    image.palette = ReadPalette(tif, d.bits);
  }
  ReadResolution(tif, image);
  DecodeDamage damage;
  std::string reason;
  std::int32_t rowsDone = 0;
  const bool whole = d.layout == Layout::kColour
                         ? ReadColour(tif, d, image, damage, reason)
                         : ReadRows(tif, d, image, rowsDone, damage, reason);
  if (!whole) return KeepPartial(image, rowsDone, reason, page, options, error);
  // Rows that decoded may still come from deflate data that fails its check:
  // those of the strips before the first bad one are whole.
  reason = DeflateStripDamage(tif, rowsDone);
  return reason.empty() || KeepPartial(image, rowsDone, reason, page, options, error);
}

// The offset of the directory after the current one, read from the file:
// libtiff checks it only when it reads that directory. 0 when unreadable.
std::uint64_t NextDirectoryOffset(TIFF* tif, const std::uint8_t* data, std::size_t size) {
  const bool bigEndian = TIFFIsBigEndian(tif) != 0;
  const auto number = [&](std::uint64_t at, int bytes) -> std::uint64_t {
    if (at > size || static_cast<std::uint64_t>(bytes) > size - at) return 0;
    std::uint64_t value = 0;
    for (int k = 0; k < bytes; ++k) {
      const std::uint64_t byte =
          data[at + static_cast<std::uint64_t>(bigEndian ? k : bytes - 1 - k)];
      value = value << 8 | byte;
    }
    return value;
  };
  const std::uint64_t at = TIFFCurrentDirOffset(tif);
  if (TIFFIsBigTIFF(tif)) return number(at + 8 + 20 * number(at, 8), 8);
  return number(at + 2 + 12 * number(at, 2), 4);
}

std::string Loop(int page) {
  return "the page directories of the TIFF file form a loop: " + PageName(page) +
         " would be an earlier page again";
}

// Whether the strips or tiles of the current directory, as far as the file
// holds them, can hold the pixels it declares at their coding's best ratio:
// a few bytes must not make a decoder allocate gigabytes. Codings of no
// known bound pass.
bool DataCanHold(TIFF* tif, const Directory& d, std::size_t fileSize, std::string& error) {
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  StripCoding coding = StripCoding::kNone;
  switch (compression) {
    case COMPRESSION_NONE:
      break;
    case COMPRESSION_PACKBITS:
      coding = StripCoding::kPackBits;
      break;
    case COMPRESSION_LZW:
      coding = StripCoding::kLzw;
      break;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      coding = StripCoding::kDeflate;
      break;
    default:
      return true;
  }
  const bool tiled = TIFFIsTiled(tif) != 0;
  std::uint64_t* counts = nullptr;
  if (!TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) ||
      !counts) {
    return true;  // libtiff refuses such a directory with its own text
  }
  const std::uint32_t parts = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  std::uint64_t data = 0;
  for (std::uint32_t i = 0; i < parts && data < fileSize; ++i) data += counts[i];
  data = std::min<std::uint64_t>(data, fileSize);
  const std::uint64_t sampleBytes =
      (static_cast<std::uint64_t>(d.width) * d.bits * d.samples + 7) / 8 * d.height;
  return StripsCanHold(coding, d.width, d.height, sampleBytes, data, error);
}

// What libtiff reports while it decodes every row of the current directory
// (a layout read row by row) through the layer's handle; empty when nothing.
std::string RowDamage(TIFF* tif, const Directory& d) {
  DecodeDamage damage;
  const tmsize_t lineSize = TIFFScanlineSize(tif);
  if (lineSize <= 0) return "bad row size";
  std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
  for (std::uint32_t y = 0; y < d.height; ++y) {
    if (TIFFReadScanline(tif, line.data(), y, 0) < 0 && !damage.Found()) {
      return "cannot read row " + std::to_string(y + 1);
    }
    if (damage.Found()) return damage.Text();
  }
  std::int32_t wholeRows = 0;
  return DeflateStripDamage(tif, wholeRows);
}

// A file of one page: the G4 codec when it takes the page, else Leptonica.
// Damage that either reports fails the page; Leptonica cannot say how far the
// page decoded, so a damaged page to be kept in part is read again row by row.
PagesResult DecodeSinglePage(TIFF* tif, const std::uint8_t* data, std::size_t size,
                             std::int64_t pagesByteBudget, const LoadOptions& options,
                             const MessageCapture& capture) {
  PagesResult result;
  result.format = Format::kTiff;
  std::string error;
  if (const Directory d = ReadDirectory(tif);
      !PageFitsBudget(d.width, d.height, BitsPerPixelOf(d.layout), error)) {
    return Failed(error);
  }
  G4Damage g4;
  if (auto pages = DecodeG4Tiff(data, size, false, &g4)) {
    result.pages = std::move(*pages);
    if (!g4.reason.empty() &&
        !KeepPartial(result.pages.front(), g4.wholeRows, g4.reason, 0, options, error)) {
      return Failed(error);
    }
  } else {
    const Directory d = ReadDirectory(tif);
    if (d.width == 0 || d.height == 0) return Failed("bad size of " + PageName(0));
    if (!DataCanHold(tif, d, size, error)) return Failed(error);
    // Leptonica silences libtiff's reports while it reads: colour layouts
    // are read here, where they are heard, and the rows of the others are
    // decoded once more here to hear them.
    const bool ownReader = d.layout == Layout::kColour;
    PixPtr pix;
    std::string damage;
    if (!ownReader) {
      std::size_t offset = 0;
      pix.reset(pixReadMemFromMultipageTiff(data, size, &offset));
      if (pix) damage = RowDamage(tif, d);
    }
    if (!damage.empty() && !options.acceptPartialPages) {
      return Failed("the " + PageName(0) + " did not decode whole: " + damage);
    }
    // A page to be kept in part is read again row by row: Leptonica cannot
    // say how far it got.
    if (ownReader || (options.acceptPartialPages && (!pix || !damage.empty()))) {
      Image image;
      if (!ReadPage(tif, d, 0, options, image, error)) return Failed(error);
      result.pages.push_back(std::move(image));
    } else {
      if (!pix) return Failed(WithDetails("cannot decode " + PageName(0), capture));
      Image image = ImageFromPix(pix.get(), error);
      if (!image.valid()) return Failed(error);
      result.pages.push_back(std::move(image));
    }
  }
  if (static_cast<std::int64_t>(result.pages.front().pixels.size()) > pagesByteBudget) {
    return Failed(OverBudget(0, pagesByteBudget));
  }
  result.pages.front().info = ReadPageInfo(tif);
  return result;
}

}  // namespace

PagesResult DecodeTiffPages(const std::uint8_t* data, std::size_t size, bool allPages,
                            std::int64_t pagesByteBudget, const LoadOptions& options) {
  MessageCapture capture;
  MemoryFile file;
  file.input = data;
  file.size = size;
  TiffPtr tif = OpenMemory(file, "rm");
  if (!tif) return Failed(WithDetails("cannot read the TIFF header", capture));
  if (TIFFLastDirectory(tif.get())) {
    return DecodeSinglePage(tif.get(), data, size, pagesByteBudget, options, capture);
  }

  // Several pages: one pass along the chain of directories, each page read
  // through the one libtiff handle.
  PagesResult result;
  result.format = Format::kTiff;
  std::unordered_set<std::uint64_t> seen;
  std::int64_t pagesBytes = 0;
  for (int page = 0;; ++page) {
    if (page == kMaxPages) {
      return Failed("the file has more than " + std::to_string(kMaxPages) +
                    " pages, the limit for one file");
    }
    if (!seen.insert(TIFFCurrentDirOffset(tif.get())).second) return Failed(Loop(page));
    const Directory d = ReadDirectory(tif.get());
    if (d.width == 0 || d.height == 0) return Failed("bad size of " + PageName(page));
    if (static_cast<std::int64_t>(d.width) * d.height > kMaxPixels) {
      return Failed(TooLarge(d.width, d.height) + " (" + PageName(page) + ")");
    }
    if (std::string error; !DataCanHold(tif.get(), d, size, error) ||
                           !PageFitsBudget(d.width, d.height, BitsPerPixelOf(d.layout), error)) {
      return Failed(error + " (" + PageName(page) + ")");
    }
    pagesBytes += static_cast<std::int64_t>(Image::StrideFor(static_cast<std::int32_t>(d.width),
                                                             BitsPerPixelOf(d.layout))) *
                  d.height;
    if (pagesBytes > pagesByteBudget) return Failed(OverBudget(page, pagesByteBudget));
    Image image;
    std::string error;
    G4Damage g4;
    if (auto fast = DecodeG4Directory(tif.get(), data, size, &g4)) {
      image = std::move(*fast);
      if (!g4.reason.empty() &&
          !KeepPartial(image, g4.wholeRows, g4.reason, page, options, error)) {
        return Failed(error);
      }
    } else if (!ReadPage(tif.get(), d, page, options, image, error)) {
      return Failed(error);
    }
    image.info = ReadPageInfo(tif.get());
    result.pages.push_back(std::move(image));
    if (!allPages || TIFFLastDirectory(tif.get())) break;
    if (seen.count(NextDirectoryOffset(tif.get(), data, size))) return Failed(Loop(page + 1));
    // libtiff refuses a directory it has read before, or one it cannot read.
    if (!TIFFReadDirectory(tif.get())) {
      return Failed(WithDetails("cannot read the directory of " + PageName(page + 1), capture));
    }
  }
  return result;
}

namespace {

// The fields every page keeps: its descriptive texts, its number, and its
// resolution in the unit it was given in.
void WritePageInfo(TIFF* tif, const Image& page) {
  const PageInfo& info = page.info;
  if (!info.documentName.empty())
    TIFFSetField(tif, TIFFTAG_DOCUMENTNAME, info.documentName.c_str());
  if (!info.imageDescription.empty()) {
    TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, info.imageDescription.c_str());
  }
  if (!info.artist.empty()) TIFFSetField(tif, TIFFTAG_ARTIST, info.artist.c_str());
  if (info.pageNumber >= 0) {
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, static_cast<std::uint16_t>(info.pageNumber),
                 static_cast<std::uint16_t>(info.pageCount));
  }
  const double x = page.dpiX ? page.dpiX : kDefaultResolution;
  const double y = page.dpiY ? page.dpiY : kDefaultResolution;
  if (info.resolutionUnit == RESUNIT_CENTIMETER) {
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, static_cast<std::uint32_t>(RESUNIT_CENTIMETER));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, x / 2.54);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, y / 2.54);
  } else {
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, static_cast<std::uint32_t>(RESUNIT_INCH));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, x);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, y);
  }
}

bool IsGreyRamp(const std::vector<Rgb>& palette) {
  return palette == GreyRamp();
}

// A page that is not black-and-white 1 bit, deflated, row by row.
bool WriteDeflatedDirectory(TIFF* tif, const Image& page) {
  const bool colour = page.bitsPerPixel == 24;
  const bool grey = page.bitsPerPixel == 8 && IsGreyRamp(page.palette);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.height));
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE,
               static_cast<std::uint16_t>(colour ? 8 : page.bitsPerPixel));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(colour ? 3 : 1));
  std::vector<std::uint16_t> red, green, blue;
  if (colour) {
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  } else if (grey) {
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  } else {
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    const std::size_t entries = std::size_t{1} << page.bitsPerPixel;
    red.assign(entries, 0);
    green.assign(entries, 0);
    blue.assign(entries, 0);
    for (std::size_t i = 0; i < entries && i < page.palette.size(); ++i) {
      red[i] = static_cast<std::uint16_t>(page.palette[i].red * 257);
      green[i] = static_cast<std::uint16_t>(page.palette[i].green * 257);
      blue[i] = static_cast<std::uint16_t>(page.palette[i].blue * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(page.stride));
  for (std::int32_t y = 0; y < page.height; ++y) {
    const std::uint8_t* in = page.pixels.data() + static_cast<std::size_t>(y) * page.stride;
    std::memcpy(row.data(), in, row.size());
    if (colour) {
      for (std::int32_t x = 0; x < page.width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
    }
    if (TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) < 0) return false;
  }
  return true;
}

EncodeResult EncodeFailure(std::string text) {
  EncodeResult result;
  result.error = std::move(text);
  return result;
}

}  // namespace

EncodeResult EncodeTiffPages(const std::vector<Image>& pages, bool g4Only) {
  MessageCapture capture;
  EncodeResult result;
  MemoryFile file;
  file.output = &result.bytes;
  {
    TiffPtr tif = OpenMemory(file, "w");
    if (!tif) return EncodeFailure(WithDetails("cannot encode the image", capture));
    for (const Image& page : pages) {
      if (!page.valid() ||
          page.pixels.size() < static_cast<std::size_t>(page.stride) * page.height) {
        return EncodeFailure("no image to write");
      }
      if (g4Only && page.bitsPerPixel != 1) {
        return EncodeFailure("G4 compression needs a 1-bit image");
      }
      const bool written =
          WriteG4Directory(tif.get(), page) || (!g4Only && WriteDeflatedDirectory(tif.get(), page));
      if (!written) return EncodeFailure(WithDetails("cannot encode the image", capture));
      WritePageInfo(tif.get(), page);
      if (!TIFFWriteDirectory(tif.get())) {
        return EncodeFailure(WithDetails("cannot encode the image", capture));
      }
    }
  }
  result.bytes.resize(file.size);
  return result;
}

}  // namespace imagekit::detail
