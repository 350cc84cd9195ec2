// SPDX-License-Identifier: Apache-2.0
// Input an attacker or a careless user could hand the loader: paths that are
// not regular files, bombs that declare more than they hold, files that do
// not decode whole, and long page chains.
#include <leptonica/allheaders.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "codecs/bmp/bmp_rows.h"
#include "fixtures.h"
#include "gtest/gtest.h"
#include "raster/pix_bridge.h"
#include "support/bomb_files.h"

namespace imagekit {
namespace {

namespace fs = std::filesystem;

// Paths that are not regular files are refused at once with a text naming
// what they are: a FIFO without a writer would block a read for ever and a
// device would never end.
TEST(NotARegularFile, RefusedWithWhatItIs) {
  const std::string folder = testing::TempPath("folder.png");
  fs::create_directories(folder);
  const std::string fifo = testing::TempPath("fifo.png");
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A bound socket: opening it fails before it can be examined.
  const std::string socketPath = testing::TempPath("socket.png");
  fs::remove(socketPath);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const struct {
    std::string path;
    const char* says;
  } cases[] = {
      {folder, "it is a directory"},
      {fifo, "it is a FIFO"},
      {"/dev/zero", "it is a character device"},
      {"/dev/null", "it is a character device"},
      {socketPath, "it is a socket"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const LoadResult one = Load(c.path);
    EXPECT_FALSE(one.ok());
    EXPECT_EQ(one.error.rfind(c.says, 0), 0u) << one.error;
    const PagesResult all = LoadPages(c.path, Format::kPng);
    EXPECT_FALSE(all.ok());
    EXPECT_EQ(all.error, one.error);
  }
  // A link to a regular file is still read.
  const std::string target = testing::TempPath("target.pbm");
  ASSERT_EQ(Save(testing::PatternImage(1, 9, 5), target, OutputFormat::kPnm), "");
  const std::string link = testing::TempPath("link.pbm");
  fs::remove(link);
  fs::create_symlink(target, link);
  EXPECT_TRUE(Load(link).ok()) << Load(link).error;
  fs::remove(fifo);
  ::close(listener);
  fs::remove(socketPath);
}

// Headers that declare 60000 x 60000 pixels over a few bytes of data: refused
// from the header, before anything is decoded, with a text that names the
// limit (no option of another program).
TEST(Bombs, DeclaredSizeOfOtherFormatsIsCheckedFromTheHeader) {
  const Image small = testing::PatternImage(24, 8, 8);
  struct Patch {
    const char* coder;
    std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
  };
  const Patch patches[] = {
      {"TGA", {{12, 0x60}, {13, 0xea}, {14, 0x60}, {15, 0xea}}},
      {"SUN", {{4, 0}, {5, 0}, {6, 0xea}, {7, 0x60}, {8, 0}, {9, 0}, {10, 0xea}, {11, 0x60}}},
      {"PCX", {{8, 0x60}, {9, 0xea}, {10, 0x60}, {11, 0xea}, {66, 0x62}, {67, 0xea}}},
  };
  for (const Patch& patch : patches) {
    SCOPED_TRACE(patch.coder);
    testing::Bytes file = testing::WithMagick(small, patch.coder);
    for (const auto& [at, value] : patch.bytes) file[at] = value;
    const LoadResult result = LoadFromMemory(file.data(), file.size());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("larger than the limit of 268435456 pixels"), std::string::npos)
        << result.error;
    EXPECT_EQ(result.error.find("-limit"), std::string::npos) << result.error;
  }
}

// ---- Bombs: a few bytes that declare a huge page ----

// A grey JPEG whose frame header is patched to declare `side` x `side`.
testing::Bytes JpegBomb(std::uint16_t side) {
  testing::Bytes jpeg = testing::WithLeptonica(testing::PatternImage(8, 16, 16), IFF_JFIF_JPEG);
  for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
    if (jpeg[at] == 0xff && (jpeg[at + 1] == 0xc0 || jpeg[at + 1] == 0xc2)) {
      for (std::size_t field : {at + 5, at + 7}) {
        jpeg[field] = static_cast<std::uint8_t>(side >> 8);
        jpeg[field + 1] = static_cast<std::uint8_t>(side);
      }
      break;
    }
  }
  return jpeg;
}

testing::Bytes TextBytes(const std::string& text) {
  return testing::Bytes(text.begin(), text.end());
}

// BMP of 24 bits declaring `side` x `side` over 54 bytes of header.
testing::Bytes BmpBomb(std::uint32_t side) {
  testing::Bytes bmp = testing::WithLeptonica(testing::PatternImage(24, 4, 4), IFF_BMP);
  for (std::size_t field : {std::size_t{18}, std::size_t{22}}) {
    for (int k = 0; k < 4; ++k) bmp[field + k] = static_cast<std::uint8_t>(side >> (8 * k));
  }
  return bmp;
}

struct Bomb {
  const char* name;
  testing::Bytes bytes;
  const char* says;
};

std::vector<Bomb> Bombs() {
  return {
      {"png 1 x 2^28, 1 bit", ostrel::testing::PngBomb(1, 1u << 28, 1, 0), "more than its 8 bytes"},
      {"png 16384 x 16384, grey", ostrel::testing::PngBomb(16384, 16384, 8, 0),
       "more than its 8 bytes"},
      {"png over the limit", ostrel::testing::PngBomb(1u << 20, 1u << 20, 1, 0),
       "larger than the limit"},
      {"gif 16384 x 16384", ostrel::testing::GifBomb(16384, 16384), "more than its"},
      {"gif 32768 x 16384", ostrel::testing::GifBomb(32768, 16384), "larger than the limit"},
      {"jpeg 16384 x 16384", JpegBomb(16384), "more than its data can hold"},
      {"pnm 16384 x 16384", TextBytes("P6\n16384 16384\n255\n\x01\x02"), "more than its"},
      {"pbm 16384 x 16384", TextBytes("P4 16384 16384 \x01\x02"), "more than its"},
      {"bmp 16000 x 16000", BmpBomb(16000), "more than its"},
      {"tiff 16384 x 16384, PackBits", ostrel::testing::TiffBomb(16384, 16384, 32773),
       "more than its 8 bytes"},
      {"tiff 16384 x 16384, deflate", ostrel::testing::TiffBomb(16384, 16384, 8),
       "more than its 8 bytes"},
      {"tiff 16384 x 16384, LZW", ostrel::testing::TiffBomb(16384, 16384, 5), "more than its"},
      {"tiff 8192 x 8192, not compressed", ostrel::testing::TiffBomb(8192, 8192, 1),
       "more than its"},
      {"tiff 1 x 2^25, deflate", ostrel::testing::TiffBomb(1, 1u << 25, 8, 100000),
       "the page of 1 x 33554432 pixels would cost"},
  };
}

TEST(Bombs, DeclaredSizeIsCheckedAgainstWhatTheFileCanHold) {
  for (const Bomb& bomb : Bombs()) {
    SCOPED_TRACE(bomb.name);
    const LoadResult result = LoadFromMemory(bomb.bytes.data(), bomb.bytes.size());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find(bomb.says), std::string::npos) << result.error;
  }
}

// ---- Pages that do not decode whole ----

// A page cut short is an error saying how far it decoded; asked to accept
// partial pages, the loader keeps the decoded rows and makes the rest white.
// The image with its pixel bytes replaced by noise (palettes kept).
Image Noisy(Image image) {
  std::uint32_t seed = 777;
  for (std::uint8_t& value : image.pixels) {
    seed = seed * 1103515245u + 12345u;
    value = static_cast<std::uint8_t>(seed >> 24);
  }
  // Bits past a 1-bit row's width are not pixels: files do not keep them.
  if (image.bitsPerPixel == 1 && image.width % 8) {
    const auto mask = static_cast<std::uint8_t>(0xff << (8 - image.width % 8));
    for (std::int32_t y = 0; y < image.height; ++y) {
      image.pixels[static_cast<std::size_t>(y) * image.stride + image.width / 8] &= mask;
    }
  }
  return image;
}

// A text bitmap (P1) of a 1-bit image, black as 1, a row a line.
testing::Bytes PbmText(const Image& image) {
  std::string text =
      "P1\n# drawn\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n";
  for (std::int32_t y = 0; y < image.height; ++y) {
    for (std::int32_t x = 0; x < image.width; ++x) {
      text += image.ColorAt(x, y).red == 0 ? "1 " : "0 ";
    }
    text += "\n";
  }
  return testing::Bytes(text.begin(), text.end());
}

// The layer reads PNM files itself, to tell how far a damaged one got:
// whole files come out as Leptonica reads them.
TEST(PartialPages, PnmPagesReadAsLeptonicaReadsThem) {
  const struct {
    const char* name;
    testing::Bytes bytes;
  } samples[] = {
      {"pgm", testing::WithLeptonica(Noisy(testing::PatternImage(8, 33, 20)), IFF_PNM)},
      {"ppm", testing::WithLeptonica(Noisy(testing::PatternImage(24, 31, 19)), IFF_PNM)},
      {"pbm", testing::WithLeptonica(Noisy(testing::PatternImage(1, 37, 21)), IFF_PNM)},
      {"pbm as text", PbmText(Noisy(testing::PatternImage(1, 37, 21)))},
  };
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.name);
    const LoadResult ours = LoadFromMemory(sample.bytes.data(), sample.bytes.size());
    ASSERT_TRUE(ours.ok()) << ours.error;
    detail::PixPtr pix(pixReadMem(sample.bytes.data(), sample.bytes.size()));
    ASSERT_TRUE(pix);
    std::string error;
    const Image theirs = detail::ImageFromPix(pix.get(), error);
    ASSERT_TRUE(theirs.valid()) << error;
    EXPECT_TRUE(ours.image == theirs);
  }
}

// An uncompressed BMP file drawn byte by byte: noise rows, a palette of
// `paletteSize` noise colours (for 1 bit: black then white, or `whiteFirst`),
// stored bottom row first unless `topDown`, with a header of `headerBytes`
// (40, or 124 for the fifth version).
struct BmpDrawing {
  int bits = 8;
  std::int32_t width = 29;
  std::int32_t height = 23;
  bool topDown = false;
  std::uint32_t headerBytes = 40;
  std::uint32_t paletteSize = 0;  // 0: none (24, 32 bits)
  bool whiteFirst = false;
};

testing::Bytes DrawnBmp(const BmpDrawing& d) {
  std::uint32_t seed = 4242u + static_cast<std::uint32_t>(d.bits);
  const auto noise = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::uint8_t>(seed >> 24);
  };
  testing::Bytes file;
  const auto put = [&file](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(d.width) * d.bits + 31) / 32 * 4;
  const std::uint32_t dataAt = 14 + d.headerBytes + 4 * d.paletteSize;
  const std::uint32_t dataBytes = rowBytes * static_cast<std::uint32_t>(d.height);
  file = {'B', 'M'};
  put(dataAt + dataBytes, 4);
  put(0, 4);
  put(dataAt, 4);
  put(d.headerBytes, 4);
  put(static_cast<std::uint32_t>(d.width), 4);
  put(static_cast<std::uint32_t>(d.topDown ? -d.height : d.height), 4);
  put(1, 2);
  put(static_cast<std::uint32_t>(d.bits), 2);
  put(0, 4);  // uncompressed
  put(dataBytes, 4);
  put(11811, 4);  // 300 dpi
  put(7874, 4);   // 200 dpi
  put(d.paletteSize, 4);
  put(0, 4);
  while (file.size() < 14 + d.headerBytes) file.push_back(0);
  for (std::uint32_t i = 0; i < d.paletteSize; ++i) {
    if (d.bits == 1) {
      const std::uint8_t v = (i == 0) == d.whiteFirst ? 255 : 0;
      file.insert(file.end(), {v, v, v, 0});
    } else {
      file.insert(file.end(), {noise(), noise(), noise(), 0});
    }
  }
  for (std::int32_t y = 0; y < d.height; ++y) {
    for (std::uint32_t i = 0; i < rowBytes; ++i) {
      std::uint8_t value = noise();
      // 32 bits: grey pixels, whose order of colours does not matter
      // (Leptonica 1.82 takes the bytes as red, green, blue), opaque.
      if (d.bits == 32 && i % 4 == 3) value = 255;
      if (d.bits == 32 && (i % 4 == 1 || i % 4 == 2)) value = file.back();
      // Indices stay within a short palette.
      if (d.bits == 8 && d.paletteSize < 256) value = value % d.paletteSize;
      if (d.bits == 4 && d.paletteSize < 16) {
        value = static_cast<std::uint8_t>((value >> 4) % d.paletteSize << 4 |
                                          (value & 0x0f) % d.paletteSize);
      }
      file.push_back(value);
    }
  }
  return file;
}

const BmpDrawing kBmpDrawings[] = {
    {.bits = 1, .paletteSize = 2},
    {.bits = 1, .paletteSize = 2, .whiteFirst = true},
    {.bits = 1, .topDown = true, .paletteSize = 2},
    {.bits = 4, .paletteSize = 16},
    {.bits = 4, .width = 30, .headerBytes = 124, .paletteSize = 9},
    {.bits = 8, .paletteSize = 256},
    {.bits = 8, .topDown = true, .paletteSize = 200},
    {.bits = 24},
    {.bits = 24, .topDown = true, .headerBytes = 124},
    {.bits = 32},
};

std::string BmpName(const BmpDrawing& d) {
  return std::to_string(d.bits) + " bits" + (d.topDown ? " top down" : "") + ", header " +
         std::to_string(d.headerBytes) + (d.whiteFirst ? ", white first" : "");
}

// The layer reads BMP files itself when Leptonica cannot, to tell how far a
// cut one got: whole files come out as Leptonica reads them.
TEST(PartialPages, BmpRowsReadAsLeptonicaReadsThem) {
  for (const BmpDrawing& drawing : kBmpDrawings) {
    SCOPED_TRACE(BmpName(drawing));
    const testing::Bytes bytes = DrawnBmp(drawing);
    detail::BmpRows ours = detail::ReadBmpRows(bytes.data(), bytes.size());
    ASSERT_TRUE(ours.readable);
    EXPECT_EQ(ours.reason, "");
    EXPECT_EQ(ours.rowsDone, drawing.height);
    EXPECT_EQ(ours.fromBottom, !drawing.topDown);
    if (ours.fromBottom) detail::PutRowsInPageOrder(ours.image);
    detail::PixPtr pix(pixReadMem(bytes.data(), bytes.size()));
    ASSERT_TRUE(pix);
    std::string error;
    const Image theirs = detail::ImageFromPix(pix.get(), error);
    ASSERT_TRUE(theirs.valid()) << error;
    EXPECT_TRUE(ours.image == theirs);
    EXPECT_EQ(testing::MaxColourDifference(ours.image, theirs), 0);
  }
  // Colour pixels are stored blue first, in 24 and 32 bits alike.
  for (int bits : {24, 32}) {
    SCOPED_TRACE(bits);
    testing::Bytes bytes = DrawnBmp({.bits = bits, .paletteSize = 0});
    const std::size_t firstPixel = bytes.size() - ((29u * bits + 31) / 32 * 4) * 23;
    bytes[firstPixel] = 10, bytes[firstPixel + 1] = 20, bytes[firstPixel + 2] = 30;
    const detail::BmpRows ours = detail::ReadBmpRows(bytes.data(), bytes.size());
    ASSERT_TRUE(ours.readable);
    EXPECT_EQ(ours.image.ColorAt(0, 0), (Rgb{30, 20, 10}));  // still the bottom row, stored first
  }
}

TEST(PartialPages, CutFilesFailUnlessPartialPagesAreAccepted) {
  // Noise, so that the compressed rows spread over the whole file.
  Image grey = testing::PatternImage(8, 64, 96);
  std::uint32_t seed = 12345;
  for (std::uint8_t& value : grey.pixels) {
    seed = seed * 1103515245u + 12345u;
    value = static_cast<std::uint8_t>(seed >> 24);
  }
  // By default a cut file is refused: a binary PNM one from its size, which
  // its plain samples can no longer hold.
  const char* const kNotWhole = "did not decode whole";
  const char* const kCannotHold = "more than its";
  const struct {
    const char* name;
    testing::Bytes bytes;
    const char* strictSays;
    bool keptFromBottom = false;  // BMP rows stored bottom row first
  } samples[] = {
      {"jpeg", testing::WithLeptonica(grey, IFF_JFIF_JPEG), kNotWhole},
      {"png", testing::WithLeptonica(grey, IFF_PNG), kNotWhole},
      {"gif", testing::WithLeptonica(grey, IFF_GIF), kNotWhole},
      {"pgm", testing::WithLeptonica(grey, IFF_PNM), kCannotHold},
      {"ppm", testing::WithLeptonica(Noisy(testing::PatternImage(24, 40, 30)), IFF_PNM),
       kCannotHold},
      {"pbm", testing::WithLeptonica(Noisy(testing::PatternImage(1, 53, 41)), IFF_PNM),
       kCannotHold},
      {"pbm as text", PbmText(Noisy(testing::PatternImage(1, 21, 17))), kNotWhole},
      {"bmp", testing::WithLeptonica(grey, IFF_BMP), kCannotHold, true},
      {"bmp of 1 bit", DrawnBmp({.bits = 1, .width = 77, .height = 41, .paletteSize = 2}),
       kCannotHold, true},
      {"bmp of 4 bits", DrawnBmp({.bits = 4, .width = 40, .height = 30, .paletteSize = 16}),
       kCannotHold, true},
      {"bmp top down",
       DrawnBmp({.bits = 24, .width = 40, .height = 30, .topDown = true, .headerBytes = 124}),
       kCannotHold},
  };
  LoadOptions partial;
  partial.acceptPartialPages = true;
  for (const auto& sample : samples) {
    const LoadResult whole = LoadFromMemory(sample.bytes.data(), sample.bytes.size());
    ASSERT_TRUE(whole.ok()) << whole.error;
    for (int percent : {60, 85}) {
      SCOPED_TRACE(std::string(sample.name) + " cut to " + std::to_string(percent) + "%");
      const std::size_t length = sample.bytes.size() * static_cast<std::size_t>(percent) / 100;
      const LoadResult cut = LoadFromMemory(sample.bytes.data(), length);
      EXPECT_FALSE(cut.ok());
      EXPECT_NE(cut.error.find(sample.strictSays), std::string::npos) << cut.error;
      const LoadResult kept =
          LoadFromMemory(sample.bytes.data(), length, Format::kUnknown, partial);
      ASSERT_TRUE(kept.ok()) << kept.error;
      ASSERT_EQ(kept.image.width, whole.image.width);
      ASSERT_EQ(kept.image.height, whole.image.height);
      EXPECT_EQ(kept.image.pixels.size(), whole.image.pixels.size());
      // The first row stored decoded as in the whole file, the last one white.
      const std::int32_t last = kept.image.height - 1;
      const std::int32_t first = sample.keptFromBottom ? last : 0;
      const std::int32_t white = sample.keptFromBottom ? 0 : last;
      EXPECT_LT(std::abs(kept.image.ColorAt(5, first).red - whole.image.ColorAt(5, first).red), 16);
      // White, or the palette's colour nearest it (a drawn palette of noise).
      Rgb whitest{255, 255, 255};
      if (!kept.image.palette.empty()) {
        whitest = *std::max_element(kept.image.palette.begin(), kept.image.palette.end(),
                                    [](const Rgb& a, const Rgb& b) {
                                      return a.red + a.green + a.blue < b.red + b.green + b.blue;
                                    });
      }
      for (std::int32_t x = 0; x < kept.image.width; ++x) {
        ASSERT_EQ(kept.image.ColorAt(x, white), whitest) << "x " << x;
      }
    }
  }
}

}  // namespace
}  // namespace imagekit
