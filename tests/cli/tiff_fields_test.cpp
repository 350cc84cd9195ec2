// SPDX-License-Identifier: Apache-2.0
// The descriptive fields of TIFF pages that users rely on (document name,
// description, artist, page number, resolution unit) reach the cleaned
// TIFF written by the tool.
#include <filesystem>

#include "forms.h"
#include "gtest/gtest.h"

namespace ostrel::cli {
namespace {

imagekit::Image PageWithFields() {
  imagekit::Image page = testing::FormPage(0);
  page.dpiX = page.dpiY = 200;
  page.info.documentName = "claims/2026/0042";
  page.info.imageDescription = "scanned form, side A";
  page.info.artist = "scanner 7";
  page.info.pageNumber = 2;
  page.info.pageCount = 5;
  page.info.resolutionUnit = 3;  // centimetres
  return page;
}

TEST(TiffFields, TheLayerReadsWhatItWrote) {
  const std::string dir = testing::FreshFolder("fields-layer");
  const imagekit::Image page = PageWithFields();
  ASSERT_EQ(imagekit::Save(page, dir + "/in.tif", imagekit::OutputFormat::kTiffG4), "");
  const imagekit::LoadResult loaded = imagekit::Load(dir + "/in.tif");
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  EXPECT_EQ(loaded.image.info, page.info);
  EXPECT_EQ(loaded.image.dpiX, 200);
  // A page without fields is written as before: its fields come back empty.
  ASSERT_EQ(
      imagekit::Save(testing::FormPage(1), dir + "/plain.tif", imagekit::OutputFormat::kTiffG4),
      "");
  const imagekit::PageInfo plain = imagekit::Load(dir + "/plain.tif").image.info;
  EXPECT_EQ(plain.documentName, "");
  EXPECT_EQ(plain.imageDescription, "");
  EXPECT_EQ(plain.artist, "");
  EXPECT_EQ(plain.pageNumber, -1);
}

TEST(TiffFields, KeptByTheTool) {
  const std::string dir = testing::FreshFolder("fields-tool");
  const imagekit::Image page = PageWithFields();
  ASSERT_EQ(imagekit::Save(page, dir + "/in.tif", imagekit::OutputFormat::kTiffG4), "");
  ASSERT_EQ(testing::RunTool(dir, "remove in.tif -o out.tif -q"), 0)
      << testing::ReadText(dir + "/err.txt");
  const imagekit::LoadResult out = imagekit::Load(dir + "/out.tif");
  ASSERT_TRUE(out.ok()) << out.error;
  EXPECT_EQ(out.image.info, page.info);
  EXPECT_EQ(out.image.dpiX, 200);
  EXPECT_EQ(out.image.dpiY, 200);
}

// A page without a resolution (a PBM) gets the same one in every format the
// tool writes.
TEST(Resolution, PageWithoutOneGetsTheSameInEveryFormat) {
  const std::string dir = testing::FreshFolder("no-dpi");
  imagekit::Image page = testing::FormPage(2);
  page.dpiX = page.dpiY = 0;
  ASSERT_EQ(imagekit::Save(page, dir + "/in.pbm", imagekit::OutputFormat::kPnm), "");
  for (const char* extension : {"tif", "png", "bmp"}) {
    const std::string out = std::string("out.") + extension;
    ASSERT_EQ(testing::RunTool(dir, "remove in.pbm -q -o " + out), 0) << extension;
    const imagekit::LoadResult loaded = imagekit::Load(dir + "/" + out);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_EQ(loaded.image.dpiX, 300) << extension;
    EXPECT_EQ(loaded.image.dpiY, 300) << extension;
  }
}

}  // namespace
}  // namespace ostrel::cli
