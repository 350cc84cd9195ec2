/* SPDX-License-Identifier: Apache-2.0 */
// imagekit: the image layer shared by the command-line tool and the demo.
// Loads image files by format code (with detection from the content as the
// fallback), reduces images to 1 bit, copies them into packed DIBs in movable
// memory blocks and back, and saves them. Every failure comes back as a
// readable error text; nothing is printed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "imagekit/pdf.h"
#include "ostrel/gmem.h"

namespace imagekit {

// Format codes; the numbers are part of the file-extension table.
enum class Format : int {
  kUnknown = 0,  // detect from the content
  kBmp = 1,
  kGif = 2,
  kJpeg = 3,
  kPng = 4,
  kIco = 5,
  kTiff = 6,
  kTga = 7,
  kPcx = 8,
  kWbmp = 9,
  kWmf = 10,  // Windows metafile and enhanced metafile
  kJp2 = 11,  // JPEG 2000 file format
  kJpc = 12,  // JPEG 2000 code stream
  kPgx = 13,
  kPnm = 14,  // portable anymap (pbm, pgm, ppm)
  kRas = 15,  // Sun raster
  kPdf = 16,  // scanned pages (see pdf.h)
};

// The text after the last '.' of `path`, lower-cased; empty when there is none.
std::string ExtensionOf(std::string_view path);

// The format code of a lower-cased extension (without the dot); kUnknown for
// an extension not in the table.
Format FormatFromExtension(std::string_view extension);

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// Descriptive fields of a TIFF page that users rely on, kept when the page
// is written as TIFF. Empty texts, and a page number of -1, are absent.
struct PageInfo {
  std::string documentName;
  std::string imageDescription;
  std::string artist;
  std::int32_t pageNumber = -1;     // this page's number, from 0
  std::int32_t pageCount = 0;       // the number of pages; 0 when not given
  std::int32_t resolutionUnit = 0;  // as given: 2 inch, 3 centimetre; 0 when absent
  bool operator==(const PageInfo&) const = default;
};

// Resolution written for a page that has none (a PBM, for example), the
// same in every format that records one.
inline constexpr std::int32_t kDefaultDpi = 300;

// An image in memory. Rows are stored top row first, each `stride` bytes
// (a multiple of 4). Pixel layout by `bitsPerPixel`:
//   1: palette index, bit 0x80 of a byte is the leftmost pixel;
//   2: palette index, bits 0xc0 of a byte are the leftmost pixel (written as
//      PNG only: for pictures of a few colours, such as the tool's overlays);
//   8: palette index (grey images carry a 256-entry grey palette);
//   24: blue, green, red bytes.
struct Image {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bitsPerPixel = 0;  // 1, 2, 8 or 24
  std::int32_t stride = 0;
  std::vector<Rgb> palette;  // 2 entries for 1 bit, 256 for 8 bits, empty for 24
  std::vector<std::uint8_t> pixels;
  std::int32_t dpiX = 0, dpiY = 0;  // resolution; 0 when the file gives none
  PageInfo info;                    // from a TIFF file; empty for other formats

  bool valid() const { return width > 0 && height > 0 && !pixels.empty(); }
  static std::int32_t StrideFor(std::int32_t width, std::int32_t bitsPerPixel) {
    return static_cast<std::int32_t>(((static_cast<std::int64_t>(width) * bitsPerPixel + 31) / 32) *
                                     4);
  }
  // Palette index of a 1-, 2- or 8-bit pixel; colour of any pixel.
  std::uint8_t IndexAt(std::int32_t x, std::int32_t y) const;
  Rgb ColorAt(std::int32_t x, std::int32_t y) const;
  bool operator==(const Image&) const = default;
};

// Largest image accepted, in pixels (width x height); larger files are refused
// with an error text before their pixels are decoded.
inline constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

// Largest file read, in bytes; a larger file is refused before it is read.
inline constexpr std::int64_t kMaxFileBytes = std::int64_t{1} << 30;

// Most pages read from one file; a file with more is refused.
inline constexpr int kMaxPages = 10000;

// Largest amount of decoded pixel data that the pages of one file may hold
// together, in bytes: a small multi-page file can declare many large pages.
inline constexpr std::int64_t kMaxPagesBytes = std::int64_t{1} << 31;

// How a file is read.
struct LoadOptions {
  // A page that did not decode whole (its file cut short, or data the codec
  // found damaged) is an error whose text says what was wrong. When this is
  // set, such a page is kept instead, its rows from the damage on white;
  // where a codec cannot tell which rows are good, the page is still refused.
  bool acceptPartialPages = false;
  // PDF pages without a scan image are rendered at this resolution.
  int pdfDpi = kDefaultPdfDpi;
};

struct LoadResult {
  Image image;        // valid() when loading succeeded
  std::string error;  // why it failed; empty on success
  bool ok() const { return image.valid(); }
};

// Loads the first page of a file: tries `format` first and, when that fails or
// the code is kUnknown, detects the format from the content.
// Only a regular file is read: a directory, FIFO, device or socket is
// refused at once, as is a file larger than 1 GiB.
LoadResult Load(const std::string& path, Format format = Format::kUnknown,
                const LoadOptions& options = {});

// Loads a file held in memory, the same way.
LoadResult LoadFromMemory(const std::uint8_t* data, std::size_t size,
                          Format format = Format::kUnknown, const LoadOptions& options = {});

// Reduces to 1 bit per pixel with palette index 0 black and index 1 white: a
// pixel whose red + green + blue is at most 382 becomes black, any other white.
// A 1-bit image is returned as it is.
Image ReduceTo1Bit(const Image& image);

// Copies the image into a packed DIB in a new movable block: a 40-byte
// BITMAPINFOHEADER (colour count 2 for 1 bit), the palette, then the rows
// bottom-up with a positive biHeight, each padded to 4 bytes. Null on failure.
GMEM_HANDLE CopyToDib(const Image& image);

// Creates an image from a packed DIB block (1, 8 or 24 bits, either row
// order). Fails on a null or unreadable handle with an error text.
LoadResult CreateFromDib(GMEM_HANDLE dib);

// Writable output formats.
enum class OutputFormat { kTiffG4, kTiff, kPng, kPnm, kBmp, kJpeg, kPdf };

// Saves the image. Returns an empty string on success, else the error text.
std::string Save(const Image& image, const std::string& path, OutputFormat format);

// ---- Beyond the demo's needs: what the command-line tool uses ----

// The format recognised from the first bytes of a file; kUnknown when none
// matches. An enhanced metafile gives kWmf.
Format DetectFormat(const std::uint8_t* data, std::size_t size);

// Every page of a file: several only for a multi-page TIFF or a PDF.
struct PagesResult {
  std::vector<Image> pages;
  Format format = Format::kUnknown;  // the format that decoded the file
  std::string error;                 // why it failed; empty on success
  // For a PDF: the file and what each page came from, to write the cleaned
  // pages back into it.
  std::shared_ptr<const PdfSource> pdf;
  bool ok() const { return !pages.empty(); }
};

// Loads every page, trying `format` first and detection from the content next.
PagesResult LoadPages(const std::string& path, Format format = Format::kUnknown,
                      const LoadOptions& options = {});
PagesResult LoadPagesFromMemory(const std::uint8_t* data, std::size_t size,
                                Format format = Format::kUnknown, const LoadOptions& options = {});

// Encodes pages into the bytes of a file. More than one page only for
// kTiffG4, kTiff and kPdf; kTiffG4 and kPdf need 1-bit pages. For kPdf,
// `pdf` is the PDF the pages were read from (they are written back into it);
// without one, a new PDF of image-only pages is made.
struct EncodeResult {
  std::vector<std::uint8_t> bytes;
  std::string error;  // empty on success
};
EncodeResult Encode(const std::vector<Image>& pages, OutputFormat format,
                    const PdfSource* pdf = nullptr);

// A PNG written for speed rather than size, for pictures looked at once (the
// tool's overlays): zlib's fastest level, run-length matching, no filters.
EncodeResult EncodeFastPng(const Image& image);

// Saves several pages into one file (see Encode; `pdf` as there). Empty
// string on success.
std::string SavePages(const std::vector<Image>& pages, const std::string& path, OutputFormat format,
                      const PdfSource* pdf = nullptr);

// The optional libraries this build of the layer holds. Poppler
// (GPL-2.0-or-later), jbig2dec (AGPL-3.0-or-later) and libemf2svg (GPL-2.0)
// bind the programs that link the layer; a build can leave each out
// (OSTREL_WITH_POPPLER, OSTREL_WITH_JBIG2, OSTREL_WITH_EMF), and what it
// would have read is then refused with a text that says why.
struct BuildParts {
  bool qpdf = false;        // PDF files read and written (Apache-2.0)
  bool poppler = false;     // PDF pages without a single scan image rendered
  bool jbig2dec = false;    // JBIG2 scans in PDF files decoded (else rendered)
  bool libemf2svg = false;  // EMF files read
};
BuildParts PartsOfThisBuild();

// Ways to reduce a colour or grey image to 1 bit.
enum class Binarization {
  kNearest,  // the nearer of black and white, as ReduceTo1Bit
  kOtsu,     // Otsu's global threshold on the grey values
  kSauvola,  // Sauvola's local threshold, for unevenly lit scans
};

// Reduces to 1 bit with the chosen method (index 0 black, index 1 white). A
// 1-bit image is returned as it is.
LoadResult Binarize(const Image& image, Binarization method);

// While a WMF file decodes, its library prints straight to the process's
// standard output and error, so the layer redirects both for that moment to
// catch the text. A program that writes to those streams on other threads
// holds this lock for each write; otherwise its text could be caught instead
// of shown.
std::unique_lock<std::mutex> LockStandardStreams();

}  // namespace imagekit
