// SPDX-License-Identifier: Apache-2.0
// The report of a batch stays small: on the generated A4 form page (20 rows
// of 20 boxes, strokes through them) a page takes under 5 KB and a little
// more for each of its boxes unless the lines are asked for; and JSON Lines
// hold the same entries as the document.
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "form_page.h"
#include "forms.h"
#include "gtest/gtest.h"

namespace ostrel::cli {
namespace {

using testing::ReadText;
using testing::RunTool;

// Bytes of the report that one typical page may take, less its boxes, and
// that each box may add (index, field, corners, box, inferred).
constexpr std::size_t kPageBudget = 5000;
constexpr std::size_t kCellBudget = 130;

// The benchmark's A4 form page, moved down by `shift` rows.
imagekit::Image A4FormPage(int shift) {
  const MonoImage form = bench::MakeFormPage();
  imagekit::Image image;
  image.width = form.width;
  image.height = form.height;
  image.bitsPerPixel = 1;
  image.stride = form.stride;
  image.palette = {imagekit::Rgb{255, 255, 255}, imagekit::Rgb{0, 0, 0}};
  image.dpiX = image.dpiY = 300;
  image.pixels.assign(form.bits.size(), 0);
  const std::size_t offset = static_cast<std::size_t>(shift) * form.stride;
  std::memcpy(image.pixels.data() + offset, form.bits.data(), form.bits.size() - offset);
  return image;
}

TEST(ReportSize, TypicalPageStaysUnderItsBound) {
  const std::string dir = testing::FreshFolder("reportsize");
  constexpr std::size_t kPages = 3;
  std::vector<imagekit::Image> pages;
  for (std::size_t i = 0; i < kPages; ++i) pages.push_back(A4FormPage(static_cast<int>(3 * i)));
  ASSERT_EQ(imagekit::SavePages(pages, dir + "/pages.tif", imagekit::OutputFormat::kTiffG4), "");

  ASSERT_EQ(RunTool(dir, "detect pages.tif -q"), 0) << ReadText(dir + "/err.txt");
  const std::string compact = ReadText(dir + "/out.txt");
  const auto report = nlohmann::json::parse(compact);
  ASSERT_EQ(report["files"][0]["pages"].size(), kPages);
  std::size_t cells = 0, cellBytes = 0;
  for (const auto& page : report["files"][0]["pages"]) {
    EXPECT_EQ(page["rows"].size(), 20u);
    for (const auto& row : page["rows"]) {
      cells += row["cells"].size();
      cellBytes += row["cells"].dump().size();
    }
  }
  EXPECT_GE(cells, kPages * 20 * 15);
  EXPECT_LT(compact.size(), kPages * kPageBudget + cells * kCellBudget);

  // The detail is there when asked for, and far larger than the rest.
  ASSERT_EQ(RunTool(dir, "detect pages.tif -q --report-lines"), 0);
  EXPECT_GT(ReadText(dir + "/out.txt").size(), 10 * (compact.size() - cellBytes));
}

TEST(ReportSize, JsonLinesHoldTheSameEntries) {
  const std::string dir = testing::FreshFolder("jsonl");
  ASSERT_EQ(imagekit::Save(testing::FormPage(1), dir + "/a.pbm", imagekit::OutputFormat::kPnm), "");
  ASSERT_EQ(imagekit::Save(testing::FormPage(2), dir + "/b.pbm", imagekit::OutputFormat::kPnm), "");
  testing::WriteBytes(dir + "/bad.pbm", {'P', '4', '\n', '9'});
  const std::string inputs = " a.pbm bad.pbm b.pbm -d out -q -j 2";
  EXPECT_EQ(RunTool(dir, "remove" + inputs + " --report r.json"), 1);
  EXPECT_EQ(RunTool(dir, "remove" + inputs + " --report r.jsonl --report-format jsonl"), 1);
  const auto document = nlohmann::json::parse(ReadText(dir + "/r.json"));
  std::istringstream lines(ReadText(dir + "/r.jsonl"));
  std::vector<nlohmann::json> entries;
  for (std::string line; std::getline(lines, line);) entries.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(entries.size(), 1 + 3 + 1u);  // head, a line per file, tail
  for (const char* key : {"tool", "version", "schemaVersion", "coordinates"}) {
    EXPECT_EQ(entries.front()[key], document[key]) << key;
  }
  EXPECT_EQ(entries.back(), nlohmann::json({{"interrupted", nullptr}}));
  for (std::size_t i = 0; i < 3; ++i) {
    auto expected = document["files"][i], line = entries[1 + i];
    for (auto* entry : {&expected, &line}) {
      entry->erase("seconds");
      for (auto& page : (*entry)["pages"]) page.erase("removalSeconds");
    }
    EXPECT_EQ(line, expected) << i;
  }
  EXPECT_EQ(entries[2]["status"], "error");
}

}  // namespace
}  // namespace ostrel::cli
