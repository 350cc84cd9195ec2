// SPDX-License-Identifier: Apache-2.0
// Whole removals through the five exports on generated form pages
// (tests/golden/*.pbm, made by tools/make_samples.py), compared pixel by
// pixel with the committed expected results (*.expected.pbm).
//
// Beside each page, *.stages holds what each stage found on it (lines, rows
// of boxes, walls), so that a changed result names the stage that moved.
//
// The expected files are written only on request:
//   OSTREL_UPDATE_GOLDEN=1 ./ostrel_end_to_end_tests   (expected images)
//   OSTREL_UPDATE_STAGES=1 ./ostrel_end_to_end_tests   (stage reports)
// A normal run never writes a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "end_to_end/pbm_file.h"
#include "end_to_end/stage_report.h"
#include "ostrel/ostrel.h"
#include "support/drawing.h"

namespace ostrel::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(OSTREL_SOURCE_DIR) / "tests" / "golden";
constexpr const char* kExpectedSuffix = ".expected.pbm";
constexpr const char* kStagesSuffix = ".stages";

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && std::string(value) == "1";
}
bool UpdatingGoldens() {
  return IsSet("OSTREL_UPDATE_GOLDEN");
}
bool UpdatingStageReports() {
  return IsSet("OSTREL_UPDATE_STAGES");
}

// One stage's entries against the committed ones: the count, then the first
// entry that differs.
::testing::AssertionResult SameStage(const char* stage, const std::vector<std::string>& actual,
                                     const std::vector<std::string>& expected) {
  for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    if (actual[i] != expected[i]) {
      return ::testing::AssertionFailure() << stage << " moved: entry " << i << " is\n  "
                                           << actual[i] << "\ninstead of\n  " << expected[i];
    }
  }
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << stage << " moved: " << actual.size() << " entries instead of " << expected.size();
  }
  return ::testing::AssertionSuccess();
}

// The page names: every input PBM of the golden folder.
std::vector<std::string> GoldenPages() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(kGoldenDir, error)) {
    const std::string file = entry.path().filename().string();
    if (entry.path().extension() != ".pbm" || file.ends_with(kExpectedSuffix)) continue;
    names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct KeepRect {
  std::int32_t x0, y0, x1, y1;  // inclusive
};

// Rectangles whose ink the removal must keep: a free-standing rule, a shaded row.
std::vector<KeepRect> ReadKeepRects(const fs::path& path) {
  std::vector<KeepRect> rects;
  std::ifstream in(path);
  KeepRect rect{};
  while (in >> rect.x0 >> rect.y0 >> rect.x1 >> rect.y1) rects.push_back(rect);
  return rects;
}

// One removal through the five exports; an empty image when it fails.
MonoImage RemoveThroughExports(const MonoImage& page, bool inkIsZero, bool topDown) {
  GMEM_HANDLE input = MakeDib(page, inkIsZero, topDown);
  OSR_Session* session = OSR_Init();
  MonoImage result;
  if (OSR_Run(session, input, nullptr) == OSR_OK) {
    GMEM_HANDLE output = OSR_GetRemoveBoxesImage(session);
    result = ReadDib(output);
    OSR_DestroyRemoveBoxesImage(output);
  }
  OSR_Done(session);
  gmem_free(input);
  return result;
}

std::string FirstDifference(const MonoImage& actual, const MonoImage& expected) {
  std::int64_t count = 0;
  std::ostringstream first;
  for (std::int32_t y = 0; y < actual.height; ++y) {
    for (std::int32_t x = 0; x < actual.width; ++x) {
      if (actual.Ink(x, y) == expected.Ink(x, y)) continue;
      if (count++ == 0) first << "(" << x << ", " << y << ")";
    }
  }
  std::ostringstream text;
  text << count << " pixels differ, the first at " << first.str();
  return text.str();
}

class GoldenPage : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    const auto page = ReadPbm((kGoldenDir / (GetParam() + ".pbm")).string());
    ASSERT_TRUE(page) << "cannot read the page " << GetParam();
    input_ = *page;
    output_ = RemoveThroughExports(input_, false, true);
    ASSERT_FALSE(output_.bits.empty()) << "the removal failed";
  }

  MonoImage input_;
  MonoImage output_;
};

TEST_P(GoldenPage, MatchesTheCommittedResult) {
  const fs::path expectedPath = kGoldenDir / (GetParam() + kExpectedSuffix);
  if (UpdatingGoldens()) {
    ASSERT_TRUE(WritePbm(expectedPath.string(), output_));
    GTEST_SKIP() << "wrote " << expectedPath;
  }
  const auto expected = ReadPbm(expectedPath.string());
  ASSERT_TRUE(expected) << "no expected result " << expectedPath
                        << "; make it with OSTREL_UPDATE_GOLDEN=1";
  ASSERT_EQ(output_.width, expected->width);
  ASSERT_EQ(output_.height, expected->height);
  EXPECT_TRUE(output_ == *expected) << FirstDifference(output_, *expected);
}

// Checked stage by stage in pipeline order, so that the first stage named
// is the one that moved.
TEST_P(GoldenPage, EachStageFindsWhatItsReportSays) {
  const fs::path path = kGoldenDir / (GetParam() + kStagesSuffix);
  const RemovalOutcome outcome = RemoveBoxes(input_);
  ASSERT_EQ(outcome.status, Status::kOk);
  const StageReport actual = MakeStageReport(outcome.report);
  if (UpdatingStageReports()) {
    std::ofstream out(path);
    out << StageReportText(actual);
    ASSERT_TRUE(out.good()) << "cannot write " << path;
    GTEST_SKIP() << "wrote " << path;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << "no stage report " << path << "; make it with OSTREL_UPDATE_STAGES=1";
  std::stringstream text;
  text << in.rdbuf();
  StageReport expected;
  ASSERT_TRUE(ParseStageReport(text.str(), expected)) << path << " is not a stage report";
  ASSERT_TRUE(SameStage("line detection", actual.lines, expected.lines));
  ASSERT_TRUE(SameStage("box detection (rows)", actual.rows, expected.rows));
  ASSERT_TRUE(SameStage("box detection (walls)", actual.walls, expected.walls));
}

TEST_P(GoldenPage, OnlyRemovesInkAndKeepsTheRulesAndShadedRows) {
  ASSERT_EQ(output_.width, input_.width);
  ASSERT_EQ(output_.height, input_.height);
  EXPECT_EQ(AddedInk(input_, output_), 0);
  EXPECT_LT(InkCount(output_), InkCount(input_)) << "no box was removed";

  const auto keep = ReadKeepRects(kGoldenDir / (GetParam() + ".keep"));
  for (const KeepRect& rect : keep) {
    for (std::int32_t y = rect.y0; y <= rect.y1; ++y) {
      for (std::int32_t x = rect.x0; x <= rect.x1; ++x) {
        ASSERT_EQ(output_.Ink(x, y), input_.Ink(x, y))
            << "pixel (" << x << ", " << y << ") of a region that must stay";
      }
    }
  }
}

// The engine sees rows in memory order only: the declared orientation and the
// palette order of the input do not change the result.
TEST_P(GoldenPage, ResultDoesNotDependOnOrientationOrPalette) {
  EXPECT_TRUE(RemoveThroughExports(input_, false, false) == output_);
  EXPECT_TRUE(RemoveThroughExports(input_, true, true) == output_);
  EXPECT_TRUE(RemoveBoxes(input_).image == output_);
}

INSTANTIATE_TEST_SUITE_P(Pages, GoldenPage, ::testing::ValuesIn(GoldenPages()),
                         [](const auto& caseInfo) {
                           std::string name = caseInfo.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(GoldenPages, AreThere) {
  EXPECT_GE(GoldenPages().size(), 3u);
}

}  // namespace
}  // namespace ostrel::testing
