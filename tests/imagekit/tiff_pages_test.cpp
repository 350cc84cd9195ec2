// SPDX-License-Identifier: Apache-2.0
// Multi-page TIFF files read and written in one pass: long chains, loops,
// the page limit, damaged pages, and the descriptive fields users rely on.
#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"
#include "gtest/gtest.h"

namespace imagekit {
namespace {

using testing::Bytes;

std::vector<Image> SmallPages(int count) {
  std::vector<Image> pages;
  for (int i = 0; i < count; ++i) {
    Image page = testing::PatternImage(1, 1 + i % 7, 1 + i % 5);
    pages.push_back(std::move(page));
  }
  return pages;
}

Bytes Encoded(const std::vector<Image>& pages, OutputFormat format = OutputFormat::kTiffG4) {
  EncodeResult encoded = Encode(pages, format);
  EXPECT_EQ(encoded.error, "");
  return encoded.bytes;
}

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Offsets of the page directories of a little-endian classic TIFF file, and
// where each one's link to the next is stored.
struct Link {
  std::uint32_t directory;
  std::size_t nextAt;
};
std::vector<Link> Chain(const Bytes& file) {
  std::vector<Link> links;
  for (std::uint32_t at = Le32(file, 4); at != 0 && links.size() < 100000;) {
    const std::size_t count = file[at] | file[at + 1] << 8;
    const std::size_t nextAt = at + 2 + 12 * count;
    links.push_back({at, nextAt});
    at = Le32(file, nextAt);
  }
  return links;
}

TEST(TiffPages, ManyPagesAreReadAndWrittenWhole) {
  const std::vector<Image> pages = SmallPages(3000);
  const Bytes file = Encoded(pages);
  ASSERT_EQ(Chain(file).size(), pages.size());
  const PagesResult back = LoadPagesFromMemory(file.data(), file.size());
  ASSERT_TRUE(back.ok()) << back.error;
  ASSERT_EQ(back.pages.size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); i += 97) {
    EXPECT_EQ(testing::MaxColourDifference(back.pages[i], pages[i]), 0) << "page " << i;
  }
  EXPECT_EQ(testing::MaxColourDifference(back.pages.back(), pages.back()), 0);
}

TEST(TiffPages, PageCountIsCapped) {
  const Bytes file = Encoded(SmallPages(kMaxPages + 1));
  const PagesResult back = LoadPagesFromMemory(file.data(), file.size());
  EXPECT_FALSE(back.ok());
  EXPECT_EQ(back.error, "the file has more than 10000 pages, the limit for one file");
  // The first page alone is still read.
  EXPECT_TRUE(LoadFromMemory(file.data(), file.size()).ok());
}

// A chain whose last page links back to an earlier one is refused at the
// first repeated page, instead of being walked again and again.
TEST(TiffPages, DirectoryLoopIsRefused) {
  for (std::size_t target : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE("back to page " + std::to_string(target + 1));
    Bytes file = Encoded(SmallPages(4));
    const std::vector<Link> chain = Chain(file);
    ASSERT_EQ(chain.size(), 4u);
    const std::uint32_t to = chain[target].directory;
    for (int k = 0; k < 4; ++k)
      file[chain.back().nextAt + k] = static_cast<std::uint8_t>(to >> (8 * k));
    const PagesResult back = LoadPagesFromMemory(file.data(), file.size());
    EXPECT_FALSE(back.ok());
    EXPECT_NE(back.error.find("loop"), std::string::npos) << back.error;
  }
}

// Garbage in the strips of a compressed page: libtiff goes on past its bad
// codes, so the page would look whole; it is an error unless partial pages
// are accepted.
TEST(TiffPages, DamagedPageIsAnError) {
  for (const int pageCount : {2, 3}) {
    SCOPED_TRACE(std::to_string(pageCount) + " pages");
    std::vector<Image> pages(static_cast<std::size_t>(pageCount),
                             ReduceTo1Bit(testing::PatternImage(24, 320, 200)));
    Bytes file = Encoded(pages);
    // The strips come first, the directories after them.
    const std::size_t end = Chain(file).front().directory;
    for (std::size_t i = end / 3; i < end / 2; ++i)
      file[i] = static_cast<std::uint8_t>(i * 131 + 7);
    const PagesResult strict = LoadPagesFromMemory(file.data(), file.size());
    EXPECT_FALSE(strict.ok());
    EXPECT_NE(strict.error.find("did not decode whole"), std::string::npos) << strict.error;
    LoadOptions partial;
    partial.acceptPartialPages = true;
    const PagesResult kept =
        LoadPagesFromMemory(file.data(), file.size(), Format::kUnknown, partial);
    EXPECT_TRUE(kept.ok()) << kept.error;
  }
}

// DocumentName, ImageDescription, Artist, PageNumber and the resolution unit
// survive a read and a write, page by page.
TEST(TiffPages, DescriptiveFieldsAreKept) {
  Bytes file;
  {
    const std::string path = testing::TempPath("fields.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    for (std::uint16_t page = 0; page < 2; ++page) {
      TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 16u);
      TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 4u);
      TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
      TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
      TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4u);
      TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
      TIFFSetField(tif, TIFFTAG_XRESOLUTION, 118.11);
      TIFFSetField(tif, TIFFTAG_YRESOLUTION, 118.11);
      TIFFSetField(tif, TIFFTAG_DOCUMENTNAME, "claim-4711");
      TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, page == 0 ? "front" : "back");
      TIFFSetField(tif, TIFFTAG_ARTIST, "scanner 3");
      TIFFSetField(tif, TIFFTAG_PAGENUMBER, page, static_cast<std::uint16_t>(2));
      std::uint8_t row[2] = {0xf0, 0x0f};
      for (std::uint32_t y = 0; y < 4; ++y) TIFFWriteScanline(tif, row, y, 0);
      TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    file = testing::ReadFile(path);
  }
  const auto check = [](const PagesResult& pages, const char* when) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(pages.ok()) << pages.error;
    ASSERT_EQ(pages.pages.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      const PageInfo& info = pages.pages[i].info;
      EXPECT_EQ(info.documentName, "claim-4711");
      EXPECT_EQ(info.imageDescription, i == 0 ? "front" : "back");
      EXPECT_EQ(info.artist, "scanner 3");
      EXPECT_EQ(info.pageNumber, static_cast<std::int32_t>(i));
      EXPECT_EQ(info.pageCount, 2);
      EXPECT_EQ(info.resolutionUnit, RESUNIT_CENTIMETER);
      EXPECT_EQ(pages.pages[i].dpiX, 300);
    }
  };
  const PagesResult read = LoadPagesFromMemory(file.data(), file.size());
  check(read, "read");
  const Bytes written = Encoded(read.pages);
  check(LoadPagesFromMemory(written.data(), written.size()), "written and read again");
  // One page alone keeps them too.
  const Bytes single = Encoded({read.pages[1]});
  const LoadResult one = LoadFromMemory(single.data(), single.size());
  ASSERT_TRUE(one.ok()) << one.error;
  EXPECT_EQ(one.image.info, read.pages[1].info);
}

// A page whose file gives no resolution (a PBM) is written at the same
// resolution in every format that records one.
TEST(Resolution, PageWithoutOneGetsTheSameInEveryFormat) {
  Image page = testing::PatternImage(1, 40, 30);
  page.dpiX = page.dpiY = 0;
  for (OutputFormat format : {OutputFormat::kTiffG4, OutputFormat::kTiff, OutputFormat::kPng,
                              OutputFormat::kBmp, OutputFormat::kJpeg}) {
    const Bytes bytes = Encoded({page}, format);
    const LoadResult back = LoadFromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.image.dpiX, kDefaultDpi) << static_cast<int>(format);
    EXPECT_EQ(back.image.dpiY, kDefaultDpi) << static_cast<int>(format);
  }
}

// libpng's writer stops at 1,000,000 pixels a side by default, though the
// reader takes more.
TEST(PngWriter, TakesWhatTheReaderTakes) {
  Image wide;
  wide.width = 1100000;
  wide.height = 2;
  wide.bitsPerPixel = 1;
  wide.stride = Image::StrideFor(wide.width, 1);
  wide.palette = {Rgb{255, 255, 255}, Rgb{0, 0, 0}};
  wide.pixels.assign(static_cast<std::size_t>(wide.stride) * 2, 0);
  wide.pixels[wide.pixels.size() - 5] = 0x81;
  const EncodeResult encoded = Encode({wide}, OutputFormat::kPng);
  ASSERT_EQ(encoded.error, "");
  const LoadResult back = LoadFromMemory(encoded.bytes.data(), encoded.bytes.size());
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(back.image.width, wide.width);
  EXPECT_EQ(testing::MaxColourDifference(back.image, wide), 0);
}

// Overlay-like 2-bit images (three colours): mostly paper, a few pixels of
// each colour, some at the row's end; every pixel comes back, fast or not.
TEST(PngWriter, PaletteImagesComeBackWhole) {
  for (const int width : {1, 3, 7, 33, 64, 250}) {
    SCOPED_TRACE(width);
    Image overlay;
    overlay.width = width;
    overlay.height = 5;
    overlay.bitsPerPixel = 2;
    overlay.stride = Image::StrideFor(width, 2);
    overlay.palette = {Rgb{255, 255, 255}, Rgb{0, 0, 0}, Rgb{255, 0, 0}};
    overlay.pixels.assign(static_cast<std::size_t>(overlay.stride) * overlay.height, 0);
    for (int y = 0; y < overlay.height; ++y) {
      for (const int x : {y * 7 % width, width - 1 - y, (y * 13 + 5) % width}) {
        if (x < 0) continue;
        const unsigned index = 1 + static_cast<unsigned>(x + y) % 2;
        overlay.pixels[static_cast<std::size_t>(y) * overlay.stride + x / 4] |=
            static_cast<std::uint8_t>(index << (6 - 2 * (x % 4)));
      }
    }
    for (const bool fast : {false, true}) {
      const EncodeResult encoded =
          fast ? EncodeFastPng(overlay) : Encode({overlay}, OutputFormat::kPng);
      ASSERT_EQ(encoded.error, "");
      const LoadResult back = LoadFromMemory(encoded.bytes.data(), encoded.bytes.size());
      ASSERT_TRUE(back.ok()) << back.error;
      EXPECT_EQ(testing::MaxColourDifference(back.image, overlay), 0) << fast;
    }
  }
}

}  // namespace
}  // namespace imagekit
