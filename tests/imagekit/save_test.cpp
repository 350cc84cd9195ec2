// SPDX-License-Identifier: Apache-2.0
// Every writable format round-trips through Save and Load; only the formats
// asked for are written.
#include <leptonica/allheaders.h>

#include "fixtures.h"
#include "gtest/gtest.h"

namespace imagekit {
namespace {

// One writer setting. readsAs is what DetectFormat must report for the written bytes.
struct WriteCase {
  const char* name;
  OutputFormat format;
  int bitsPerPixel;
  Format readsAs;
  int tolerance;  // mean channel difference allowed; 0: exact
};

// Each writable format is paired with the depths it takes. Only the JPEG entries are lossy; they
// are checked by mean difference up to 12, while every other entry must round-trip exactly.
const WriteCase kWrites[] = {
    {"tiff_g4_mono", OutputFormat::kTiffG4, 1, Format::kTiff, 0},
    {"tiff_mono", OutputFormat::kTiff, 1, Format::kTiff, 0},
    {"tiff_grey", OutputFormat::kTiff, 8, Format::kTiff, 0},
    {"tiff_colour", OutputFormat::kTiff, 24, Format::kTiff, 0},
    {"png_mono", OutputFormat::kPng, 1, Format::kPng, 0},
    {"png_grey", OutputFormat::kPng, 8, Format::kPng, 0},
    {"png_colour", OutputFormat::kPng, 24, Format::kPng, 0},
    {"pnm_mono", OutputFormat::kPnm, 1, Format::kPnm, 0},
    {"pnm_grey", OutputFormat::kPnm, 8, Format::kPnm, 0},
    {"pnm_colour", OutputFormat::kPnm, 24, Format::kPnm, 0},
    {"bmp_mono", OutputFormat::kBmp, 1, Format::kBmp, 0},
    {"bmp_grey", OutputFormat::kBmp, 8, Format::kBmp, 0},
    {"bmp_colour", OutputFormat::kBmp, 24, Format::kBmp, 0},
    {"jpeg_mono", OutputFormat::kJpeg, 1, Format::kJpeg, 12},
    {"jpeg_colour", OutputFormat::kJpeg, 24, Format::kJpeg, 12},
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.name;
}

class SaveFormat : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SaveFormat, RoundTrips) {
  const WriteCase& c = GetParam();
  // A second pass runs only for 1-bit cases. It uses a page reduced from colour, whose palette has
  // index 0 black, unlike the plain pattern image.
  for (const bool indexZeroBlack : {false, true}) {
    Image image = testing::PatternImage(c.bitsPerPixel, 45, 23);
    if (indexZeroBlack && c.bitsPerPixel != 1) continue;
    if (indexZeroBlack) image = ReduceTo1Bit(testing::PatternImage(24, 45, 23));
    const std::string path = testing::TempPath(std::string(c.name) + ".out");
    // Save returns an empty string on success and an error text otherwise.
    ASSERT_EQ(Save(image, path, c.format), "");
    const testing::Bytes bytes = testing::ReadFile(path);
    EXPECT_EQ(DetectFormat(bytes.data(), bytes.size()), c.readsAs);
    const LoadResult back = Load(path);
    ASSERT_TRUE(back.ok()) << back.error;
    // Exact cases must also keep the bit depth. The lossy case only bounds the average error.
    if (c.tolerance == 0) {
      EXPECT_EQ(testing::MaxColourDifference(back.image, image), 0);
      EXPECT_EQ(back.image.bitsPerPixel, c.bitsPerPixel);
    } else {
      EXPECT_LE(testing::MeanColourDifference(back.image, image), c.tolerance);
    }
    // PNM results are not held to the 300 dpi resolution the other formats must give back.
    if (c.format != OutputFormat::kPnm) {
      EXPECT_EQ(back.image.dpiX, 300);
    }
  }
}

// Names each instance after its case, so a failure reads as, for example, png_mono.
INSTANTIATE_TEST_SUITE_P(EveryWriter, SaveFormat, ::testing::ValuesIn(kWrites),
                         [](const auto& param) { return std::string(param.param.name); });

// Three 1-bit pages of different sizes, one of them reduced from colour, written to one G4 TIFF
// and read back page by page.
TEST(Save, MultiPageTiffG4) {
  std::vector<Image> pages = {testing::PatternImage(1, 50, 20),
                              ReduceTo1Bit(testing::PatternImage(24, 30, 40)),
                              testing::PatternImage(1, 9, 9)};
  const std::string path = testing::TempPath("pages.tif");
  ASSERT_EQ(SavePages(pages, path, OutputFormat::kTiffG4), "");
  const PagesResult back = LoadPages(path);
  ASSERT_TRUE(back.ok()) << back.error;
  ASSERT_EQ(back.pages.size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(back.pages[i].bitsPerPixel, 1);
    EXPECT_EQ(testing::MaxColourDifference(back.pages[i], pages[i]), 0) << "page " << i;
  }
  // Each page is G4 compressed.
  for (int page = 0; page < 3; ++page) {
    // readHeaderMemTiff returns 0 when it can read the header of the given page, and it reports
    // that page's compression in format.
    l_int32 w, h, bps, spp, res, cmap, format = 0;
    const testing::Bytes bytes = testing::ReadFile(path);
    ASSERT_EQ(readHeaderMemTiff(bytes.data(), bytes.size(), page, &w, &h, &bps, &spp, &res, &cmap,
                                &format),
              0);
    EXPECT_EQ(format, IFF_TIFF_G4);
  }
}

// Refusals: G4 from an 8-bit image, two pages to PNG, an empty image, and a path inside a missing
// folder. Each must give a non-empty error; only the last one's text is checked.
TEST(Save, RefusesWhatItCannotWrite) {
  const Image grey = testing::PatternImage(8, 10, 10);
  const std::string path = testing::TempPath("refused.tif");
  EXPECT_NE(Save(grey, path, OutputFormat::kTiffG4), "");
  EXPECT_NE(SavePages({grey, grey}, testing::TempPath("two.png"), OutputFormat::kPng), "");
  EXPECT_NE(Save(Image{}, path, OutputFormat::kPng), "");
  const std::string error =
      Save(grey, testing::TempPath("no-such-folder/x.png"), OutputFormat::kPng);
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

}  // namespace
}  // namespace imagekit
