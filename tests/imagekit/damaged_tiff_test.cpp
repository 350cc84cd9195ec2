// SPDX-License-Identifier: Apache-2.0
// Single-page TIFF files whose data does not decode whole, by compression and
// kind of damage: never a page of black or garbage. Refused by default;
// with partial pages accepted, the rows read whole are kept and the rest is
// white, or the page is refused where its rows cannot be told apart.
#include <tiffio.h>

#include <cstring>
#include <string>

#include "fixtures.h"
#include "gtest/gtest.h"

namespace imagekit {
namespace {

using testing::Bytes;

constexpr int kWidth = 96, kHeight = 120;

struct Coding {
  const char* name;
  std::uint16_t compression;
  std::uint16_t samples, bits, photometric;
  bool rowByRow;  // the layer reads such pages row by row, so a part can be kept
};

const Coding kCodings[] = {
    {"PackBits RGB", COMPRESSION_PACKBITS, 3, 8, PHOTOMETRIC_RGB, false},
    {"deflate RGB", COMPRESSION_ADOBE_DEFLATE, 3, 8, PHOTOMETRIC_RGB, false},
    {"LZW grey", COMPRESSION_LZW, 1, 8, PHOTOMETRIC_MINISBLACK, true},
    {"PackBits grey", COMPRESSION_PACKBITS, 1, 8, PHOTOMETRIC_MINISBLACK, true},
    {"deflate 1 bit", COMPRESSION_ADOBE_DEFLATE, 1, 1, PHOTOMETRIC_MINISWHITE, true},
    {"G4", COMPRESSION_CCITTFAX4, 1, 1, PHOTOMETRIC_MINISWHITE, true},
};

// Noise on the left half of every row, so that every strip holds data that
// compresses badly, and white on the right.
Bytes Row(const Coding& coding, int y) {
  const std::size_t bytes =
      coding.bits == 1 ? (kWidth + 7) / 8 : static_cast<std::size_t>(kWidth) * coding.samples;
  Bytes row(bytes, coding.photometric == PHOTOMETRIC_MINISWHITE ? 0 : 0xff);
  std::uint32_t seed = 977u * static_cast<std::uint32_t>(y) + 1;
  for (std::size_t i = 0; i < bytes / 2; ++i) {
    seed = seed * 1103515245u + 12345u;
    row[i] = static_cast<std::uint8_t>(seed >> 16);
  }
  return row;
}

// One page in one strip (or in strips of `rowsPerStrip` rows), written by
// libtiff; the image directory comes last.
Bytes Written(const Coding& coding, std::uint32_t rowsPerStrip = kHeight) {
  const std::string path = testing::TempPath("damaged.tif");
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(kWidth));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(kHeight));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, coding.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, coding.samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, coding.photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, coding.compression);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  for (int y = 0; y < kHeight; ++y) {
    Bytes row = Row(coding, y);
    TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0);
  }
  TIFFClose(tif);
  return testing::ReadFile(path);
}

std::uint32_t Le(const Bytes& b, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int k = bytes - 1; k >= 0; --k) value = value << 8 | b[at + static_cast<std::size_t>(k)];
  return value;
}

// Where the value of `tag` of the first directory is stored (a classic
// little-endian file, a value that fits in its entry).
std::size_t ValueOf(const Bytes& file, std::uint16_t tag) {
  const std::size_t directory = Le(file, 4, 4);
  const std::size_t count = Le(file, directory, 2);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = directory + 2 + 12 * i;
    if (Le(file, entry, 2) == tag) return entry + 8;
  }
  ADD_FAILURE() << "no tag " << tag;
  return 0;
}

enum class Damage { kCut, kGarbage, kUnknownCompression };

struct Damaged {
  const char* name;
  Damage damage;
};

const Damaged kDamages[] = {
    {"strip cut to a quarter", Damage::kCut},
    {"garbage in the strip", Damage::kGarbage},
    {"compression 65000", Damage::kUnknownCompression},
};

Bytes WithDamage(Bytes file, Damage damage) {
  const std::size_t offset = Le(file, ValueOf(file, TIFFTAG_STRIPOFFSETS), 4);
  const std::size_t countAt = ValueOf(file, TIFFTAG_STRIPBYTECOUNTS);
  const std::uint32_t count = Le(file, countAt, 4);
  switch (damage) {
    case Damage::kCut: {
      // The strip's byte count says a quarter: libtiff reads no further.
      const std::uint32_t quarter = count / 4;
      for (int k = 0; k < 4; ++k) file[countAt + k] = static_cast<std::uint8_t>(quarter >> (8 * k));
      break;
    }
    case Damage::kGarbage:
      for (std::size_t i = offset + count / 3; i < offset + count * 2 / 3; ++i) {
        file[i] = static_cast<std::uint8_t>(i * 131 + 7);
      }
      break;
    case Damage::kUnknownCompression: {
      const std::size_t at = ValueOf(file, TIFFTAG_COMPRESSION);
      file[at] = 65000 & 0xff;
      file[at + 1] = 65000 >> 8;
      break;
    }
  }
  return file;
}

bool RowIsWhite(const Image& image, std::int32_t y) {
  for (std::int32_t x = 0; x < image.width; ++x) {
    if (!(image.ColorAt(x, y) == Rgb{255, 255, 255})) return false;
  }
  return true;
}

TEST(DamagedTiff, SinglePageIsRefusedOrKeptInPartNeverWhole) {
  LoadOptions partial;
  partial.acceptPartialPages = true;
  for (const Coding& coding : kCodings) {
    const Bytes good = Written(coding);
    const LoadResult whole = LoadFromMemory(good.data(), good.size());
    ASSERT_TRUE(whole.ok()) << coding.name << ": " << whole.error;
    for (const Damaged& kind : kDamages) {
      SCOPED_TRACE(std::string(coding.name) + ", " + kind.name);
      const Bytes file = WithDamage(good, kind.damage);
      const LoadResult strict = LoadFromMemory(file.data(), file.size());
      EXPECT_FALSE(strict.ok());
      EXPECT_NE(strict.error.find("TIFF page 1"), std::string::npos) << strict.error;
      EXPECT_EQ(strict.error.find("page 1 page"), std::string::npos) << strict.error;

      const LoadResult kept = LoadFromMemory(file.data(), file.size(), Format::kUnknown, partial);
      if (kind.damage != Damage::kCut || !coding.rowByRow) {
        // Nothing decodes, or the rows cannot be told apart: still refused.
        if (kept.ok()) {
          EXPECT_TRUE(RowIsWhite(kept.image, kHeight - 1));
        }
        continue;
      }
      ASSERT_TRUE(kept.ok()) << kept.error;
      ASSERT_EQ(kept.image.height, kHeight);
      EXPECT_EQ(kept.image.ColorAt(3, 0), whole.image.ColorAt(3, 0));
      EXPECT_TRUE(RowIsWhite(kept.image, kHeight - 1));
    }
  }
}

// Garbage inside one deflate strip of a colour page: zlib may tell only at
// the strip's checksum, which libtiff does not read once it has the rows, so
// the layer inflates each strip to its end. The page is refused, or kept up
// to that strip.
TEST(DamagedTiff, DeflateStripFailingItsChecksumIsHeard) {
  const Coding& rgb = kCodings[1];
  ASSERT_EQ(rgb.compression, COMPRESSION_ADOBE_DEFLATE);
  constexpr std::uint32_t kRowsPerStrip = 8;
  const Bytes good = Written(rgb, kRowsPerStrip);
  const LoadResult whole = LoadFromMemory(good.data(), good.size());
  ASSERT_TRUE(whole.ok()) << whole.error;
  // The fifth strip, where libtiff finds it.
  constexpr std::uint32_t kStrip = 4;
  const std::string path = testing::TempPath("strips.tif");
  testing::WriteFile(path, good);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tif, nullptr);
  const auto offset = static_cast<std::size_t>(TIFFGetStrileOffset(tif, kStrip));
  const auto count = static_cast<std::size_t>(TIFFGetStrileByteCount(tif, kStrip));
  TIFFClose(tif);
  ASSERT_GT(count, 16u);
  Bytes file = good;
  for (std::size_t i = offset + count / 3; i < offset + count * 2 / 3; ++i) {
    file[i] = static_cast<std::uint8_t>(i * 131 + 7);
  }

  const LoadResult strict = LoadFromMemory(file.data(), file.size());
  EXPECT_FALSE(strict.ok());
  EXPECT_NE(strict.error.find("the TIFF page 1 did not decode whole (32 of 120 rows): strip 5"),
            std::string::npos)
      << strict.error;
  LoadOptions partial;
  partial.acceptPartialPages = true;
  const LoadResult kept = LoadFromMemory(file.data(), file.size(), Format::kUnknown, partial);
  ASSERT_TRUE(kept.ok()) << kept.error;
  for (std::int32_t y : {0, 31}) {
    EXPECT_EQ(kept.image.ColorAt(3, y), whole.image.ColorAt(3, y)) << "row " << y;
  }
  EXPECT_TRUE(RowIsWhite(kept.image, 32));
  EXPECT_TRUE(RowIsWhite(kept.image, kHeight - 1));
}

}  // namespace
}  // namespace imagekit
