// SPDX-License-Identifier: Apache-2.0
// The enhanced removal erases nothing outside the rows it reports, on the
// committed quality pages: the report is a true account of what changed.
#include <gtest/gtest.h>

#include <string>

#include "imagekit/imagekit.h"
#include "page_removal.h"
#include "support/row_extent.h"

namespace ostrel {
namespace {

class ErasureWithinRows : public ::testing::TestWithParam<const char*> {};

TEST_P(ErasureWithinRows, EveryErasedPixelLiesInAReportedRow) {
  const std::string path = std::string(OSTREL_SOURCE_DIR) + "/tests/quality/pages/" + GetParam();
  const imagekit::LoadResult loaded = imagekit::Load(path);
  ASSERT_TRUE(loaded.image.valid()) << path;
  const MonoImage page = cli::MonoImageFromPage(loaded.image);
  ASSERT_GT(page.width, 0);
  RemovalOptions options;
  options.mode = RemovalMode::kEnhanced;
  options.reportEvidenceMaps = false;
  const RemovalOutcome outcome = RemoveBoxes(page, options);
  ASSERT_EQ(outcome.status, Status::kOk);
  const testing::ErasedOutside outside =
      testing::ErasedOutsideRows(page, outcome.image, outcome.report);
  std::string near;  // the rows over the first such pixel's column
  for (const BoxRowInfo& row : outcome.report.rows) {
    if (row.leftX > outside.first.x + 5 || row.rightX < outside.first.x - 5) continue;
    near += " [row " + std::to_string(row.topY) + "+" + std::to_string(row.height) + ", lines at " +
            std::to_string(row.topLine.leftY) + " and " + std::to_string(row.bottomLine.leftY) +
            " (" + std::to_string(row.bottomLine.thickness) + "), doubles " +
            std::to_string(row.outerTopLine.leftY) + " and " +
            std::to_string(row.outerBottomLine.leftY) + "]";
  }
  EXPECT_EQ(outside.pixels, 0) << "first at x " << outside.first.x << ", engine row "
                               << outside.first.y << near;
  if (std::string(GetParam()).starts_with("neg_")) {
    EXPECT_EQ(outcome.report.erasedPixels, 0);  // pages without box rows lose nothing
  } else {
    EXPECT_GT(outcome.report.erasedPixels, 0);
  }
}

// The check has teeth: without eraseWithinRows the lines of this page's
// rows are erased past their last walls.
TEST(ErasureWithinRowsCheck, FindsTheErasurePastARowsWallsWhenTheRuleIsOff) {
  const std::string path = std::string(OSTREL_SOURCE_DIR) + "/tests/quality/pages/dev_011.png";
  const imagekit::LoadResult loaded = imagekit::Load(path);
  ASSERT_TRUE(loaded.image.valid()) << path;
  const MonoImage page = cli::MonoImageFromPage(loaded.image);
  RemovalOptions options;
  options.mode = RemovalMode::kEnhanced;
  options.reportEvidenceMaps = false;
  options.enhanced.eraseWithinRows = false;
  const RemovalOutcome outcome = RemoveBoxes(page, options);
  ASSERT_EQ(outcome.status, Status::kOk);
  EXPECT_GT(testing::ErasedOutsideRows(page, outcome.image, outcome.report).pixels, 100);
}

INSTANTIATE_TEST_SUITE_P(QualityPages, ErasureWithinRows,
                         ::testing::Values("dev_003.png", "dev_007.png", "dev_011.png",
                                           "double_001.png", "thick_001.png", "neg_003.png",
                                           "neg_007.png"));

}  // namespace
}  // namespace ostrel
