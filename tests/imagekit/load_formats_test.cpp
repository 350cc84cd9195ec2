// SPDX-License-Identifier: Apache-2.0
// Every format of the extension table opens, from fixtures generated here;
// the asked format is tried first and the content decides when it is wrong.
#include <leptonica/allheaders.h>

#include <functional>

#include "fixtures.h"
#include "gtest/gtest.h"
#include "pages/decode.h"

namespace imagekit {
namespace {

using testing::Bytes;

// One row of the parameterized load test: the fixture image, how it is encoded, the format code
// detection must give, and how close the loaded pixels must come to the fixture.
struct FormatCase {
  const char* name;
  const char* extension;
  // Format that DetectFormat must report for the encoded bytes; it also decides which wrong code
  // the misnamed check uses.
  Format code;
  std::function<Image()> source;            // the image the file holds
  std::function<Bytes(const Image&)> make;  // its encoding
  // The rows coded with JPEG, TIFF-JPEG and JP2 allow 40; every other row needs an exact match.
  int tolerance;                            // largest channel difference allowed
  // Checked only when nonzero; every row sets a depth, so the 0 case is not reached by this table.
  int expectedBitsPerPixel;                 // 0: any
};

// Widths 37, 29 and 31 are not multiples of 8, so packed 1-bit rows end part way through a byte;
// the icon is 16 by 16.
Image Mono() {
  return testing::PatternImage(1, 37, 21);
}
Image Grey() {
  return testing::PatternImage(8, 29, 17);
}
Image Colour() {
  return testing::PatternImage(24, 31, 19);
}
Image Icon() {
  return testing::PatternImage(24, 16, 16);
}

// Encodes through Leptonica with one of its IFF_ file-type constants.
Bytes Lept(const Image& image, int iff) {
  return testing::WithLeptonica(image, iff);
}

// Several rows share a format with another depth or compression (three PNG, six TIFF, three PNM,
// two RAS), and extensions appear in their variant spellings (tif/tiff, jpg, j2c, pnm/pgm/ppm), so
// FormatFromExtension is exercised on each; PgxFile is called at depths 8 and 12 with its flag
// both ways, and both are expected back at 8 bits per pixel.
const FormatCase kCases[] = {
    {"bmp_mono", "bmp", Format::kBmp, Mono, [](auto& i) { return Lept(i, IFF_BMP); }, 0, 1},
    {"bmp_colour", "bmp", Format::kBmp, Colour, [](auto& i) { return Lept(i, IFF_BMP); }, 0, 24},
    {"gif_grey", "gif", Format::kGif, Grey, [](auto& i) { return Lept(i, IFF_GIF); }, 0, 8},
    {"jpeg_colour", "jpg", Format::kJpeg, Colour, [](auto& i) { return Lept(i, IFF_JFIF_JPEG); },
     40, 24},
    {"png_mono", "png", Format::kPng, Mono, [](auto& i) { return Lept(i, IFF_PNG); }, 0, 1},
    {"png_grey", "png", Format::kPng, Grey, [](auto& i) { return Lept(i, IFF_PNG); }, 0, 8},
    {"png_colour", "png", Format::kPng, Colour, [](auto& i) { return Lept(i, IFF_PNG); }, 0, 24},
    {"ico_colour", "ico", Format::kIco, Icon, [](auto& i) { return testing::IcoFile(i); }, 0, 24},
    {"tiff_g4", "tif", Format::kTiff, Mono, [](auto& i) { return Lept(i, IFF_TIFF_G4); }, 0, 1},
    {"tiff_packbits", "tiff", Format::kTiff, Mono,
     [](auto& i) { return Lept(i, IFF_TIFF_PACKBITS); }, 0, 1},
    {"tiff_g3", "tif", Format::kTiff, Mono, [](auto& i) { return Lept(i, IFF_TIFF_G3); }, 0, 1},
    {"tiff_lzw_grey", "tif", Format::kTiff, Grey, [](auto& i) { return Lept(i, IFF_TIFF_LZW); }, 0,
     8},
    {"tiff_zip_colour", "tif", Format::kTiff, Colour, [](auto& i) { return Lept(i, IFF_TIFF_ZIP); },
     0, 24},
    {"tiff_jpeg_colour", "tif", Format::kTiff, Colour,
     [](auto& i) { return Lept(i, IFF_TIFF_JPEG); }, 40, 24},
    {"tga_colour", "tga", Format::kTga, Colour,
     [](auto& i) { return testing::WithMagick(i, "TGA"); }, 0, 24},
    {"pcx_colour", "pcx", Format::kPcx, Colour,
     [](auto& i) { return testing::WithMagick(i, "PCX"); }, 0, 24},
    {"wbmp_mono", "wbmp", Format::kWbmp, Mono,
     [](auto& i) { return testing::WithMagick(i, "WBMP"); }, 0, 1},
    {"jp2_colour", "jp2", Format::kJp2, Colour, [](auto& i) { return Lept(i, IFF_JP2); }, 40, 24},
    {"jpc_grey", "j2c", Format::kJpc, Grey, [](auto& i) { return testing::Jpeg2000CodeStream(i); },
     0, 8},
    {"pgx_8_ml", "pgx", Format::kPgx, Grey, [](auto& i) { return testing::PgxFile(i, 8, true); }, 0,
     8},
    {"pgx_12_lm", "pgx", Format::kPgx, Grey, [](auto& i) { return testing::PgxFile(i, 12, false); },
     0, 8},
    {"pbm", "pnm", Format::kPnm, Mono, [](auto& i) { return Lept(i, IFF_PNM); }, 0, 1},
    {"pgm", "pgm", Format::kPnm, Grey, [](auto& i) { return Lept(i, IFF_PNM); }, 0, 8},
    {"ppm", "ppm", Format::kPnm, Colour, [](auto& i) { return Lept(i, IFF_PNM); }, 0, 24},
    {"ras_colour", "ras", Format::kRas, Colour,
     [](auto& i) { return testing::WithMagick(i, "SUN"); }, 0, 24},
    {"ras_mono", "ras", Format::kRas, Mono, [](auto& i) { return testing::WithMagick(i, "SUN"); },
     0, 1},
};

// gtest calls this to print the parameter in failure messages; only the case name is written, not
// the member functions.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.name;
}

class LoadFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(LoadFormat, OpensByExtensionAndByContent) {
  const FormatCase& c = GetParam();
  const Image source = c.source();
  // The source image is kept so the loaded pixels can be compared with it.
  const Bytes bytes = c.make(source);
  ASSERT_FALSE(bytes.empty());
  // Detection from the bytes alone must agree with the table before any file is written.
  EXPECT_EQ(DetectFormat(bytes.data(), bytes.size()), c.code);

  // The file name carries the case name, so the cases write separate files.
  const std::string path = testing::TempPath(std::string(c.name) + "." + c.extension);
  testing::WriteFile(path, bytes);
  // The format code comes from the file's own extension, the same path ExtensionOf and
  // FormatFromExtension give any caller.
  const LoadResult byExtension = Load(path, FormatFromExtension(ExtensionOf(path)));
  ASSERT_TRUE(byExtension.ok()) << byExtension.error;
  // Success must also leave the error text empty.
  EXPECT_TRUE(byExtension.error.empty());
  // Per-channel comparison against the source; lossy rows pass with a difference of up to 40.
  EXPECT_LE(testing::MaxColourDifference(byExtension.image, source), c.tolerance);
  if (c.expectedBitsPerPixel) {
    EXPECT_EQ(byExtension.image.bitsPerPixel, c.expectedBitsPerPixel);
  }

  // No format code, and a wrong one: the content decides.
  const LoadResult detected = LoadFromMemory(bytes.data(), bytes.size(), Format::kUnknown);
  ASSERT_TRUE(detected.ok()) << detected.error;
  // With kUnknown the content picks the decoder, and the result must equal the extension-path
  // image exactly, not just within tolerance.
  EXPECT_EQ(detected.image, byExtension.image);
  // A code that surely differs from the right one: BMP for the PNG rows, PNG for all others, e.g.
  // tiff_g4 is asked for as PNG.
  const Format wrong = c.code == Format::kPng ? Format::kBmp : Format::kPng;
  // The .png name misleads as well, and Load is handed the wrong code directly, so only the
  // content can lead to the right decoder.
  const std::string misnamed = testing::TempPath(std::string(c.name) + "-misnamed.png");
  testing::WriteFile(misnamed, bytes);
  const LoadResult misnamedResult = Load(misnamed, wrong);
  ASSERT_TRUE(misnamedResult.ok()) << misnamedResult.error;
  EXPECT_EQ(misnamedResult.image, byExtension.image);
}

// Test names come from the case names, which are unique and hold only letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(EveryFormat, LoadFormat, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Metafiles: a black rectangle over the middle third of a white frame.
TEST(LoadMetafile, WmfAndEmfDrawTheirRectangle) {
  for (const auto& [name, bytes] :
       {std::pair{"wmf", testing::WmfFile(90, 60)}, std::pair{"emf", testing::EmfFile(90, 60)}}) {
    SCOPED_TRACE(name);
    // EMF bytes are also expected to be reported as kWmf, and both are loaded with that code.
    EXPECT_EQ(DetectFormat(bytes.data(), bytes.size()), Format::kWmf);
    const LoadResult result = LoadFromMemory(bytes.data(), bytes.size(), Format::kWmf);
    // Only the EMF case depends on libemf2svg; WMF is checked in every build.
    if (name == std::string("emf") && !PartsOfThisBuild().libemf2svg) {
      // A build without libemf2svg refuses EMF and says why.
      EXPECT_FALSE(result.ok());
      // The refusal text must contain OSTREL_WITH_EMF.
      EXPECT_NE(result.error.find("OSTREL_WITH_EMF"), std::string::npos) << result.error;
      continue;
    }
    ASSERT_TRUE(result.ok()) << result.error;
    const Image& image = result.image;
    // At least 9 pixels each way keeps the two samples apart; for 90 by 60 the centre is (45, 30)
    // and the other sample (15, 10), in the outer third, outside the middle-third rectangle.
    ASSERT_GT(image.width, 8);
    ASSERT_GT(image.height, 8);
    const Rgb centre = image.ColorAt(image.width / 2, image.height / 2);
    const Rgb corner = image.ColorAt(image.width / 6, image.height / 6);
    // Sums of three 0 to 255 channels: below 100 is near black, above 700 near white (the maximum
    // is 765).
    EXPECT_LT(centre.red + centre.green + centre.blue, 100);
    EXPECT_GT(corner.red + corner.green + corner.blue, 700);  // white around it
  }
}

TEST(LoadPhotoCd, OpensWithoutFormatCode) {
  const Bytes bytes = testing::WithMagick(testing::PatternImage(24, 64, 48), "PCD");
  const std::string path = testing::TempPath("scan.pcd");
  testing::WriteFile(path, bytes);
  // The .pcd extension maps to no format, so the load below must find Photo CD by content alone.
  ASSERT_EQ(FormatFromExtension(ExtensionOf(path)), Format::kUnknown);
  const LoadResult result = Load(path, Format::kUnknown);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_GT(result.image.width, 0);
}

TEST(LoadPages, MultiPageTiffGivesEveryPage) {
  std::vector<Image> pages;
  // Three 1-bit pages of different sizes, 40x20, 48x21 and 56x22, so a swapped or repeated page
  // fails the comparison.
  for (int i = 0; i < 3; ++i) pages.push_back(testing::PatternImage(1, 40 + 8 * i, 20 + i));
  const EncodeResult encoded = Encode(pages, OutputFormat::kTiffG4);
  ASSERT_TRUE(encoded.error.empty()) << encoded.error;
  // No format code is given; detection must report TIFF.
  const PagesResult loaded = LoadPagesFromMemory(encoded.bytes.data(), encoded.bytes.size());
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  EXPECT_EQ(loaded.format, Format::kTiff);
  ASSERT_EQ(loaded.pages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(testing::MaxColourDifference(loaded.pages[static_cast<std::size_t>(i)],
                                           pages[static_cast<std::size_t>(i)]),
              0);
  }
  // Load reads the first page only.
  const LoadResult first = LoadFromMemory(encoded.bytes.data(), encoded.bytes.size());
  ASSERT_TRUE(first.ok());
  // The single-page load must equal page 0 of the multi-page read exactly.
  EXPECT_EQ(first.image, loaded.pages[0]);
}

// A small file can declare many large pages: their pixels together have a
// limit, and the file is refused with a clear text once its pages pass it.
TEST(LoadPages, PagesOfOneFileHaveAByteBudget) {
  std::vector<Image> pages(3, testing::PatternImage(1, 64, 10));  // 8 x 10 bytes each
  const EncodeResult encoded = Encode(pages, OutputFormat::kTiffG4);
  ASSERT_TRUE(encoded.error.empty()) << encoded.error;
  // Calls the decoder directly so the byte budget can be set; allPages false reads only the first
  // page.
  const auto decode = [&](bool allPages, std::int64_t budget) {
    return detail::DecodeAs(Format::kTiff, encoded.bytes.data(), encoded.bytes.size(), allPages,
                            budget);
  };
  // Three pages of 80 bytes make 240, and a budget of exactly 240 is accepted, so the limit is
  // inclusive.
  EXPECT_EQ(decode(true, 240).pages.size(), 3u);
  // At 239 the first two pages (160 bytes) fit and the third would bring the total to 240, so the
  // error must name page 3 and the budget.
  const PagesResult refused = decode(true, 239);
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.error.find("page 3"), std::string::npos) << refused.error;
  EXPECT_NE(refused.error.find("239 bytes"), std::string::npos) << refused.error;
  EXPECT_TRUE(decode(false, 80).ok());  // the first page alone fits
}

}  // namespace
}  // namespace imagekit
