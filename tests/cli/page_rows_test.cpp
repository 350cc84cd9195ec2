// SPDX-License-Identifier: Apache-2.0
// The rows the tool hands to the removal, made straight from the page, against
// the rows of the packed DIB that the demo program would make; and the report
// without the evidence maps against the full one.
#include <memory>
#include <random>

#include "forms.h"
#include "gtest/gtest.h"
#include "page_removal.h"

namespace ostrel::cli {
namespace {

struct BlockDeleter {
  void operator()(gmem_block_tag* block) const { gmem_free(block); }
};
using Block = std::unique_ptr<gmem_block_tag, BlockDeleter>;

// A 1-bit page with random pixels, padding bits included, and the given palette.
imagekit::Image RandomPage(std::mt19937& random, int width, int height, int stride,
                           std::vector<imagekit::Rgb> palette) {
  imagekit::Image page;
  page.width = width;
  page.height = height;
  page.bitsPerPixel = 1;
  page.stride = stride;
  page.palette = std::move(palette);
  page.pixels.resize(static_cast<std::size_t>(stride) * height);
  for (std::uint8_t& byte : page.pixels) byte = static_cast<std::uint8_t>(random());
  return page;
}

TEST(MonoImageFromPage, GivesTheRowsOfThePagesPackedDib) {
  std::mt19937 random(2);
  const std::vector<std::vector<imagekit::Rgb>> palettes = {
      {{255, 255, 255}, {0, 0, 0}},    {{0, 0, 0}, {255, 255, 255}},
      {{0, 0, 120}, {250, 250, 0}},  // dark blue first: read as black
      {{200, 200, 200}, {10, 10, 10}}, {{0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& palette : palettes) {
    for (const int width : {1, 7, 8, 31, 32, 33, 70, 2480}) {
      const int exact = imagekit::Image::StrideFor(width, 1);
      for (const int stride : {exact, exact + 8}) {
        imagekit::Image page = RandomPage(random, width, 5, stride, palette);
        // What the DIB route reads: the palette after the nearer-colour rule.
        imagekit::Image normalised = page;
        for (imagekit::Rgb& entry : normalised.palette) {
          entry = entry.red + entry.green + entry.blue <= 382 ? imagekit::Rgb{0, 0, 0}
                                                              : imagekit::Rgb{255, 255, 255};
        }
        const Block dib(imagekit::CopyToDib(normalised));
        ASSERT_TRUE(dib);
        EXPECT_EQ(MonoImageFromPage(page), MonoImageFromDib(dib.get()))
            << "width " << width << ", stride " << stride;
      }
    }
  }
  EXPECT_TRUE(MonoImageFromPage(imagekit::Image{}).bits.empty());
}

TEST(RemovalOptions, ReportWithoutEvidenceMapsIsTheFullReportLessTheMaps) {
  const imagekit::Image page = testing::FormPage(0);
  const MonoImage rows = MonoImageFromPage(page);
  const RemovalOutcome full = RemoveBoxes(rows);
  RemovalOptions options;
  options.reportEvidenceMaps = false;
  const RemovalOutcome lean = RemoveBoxes(rows, options);
  ASSERT_EQ(lean.status, Status::kOk);
  EXPECT_FALSE(full.report.transitionMap.bits.empty());
  EXPECT_FALSE(full.report.topEdgeMap.bits.empty());
  EXPECT_TRUE(lean.report.transitionMap.bits.empty());
  EXPECT_TRUE(lean.report.topEdgeMap.bits.empty());
  EXPECT_EQ(lean.image, full.image);
  EXPECT_EQ(lean.report.lines, full.report.lines);
  EXPECT_EQ(lean.report.rows, full.report.rows);
  EXPECT_GT(lean.report.rows.size(), 0u);
  EXPECT_EQ(lean.report.erasedPixels, full.report.erasedPixels);
}

}  // namespace
}  // namespace ostrel::cli
