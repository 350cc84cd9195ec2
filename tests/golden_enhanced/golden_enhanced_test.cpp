// SPDX-License-Identifier: Apache-2.0
// Whole removals in the enhanced mode, the mode the tool and the Python
// package run by default, on the pages listed in tests/golden_enhanced/pages,
// compared pixel by pixel with the committed results (NAME.expected.png) and
// stage by stage with the committed stage reports (NAME.stages). Each page
// is run as the tool runs it, bottom row first, so the stage reports count
// rows from the bottom of the page (row 0 its last row); the expected images
// are the pages as the tool writes them, top row first.
//
// The enhanced rules are still being tuned, so the expected files are made
// from the current build on request:
//   scripts/update_enhanced_golden.sh [BUILD_DIR]
// (it runs this program with OSTREL_UPDATE_ENHANCED_GOLDEN=1). A normal run
// never writes a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "end_to_end/stage_report.h"
#include "imagekit/imagekit.h"
#include "ostrel/ostrel.hpp"
#include "support/drawing.h"

namespace ostrel::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kTestsDir = fs::path(OSTREL_SOURCE_DIR) / "tests";
const fs::path kGoldenDir = kTestsDir / "golden_enhanced";
constexpr const char* kRegenerate = "scripts/update_enhanced_golden.sh";

bool Updating() {
  const char* value = std::getenv("OSTREL_UPDATE_ENHANCED_GOLDEN");
  return value != nullptr && std::string(value) == "1";
}

struct GoldenPageEntry {
  std::string name;
  fs::path page;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const GoldenPageEntry& entry, std::ostream* out) {
  *out << entry.name;
}

// The manifest: "NAME PATH" a line, PATH under tests/; '#' starts a comment.
std::vector<GoldenPageEntry> ListedPages() {
  std::vector<GoldenPageEntry> pages;
  std::ifstream in(kGoldenDir / "pages");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    GoldenPageEntry entry;
    std::string path;
    if (fields >> entry.name >> path) {
      entry.page = kTestsDir / path;
      pages.push_back(entry);
    }
  }
  return pages;
}

// A page file as the library's image: row 0 the top row, ink as set bits.
MonoImage LoadPage(const fs::path& path, std::string& error) {
  const imagekit::LoadResult loaded = imagekit::Load(path.string());
  if (!loaded.ok()) {
    error = loaded.error;
    return {};
  }
  const imagekit::Image mono = imagekit::ReduceTo1Bit(loaded.image);
  MonoImage image = MonoImage::Blank(mono.width, mono.height);
  for (std::int32_t y = 0; y < mono.height; ++y) {
    for (std::int32_t x = 0; x < mono.width; ++x) {
      const imagekit::Rgb colour = mono.ColorAt(x, y);
      if (colour.red + colour.green + colour.blue <= 382) image.SetInk(x, y, true);
    }
  }
  return image;
}

// The rows in the other order. The tool and the Python package hand the
// library a page's rows bottom row first, as a packed DIB stores them, and
// the rules read rows in that order: a page is run here the same way.
MonoImage UpsideDown(const MonoImage& image) {
  MonoImage turned = MonoImage::Blank(image.width, image.height);
  const auto rowBytes = static_cast<std::size_t>(image.stride);
  for (std::int32_t y = 0; y < image.height; ++y) {
    const auto from = image.bits.begin() + static_cast<std::ptrdiff_t>(y * rowBytes);
    std::copy(from, from + static_cast<std::ptrdiff_t>(rowBytes),
              turned.bits.begin() + static_cast<std::ptrdiff_t>((image.height - 1 - y) * rowBytes));
  }
  return turned;
}

// The image as a 1-bit page with palette entry 0 black, as the tool writes.
imagekit::Image PageOf(const MonoImage& image) {
  imagekit::Image page;
  page.width = image.width;
  page.height = image.height;
  page.bitsPerPixel = 1;
  page.stride = imagekit::Image::StrideFor(image.width, 1);
  page.palette = {imagekit::Rgb{0, 0, 0}, imagekit::Rgb{255, 255, 255}};
  page.pixels.assign(static_cast<std::size_t>(page.stride) * image.height, 0xFF);
  for (std::int32_t y = 0; y < image.height; ++y) {
    for (std::int32_t x = 0; x < image.width; ++x) {
      if (!image.Ink(x, y)) continue;
      page.pixels[static_cast<std::size_t>(y) * page.stride + x / 8] &=
          static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    }
  }
  return page;
}

std::string FirstDifference(const MonoImage& actual, const MonoImage& expected) {
  std::int64_t count = 0;
  std::int64_t lost = 0;
  std::ostringstream first;
  for (std::int32_t y = 0; y < actual.height; ++y) {
    for (std::int32_t x = 0; x < actual.width; ++x) {
      if (actual.Ink(x, y) == expected.Ink(x, y)) continue;
      if (expected.Ink(x, y)) ++lost;
      if (count++ == 0) first << "(" << x << ", " << y << ")";
    }
  }
  std::ostringstream text;
  text << count << " pixels differ (" << lost << " more erased, " << count - lost
       << " fewer), the first at " << first.str();
  return text.str();
}

// Where two entries part: a stretch of each from a little before the first
// character that differs (the entries of a row run to hundreds of characters).
std::string WhereTheyPart(const std::string& actual, const std::string& expected) {
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const std::size_t from = at > 30 ? at - 30 : 0;
  std::ostringstream text;
  text << "from character " << at << ": \"" << actual.substr(from, 70) << "\" instead of \""
       << expected.substr(from, 70) << "\"";
  return text.str();
}

// One stage's entries against the committed ones: the first entry that
// differs, then the count.
::testing::AssertionResult SameStage(const std::string& page, const char* stage,
                                     const std::vector<std::string>& actual,
                                     const std::vector<std::string>& expected) {
  for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    if (actual[i] != expected[i]) {
      return ::testing::AssertionFailure()
             << page << ": " << stage << " moved: entry " << i << " is\n  " << actual[i]
             << "\ninstead of\n  " << expected[i] << "\n"
             << WhereTheyPart(actual[i], expected[i]) << "\nIf the change is meant, run "
             << kRegenerate;
    }
  }
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << page << ": " << stage << " moved: " << actual.size() << " entries instead of "
           << expected.size() << "\nIf the change is meant, run " << kRegenerate;
  }
  return ::testing::AssertionSuccess();
}

RemovalOptions EnhancedOptions() {
  RemovalOptions options;
  options.mode = RemovalMode::kEnhanced;
  options.reportEvidenceMaps = false;
  return options;
}

class EnhancedGoldenPage : public ::testing::TestWithParam<GoldenPageEntry> {
 protected:
  void SetUp() override {
    std::string error;
    page_ = LoadPage(GetParam().page, error);
    ASSERT_FALSE(page_.bits.empty()) << "cannot read " << GetParam().page << ": " << error;
    input_ = UpsideDown(page_);
    outcome_ = RemoveBoxes(input_, EnhancedOptions());
    ASSERT_EQ(outcome_.status, Status::kOk) << GetParam().name << ": the removal failed";
    result_ = UpsideDown(outcome_.image);
  }

  fs::path ExpectedPath() const { return kGoldenDir / (GetParam().name + ".expected.png"); }
  fs::path StagesPath() const { return kGoldenDir / (GetParam().name + ".stages"); }

  MonoImage page_;   // the page, top row first
  MonoImage input_;  // the rows as the library reads them, bottom row first
  RemovalOutcome outcome_;
  MonoImage result_;  // the cleaned page, top row first
};

TEST_P(EnhancedGoldenPage, MatchesTheCommittedResult) {
  const std::string& name = GetParam().name;
  if (Updating()) {
    const std::string error =
        imagekit::Save(PageOf(result_), ExpectedPath().string(), imagekit::OutputFormat::kPng);
    ASSERT_TRUE(error.empty()) << "cannot write " << ExpectedPath() << ": " << error;
    GTEST_SKIP() << "wrote " << ExpectedPath();
  }
  std::string error;
  const MonoImage expected = LoadPage(ExpectedPath(), error);
  ASSERT_FALSE(expected.bits.empty()) << name << ": no expected result " << ExpectedPath() << " ("
                                      << error << "); make it with " << kRegenerate;
  ASSERT_TRUE(result_.width == expected.width && result_.height == expected.height)
      << name << ": the result is " << result_.width << " x " << result_.height
      << " pixels, the expected one " << expected.width << " x " << expected.height
      << "\nIf the change is meant, run " << kRegenerate;
  EXPECT_TRUE(result_ == expected)
      << name << ": the result moved: " << FirstDifference(result_, expected)
      << "\nIf the change is meant, run " << kRegenerate;
}

// Checked stage by stage in pipeline order, so that the first stage named
// is the one that moved.
TEST_P(EnhancedGoldenPage, EachStageFindsWhatItsReportSays) {
  const std::string& name = GetParam().name;
  const StageReport actual = MakeEnhancedStageReport(outcome_.report);
  if (Updating()) {
    std::ofstream out(StagesPath());
    out << StageReportText(actual);
    ASSERT_TRUE(out.good()) << "cannot write " << StagesPath();
    GTEST_SKIP() << "wrote " << StagesPath();
  }
  std::ifstream in(StagesPath());
  ASSERT_TRUE(in) << name << ": no stage report " << StagesPath() << "; make it with "
                  << kRegenerate;
  std::stringstream text;
  text << in.rdbuf();
  StageReport expected;
  ASSERT_TRUE(ParseStageReport(text.str(), expected))
      << StagesPath() << " is not a stage report; rewrite it with " << kRegenerate;
  ASSERT_TRUE(SameStage(name, "line detection", actual.lines, expected.lines));
  ASSERT_TRUE(SameStage(name, "box detection (rows)", actual.rows, expected.rows));
  ASSERT_TRUE(SameStage(name, "box detection (walls)", actual.walls, expected.walls));
  ASSERT_TRUE(SameStage(name, "erasure (erased ink)", actual.erased, expected.erased));
}

// Whatever the rules become: the removal only takes ink away, the count it
// reports is the ink it took, and a run is the same run every time.
TEST_P(EnhancedGoldenPage, OnlyRemovesTheInkItReportsAndRepeats) {
  ASSERT_EQ(outcome_.image.width, input_.width);
  ASSERT_EQ(outcome_.image.height, input_.height);
  EXPECT_EQ(AddedInk(input_, outcome_.image), 0);
  EXPECT_EQ(InkCount(input_) - InkCount(outcome_.image), outcome_.report.erasedPixels);
  EXPECT_EQ(outcome_.report.mode, RemovalMode::kEnhanced);
  EXPECT_TRUE(RemoveBoxes(input_, EnhancedOptions()).image == outcome_.image);
}

#ifdef OSTREL_TOOL_PATH
// The expected results are what the tool writes by default: a user running
// `ostrel remove` on a golden page gets its expected image.
TEST_P(EnhancedGoldenPage, IsWhatTheToolWrites) {
  if (Updating()) GTEST_SKIP();
  const fs::path out = fs::temp_directory_path() / ("ostrel_golden_" + GetParam().name + "_" +
                                                    std::to_string(getpid()) + ".png");
  const std::string command = std::string("\"") + OSTREL_TOOL_PATH + "\" remove \"" +
                              GetParam().page.string() + "\" -o \"" + out.string() + "\" -q";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::string error;
  const MonoImage written = LoadPage(out, error);
  fs::remove(out);
  ASSERT_FALSE(written.bits.empty()) << error;
  EXPECT_TRUE(written == result_) << GetParam().name << ": the tool wrote another result: "
                                  << FirstDifference(written, result_);
}
#endif

INSTANTIATE_TEST_SUITE_P(EnhancedGolden, EnhancedGoldenPage, ::testing::ValuesIn(ListedPages()),
                         [](const auto& caseInfo) {
                           std::string name = caseInfo.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// A lost or emptied manifest would leave the suite above without a case.
TEST(EnhancedGoldenPages, AreListedAndPresent) {
  const auto pages = ListedPages();
  EXPECT_GE(pages.size(), 5u);
  for (const GoldenPageEntry& entry : pages) {
    EXPECT_TRUE(fs::is_regular_file(entry.page)) << entry.name << ": no page " << entry.page;
  }
}

}  // namespace
}  // namespace ostrel::testing
