// SPDX-License-Identifier: Apache-2.0
// The boxes as files: remove --cells (an image of each box and the index),
// --cell-size (square images), the cells command, and the square scaling.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cell_images.h"
#include "forms.h"
#include "gtest/gtest.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;
using testing::FormPage;
using testing::RunTool;

// Loads an image and, on failure, records a non-fatal error naming the path and the load error;
// the test still gets the result's image, so later checks run and report their own mismatches.
imagekit::Image LoadOk(const std::string& path) {
  const imagekit::LoadResult result = imagekit::Load(path);
  EXPECT_TRUE(result.ok()) << path << ": " << result.error;
  return result.image;
}

// A pixel counts as ink when its three channels sum to 382 or less: black (0, 0, 0) sums to 0 and
// is ink, while a grey of 128 in each channel sums to 384 and is not.
bool Ink(const imagekit::Image& image, std::int32_t x, std::int32_t y) {
  const imagekit::Rgb c = image.ColorAt(x, y);
  return c.red + c.green + c.blue <= 382;
}

// Parses each line as one JSON value, in order; a line that is not JSON, an empty one included,
// makes nlohmann::json::parse throw and so fails the test.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(CellsTool, WritesEveryBoxOfTheCleanedPageAndItsIndex) {
  const std::string dir = testing::FreshFolder("cells");
  ASSERT_EQ(imagekit::SavePages({FormPage(1)}, dir + "/form.png", imagekit::OutputFormat::kPng),
            "");
  ASSERT_EQ(RunTool(dir,
                    "remove form.png -o clean.png -q --cells boxes --cell-size 28 "
                    "--report report.json"),
            0)
      << testing::ReadText(dir + "/err.txt");
  const imagekit::Image cleaned = LoadOk(dir + "/clean.png");
  const nlohmann::json report = nlohmann::json::parse(testing::ReadText(dir + "/report.json"));
  // The rows of the first page of the first file; this form page must give exactly two.
  const nlohmann::json& rows = report["files"][0]["pages"][0]["rows"];
  ASSERT_EQ(rows.size(), 2u);

  const std::vector<nlohmann::json> index =
      JsonLines(testing::ReadText(dir + "/boxes/form.cells.jsonl"));
  // The index holds one line per reported cell, written row by row in the report's cell order, so
  // `at` walks it in step with the two loops.
  ASSERT_EQ(index.size(), rows[0]["cells"].size() + rows[1]["cells"].size());
  std::size_t at = 0;
  int inked = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (const nlohmann::json& cell : rows[r]["cells"]) {
      const nlohmann::json& line = index[at++];
      SCOPED_TRACE(line.dump());
      EXPECT_EQ(line["input"], "form.png");
      EXPECT_EQ(line["page"], 1);
      EXPECT_EQ(line["row"], r);
      EXPECT_EQ(line["cell"], cell["index"]);
      EXPECT_EQ(line["field"], cell["field"]);
      EXPECT_EQ(line["box"], cell["box"]);
      // The crop's name is built from the input's stem, the page counted from 1, the row and the
      // cell index: row 0, cell 3 of form.png gives form-p1-r0-c3.png.
      const std::string name = "form-p1-r" + std::to_string(r) + "-c" +
                               std::to_string(cell["index"].get<int>()) + ".png";
      ASSERT_EQ(line["file"], name);
      const imagekit::Image crop = LoadOk(dir + "/boxes/" + name);
      EXPECT_EQ(crop.bitsPerPixel, 1);
      const auto left = cell["box"][0].get<std::int32_t>();
      const auto top = cell["box"][1].get<std::int32_t>();
      // The box is inclusive at both ends: a box [10, 20, 39, 49] gives a crop 30 wide and 30
      // tall.
      ASSERT_EQ(crop.width, cell["box"][2].get<std::int32_t>() - left + 1);
      ASSERT_EQ(crop.height, cell["box"][3].get<std::int32_t>() - top + 1);
      std::int64_t ink = 0;
      for (std::int32_t y = 0; y < crop.height; ++y) {
        for (std::int32_t x = 0; x < crop.width; ++x) {
          // Every crop pixel must match the cleaned page at the same offset from the box's
          // top-left corner, so the crops are cut from the page after removal, not from the input.
          ASSERT_EQ(Ink(crop, x, y), Ink(cleaned, left + x, top + y)) << x << "," << y;
          ink += Ink(crop, x, y);
        }
      }
      EXPECT_EQ(line["ink"], ink);
      // Empty means ink covers under 1 percent of the crop: in a 30 x 30 crop, 8 ink pixels give
      // 800 < 900 and mark it empty, while 9 give 900 and do not.
      EXPECT_EQ(line["empty"], ink * 100 < crop.width * crop.height);
      inked += ink > 0;
      // The square image is found through the index's own "square" name, and whatever the box's
      // shape it must be 28 x 28 and one bit per pixel, as --cell-size 28 asked.
      const imagekit::Image square = LoadOk(dir + "/boxes/" + line["square"].get<std::string>());
      EXPECT_EQ(square.width, 28);
      EXPECT_EQ(square.height, 28);
      EXPECT_EQ(square.bitsPerPixel, 1);
    }
  }
  // Without this, blank crops alone could satisfy every equality check above.
  EXPECT_GT(inked, 0) << "the stroke through each row's second box stays in that box";

  // The cells command prints the same lines without the images.
  ASSERT_EQ(RunTool(dir, "cells form.png -q"), 0) << testing::ReadText(dir + "/err.txt");
  const std::vector<nlohmann::json> printed = JsonLines(testing::ReadText(dir + "/out.txt"));
  ASSERT_EQ(printed.size(), index.size());
  for (std::size_t i = 0; i < index.size(); ++i) {
    // The expected line is the index line without its two image file names; the order must match
    // as well.
    nlohmann::json expected = index[i];
    expected.erase("file");
    expected.erase("square");
    EXPECT_EQ(printed[i], expected);
  }
}

// Both usages exit 2 and leave no cells folder behind: --cell-size without --cells, and a size of
// 2.
TEST(CellsTool, CellSizeNeedsCellsAndASensibleSize) {
  const std::string dir = testing::FreshFolder("cells_usage");
  ASSERT_EQ(imagekit::SavePages({FormPage(0)}, dir + "/form.png", imagekit::OutputFormat::kPng),
            "");
  EXPECT_EQ(RunTool(dir, "remove form.png --cell-size 28"), 2);
  EXPECT_EQ(RunTool(dir, "remove form.png --cells boxes --cell-size 2"), 2);
  EXPECT_FALSE(fs::exists(dir + "/boxes"));
}

// The ink's longer side fills 20 of 28 pixels, the shorter keeps its
// proportion, and the ink is centred; a pixel half under the ink is ink
// (5 columns from 11.5 give columns 11 to 16).
TEST(SquareCell, ScalesTheInkIntoTheMiddleOfTheSquare) {
  struct Case {
    std::int32_t inkWidth, inkHeight;       // an ink rectangle in a crop of 50 x 60
    std::int32_t left, top, right, bottom;  // where it lands in the square of 28
  };
  // The other cases follow the same rules: in 40 x 2 the width 40 becomes 20 at columns 4 to 23,
  // and the height 2 becomes 1, centred from 13.5, so rows 13 to 14; a 5 x 5 ink is scaled up
  // until its sides fill 20.
  for (const Case& c : {Case{10, 40, 11, 4, 16, 23}, Case{40, 40, 4, 4, 23, 23},
                        Case{5, 5, 4, 4, 23, 23}, Case{40, 2, 4, 13, 23, 14}}) {
    SCOPED_TRACE(std::to_string(c.inkWidth) + " x " + std::to_string(c.inkHeight));
    // The ink sits at offset (3, 7) inside a 50 x 60 crop, so the expected bounds only come out if
    // the square is fitted to the ink's bounds rather than to the whole crop.
    imagekit::Image crop = BlankMonoImage(50, 60);
    for (std::int32_t y = 7; y < 7 + c.inkHeight; ++y) {
      for (std::int32_t x = 3; x < 3 + c.inkWidth; ++x) SetMonoInk(crop, x, y);
    }
    const imagekit::Image square = SquareCell(crop, 28);
    // The bounds start crossed so that the first ink pixel sets all four; a square without ink
    // would leave 28, 28, -1, -1.
    std::int32_t left = 28, top = 28, right = -1, bottom = -1;
    for (std::int32_t y = 0; y < 28; ++y) {
      for (std::int32_t x = 0; x < 28; ++x) {
        if (!MonoInk(square, x, y)) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(bottom, c.bottom);
  }
  // A crop with no ink at all must give a square with no ink.
  EXPECT_EQ(CountMonoInk(SquareCell(BlankMonoImage(30, 30), 28)), 0);
}

}  // namespace
}  // namespace ostrel::cli
