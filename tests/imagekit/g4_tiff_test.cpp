// SPDX-License-Identifier: Apache-2.0
// The G4 TIFF fast path against the general path through Leptonica and
// libtiff's codec: the same file bytes when writing, the same image when
// reading, and a refusal (never a different image) for what it does not take.
#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <random>

#include "codecs/ccitt/g4_codec.h"
#include "codecs/tiff/tiff_g4.h"
#include "fixtures.h"
#include "gtest/gtest.h"
#include "raster/pix_bridge.h"

namespace imagekit {
namespace {

using testing::Bytes;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// Rows that resemble scanned forms: each row repeats the one above with its
// edges moved by a few pixels, runs started and ended, and some noise, so
// that every coding mode, long runs and make-up codes all occur.
// A row is a copy of the one above with the chance `repeat`.
Image FormLikeImage(std::mt19937& random, int width, int height, double noise,
                    double repeat = 0.0) {
  Image image;
  image.width = width;
  image.height = height;
  image.bitsPerPixel = 1;
  image.stride = Image::StrideFor(width, 1);
  image.palette = {kWhite, kBlack};
  image.pixels.assign(static_cast<std::size_t>(image.stride) * height, 0);
  std::vector<int> edges;  // sorted change positions of the previous row
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.stride;
    if (y > 0 && unit(random) < repeat) {
      std::copy_n(row - image.stride, image.stride, row);
      continue;
    }
    std::vector<int> next;
    for (int edge : edges) {
      const double u = unit(random);
      if (u < 0.05) continue;  // the edge ends
      const int moved = u < 0.4 ? edge + static_cast<int>(random() % 9) - 4 : edge;
      if (moved >= 0 && moved < width) next.push_back(moved);
    }
    if (unit(random) < 0.3) next.push_back(static_cast<int>(random() % width));
    if (unit(random) < 0.3) next.push_back(static_cast<int>(random() % width));
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    edges = next;
    bool black = false;
    std::size_t e = 0;
    for (int x = 0; x < width; ++x) {
      while (e < edges.size() && edges[e] == x) {
        black = !black;
        ++e;
      }
      const bool pixel = unit(random) < noise ? !black : black;
      if (pixel) row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
  }
  return image;
}

// The general path: Leptonica's writer with libtiff's G4 encoder.
Bytes EncodedByLeptonica(const Image& image) {
  detail::PixPtr pix = detail::PixFromImage(image);
  l_uint8* raw = nullptr;
  std::size_t size = 0;
  EXPECT_EQ(pixWriteMem(&raw, &size, pix.get(), IFF_TIFF_G4), 0);
  Bytes bytes(raw, raw + size);
  lept_free(raw);
  return bytes;
}

// The general path: Leptonica's reader with libtiff's G4 decoder.
Image DecodedByLeptonica(const Bytes& file) {
  detail::PixPtr pix(pixReadMem(file.data(), file.size()));
  if (!pix) return {};
  std::string error;
  return detail::ImageFromPix(pix.get(), error);
}

struct Shape {
  int width, height;
  double noise;
  double repeat = 0.0;
};

const Shape kShapes[] = {
    {1, 5, 0.3},       {7, 9, 0.2},         {8, 8, 0.0},           {9, 17, 0.5},
    {31, 40, 0.05},    {33, 40, 0.01},      {64, 64, 0.0},         {100, 50, 0.5},
    {2480, 12, 0.0},   {2700, 20, 0.001},   {5000, 6, 0.002},      {3000, 30, 0.02},
    {257, 300, 0.01},  {61, 200, 0.0, 0.8}, {2480, 300, 0.0, 0.9}, {64, 100, 0.01, 0.5},
    {1, 50, 0.5, 0.5},
};

TEST(G4Tiff, EncodesTheBytesOfTheGeneralPath) {
  std::mt19937 random(7);
  for (const Shape& shape : kShapes) {
    for (int round = 0; round < 4; ++round) {
      Image image = FormLikeImage(random, shape.width, shape.height, shape.noise, shape.repeat);
      image.dpiX = round == 0 ? 0 : 300;
      image.dpiY = round == 0 ? 0 : 72 * round;
      if (round == 3) {  // index 0 black: the same file
        image.palette = {kBlack, kWhite};
        for (std::uint8_t& byte : image.pixels) byte = static_cast<std::uint8_t>(~byte);
      }
      const std::optional<Bytes> fast = detail::EncodeG4Tiff(image);
      ASSERT_TRUE(fast) << shape.width << " x " << shape.height;
      ASSERT_EQ(*fast, EncodedByLeptonica(image)) << shape.width << " x " << shape.height;
    }
  }
}

TEST(G4Tiff, DecodesTheImageOfTheGeneralPath) {
  std::mt19937 random(11);
  for (const Shape& shape : kShapes) {
    for (int round = 0; round < 3; ++round) {
      Image image = FormLikeImage(random, shape.width, shape.height, shape.noise, shape.repeat);
      image.dpiX = image.dpiY = round * 150;
      const Bytes file = EncodedByLeptonica(image);
      const auto fast = detail::DecodeG4Tiff(file.data(), file.size(), true);
      ASSERT_TRUE(fast) << shape.width << " x " << shape.height;
      ASSERT_EQ(fast->size(), 1u);
      EXPECT_EQ(fast->front(), DecodedByLeptonica(file)) << shape.width << " x " << shape.height;
      EXPECT_EQ(fast->front().pixels, image.pixels);
    }
  }
}

// Anything the fast decoder accepts from a damaged file it reads exactly as
// libtiff does; the rest it leaves to the general path.
TEST(G4Tiff, DamagedStripsAreReadAsTheGeneralPathReadsThemOrDeclined) {
  std::mt19937 random(5);
  const Image image = FormLikeImage(random, 300, 80, 0.01);
  const Bytes file = EncodedByLeptonica(image);
  int declined = 0;
  for (int trial = 0; trial < 300; ++trial) {
    Bytes damaged = file;
    const std::size_t at = 8 + random() % 200;  // inside the strip
    damaged[at] = static_cast<std::uint8_t>(damaged[at] ^ (1u << (random() % 8)));
    const auto fast = detail::DecodeG4Tiff(damaged.data(), damaged.size(), true);
    if (!fast) {
      ++declined;
      continue;
    }
    EXPECT_EQ(fast->front(), DecodedByLeptonica(damaged)) << "trial " << trial;
  }
  EXPECT_GT(declined, 0);
  EXPECT_LT(declined, 300);
}

// A file written through libtiff with the given layout.
Bytes TiffThroughLibtiff(const Image& image, std::uint16_t photometric, std::uint16_t fillOrder,
                         std::uint32_t rowsPerStrip, int pages) {
  const std::string path = testing::TempPath("layout.tif");
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  for (int page = 0; page < pages; ++page) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_FILLORDER, fillOrder);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    Bytes row(static_cast<std::size_t>(image.stride));
    for (int y = 0; y < image.height; ++y) {
      std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.stride,
                  image.stride, row.begin());
      TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  return testing::ReadFile(path);
}

TEST(G4Tiff, ReadsStripsAndLeavesOtherLayoutsToTheGeneralPath) {
  std::mt19937 random(3);
  const Image image = FormLikeImage(random, 203, 61, 0.02);
  struct Layout {
    std::uint16_t photometric, fillOrder;
    std::uint32_t rowsPerStrip;
    int pages;
    bool taken;
  };
  const Layout layouts[] = {
      {PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, 61, 1, true},
      {PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, 7, 1, true},
      {PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, 1, 1, true},
      {PHOTOMETRIC_MINISBLACK, FILLORDER_MSB2LSB, 61, 1, false},
      {PHOTOMETRIC_MINISWHITE, FILLORDER_LSB2MSB, 61, 1, false},
      {PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, 61, 2, false},
  };
  for (const Layout& layout : layouts) {
    const Bytes file = TiffThroughLibtiff(image, layout.photometric, layout.fillOrder,
                                          layout.rowsPerStrip, layout.pages);
    const auto fast = detail::DecodeG4Tiff(file.data(), file.size(), true);
    ASSERT_EQ(fast.has_value(), layout.taken) << layout.rowsPerStrip;
    if (fast) {
      EXPECT_EQ(fast->front(), DecodedByLeptonica(file)) << layout.rowsPerStrip;
    }
  }
  // The first page alone is read from a file of several.
  const Bytes two = TiffThroughLibtiff(image, PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, 61, 2);
  const auto first = detail::DecodeG4Tiff(two.data(), two.size(), false);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->front(), DecodedByLeptonica(two));
}

TEST(G4Tiff, DeclinesImagesItDoesNotWrite) {
  std::mt19937 random(1);
  Image mono = FormLikeImage(random, 40, 10, 0.1);
  mono.palette = {Rgb{0, 0, 128}, Rgb{255, 255, 0}};
  EXPECT_FALSE(detail::EncodeG4Tiff(mono));
  EXPECT_FALSE(detail::EncodeG4Tiff(testing::PatternImage(8, 40, 10)));
  EXPECT_FALSE(detail::EncodeG4Tiff(Image{}));
}

// The encoder that steps along lists of changes against the one that scans
// the pixels, on random images of every shape and both bit senses.
TEST(G4Codec, ListEncoderGivesThePlainEncodersStrips) {
  std::mt19937 random(13);
  for (const Shape& shape : kShapes) {
    for (int round = 0; round < 3; ++round) {
      const Image image =
          FormLikeImage(random, shape.width, shape.height, 0.2 * round + shape.noise, shape.repeat);
      for (const std::uint8_t whiteBit : {0, 1}) {
        const auto stride = static_cast<std::size_t>(image.stride);
        ASSERT_EQ(
            detail::EncodeG4Strip(image.pixels.data(), stride, image.width, image.height, whiteBit),
            detail::EncodeG4StripPlain(image.pixels.data(), stride, image.width, image.height,
                                       whiteBit))
            << shape.width << " x " << shape.height << ", round " << round;
      }
    }
  }
}

// The codec alone: a strip decodes back to its rows, and the end of the
// data in the middle of a row is refused.
TEST(G4Codec, RoundTripsAndRefusesTruncatedStrips) {
  std::mt19937 random(9);
  for (const Shape& shape : kShapes) {
    const Image image = FormLikeImage(random, shape.width, shape.height, shape.noise, shape.repeat);
    const Bytes strip = detail::EncodeG4Strip(
        image.pixels.data(), static_cast<std::size_t>(image.stride), image.width, image.height, 0);
    Bytes decoded(image.pixels.size(), 0);
    const detail::G4Rows rows{decoded.data(), static_cast<std::size_t>(image.stride), image.width,
                              image.height};
    ASSERT_TRUE(detail::DecodeG4Strip(strip.data(), strip.size(), rows));
    EXPECT_EQ(decoded, image.pixels);
    const std::size_t cut = strip.size() / 2;
    if (cut > 4) {
      std::fill(decoded.begin(), decoded.end(), 0);
      EXPECT_FALSE(detail::DecodeG4Strip(strip.data(), cut - 4, rows));
    }
  }
}

// Found by the G4 decoder's fuzz target: the rows of this 526-pixel strip end
// with a pass to the row's end, which no encoder writes and libtiff reads as
// a row too long (row 10) or not (rows 1 to 9), by what its buffer holds.
// The strip is refused at its first row.
TEST(G4Codec, PassToTheRowEndIsRefused) {
  const std::uint8_t strip[] = {0x12, 0x2f, 0xff, 0xbf, 0xbf, 0x1a, 0x1a,
                                0x1a, 0x3b, 0xff, 0xef, 0xff, 0xbf, 0xff};
  const std::int32_t width = 526, height = 10;
  const std::size_t stride = (width + 7) / 8;
  Bytes decoded(stride * height, 0);
  const detail::G4Rows rows{decoded.data(), stride, width, height};
  std::int32_t wholeRows = -1;
  EXPECT_FALSE(detail::DecodeG4Strip(strip, sizeof strip, rows, &wholeRows));
  EXPECT_EQ(wholeRows, 0);
}

}  // namespace
}  // namespace imagekit
