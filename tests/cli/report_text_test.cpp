// SPDX-License-Identifier: Apache-2.0
// The report written straight as text against the document tree it stands
// for: the same document for records of every shape; and names that are not
// UTF-8.
#include "report_text.h"

#include <nlohmann/json.hpp>
#include <random>

#include "gtest/gtest.h"

namespace ostrel::cli {
namespace {

// Builds a line with bounded random fields; leftX runs from -5 to 2994 so negative numbers reach
// the writer, kind is a single bit (1, 2, 4, 8 or 16), and a depth-0 line gets zero to two member
// lines of depth 1, which get none, so nesting stops at one level.
LineInfo RandomLine(std::mt19937& random, int depth) {
  LineInfo line;
  line.leftX = static_cast<std::int32_t>(random() % 3000) - 5;
  line.leftY = static_cast<std::int32_t>(random() % 4000);
  line.rightX = static_cast<std::int32_t>(random() % 3000);
  line.rightY = static_cast<std::int32_t>(random() % 4000);
  line.span = static_cast<std::int32_t>(random() % 3000);
  line.coveredLength = static_cast<std::int32_t>(random() % 3000);
  line.thickness = static_cast<std::int32_t>(random() % 20);
  line.density = static_cast<std::int32_t>(random() % 101);
  line.kind = 1 << (random() % 5);
  if (depth == 0) {
    for (std::uint32_t i = random() % 3; i > 0; --i) line.members.push_back(RandomLine(random, 1));
  }
  return line;
}

// Zero to three tick runs, each filled with four bounded values.
std::vector<TickRunInfo> RandomTicks(std::mt19937& random) {
  std::vector<TickRunInfo> ticks(random() % 4);
  for (TickRunInfo& t : ticks) {
    t = {static_cast<std::int32_t>(random() % 3000), static_cast<std::int32_t>(random() % 3000),
         static_cast<std::int32_t>(random() % 50), static_cast<std::int32_t>(random() % 9)};
  }
  return ticks;
}

// The input name holds double quotes and a UTF-8 é, so escaping in the text writer is compared
// too; about a third of the records are errors whose message holds a tab, and half of the rest get
// an output.
FileRecord RandomRecord(std::mt19937& random, int index) {
  FileRecord file;
  file.input = "in/form \"" + std::to_string(index) + "\" \xc3\xa9.tif";
  if (random() % 3 == 0) {
    file.error = "page 2: cannot\treduce";
    file.status = FileStatus::kError;
  } else if (random() % 2) {
    file.output = "out/" + std::to_string(index) + ".tif";
  }
  // A random 32-bit value scaled by 2 to the power -k, k from 0 to 59, gives whole numbers down to
  // tiny fractions; for example 3 with k = 2 gives 0.75.
  file.seconds = std::ldexp(static_cast<double>(random()), -static_cast<int>(random() % 60));
  for (std::uint32_t p = random() % 3; p > 0; --p) {
    PageRecord page;
    page.width = 2480;
    page.height = static_cast<std::int32_t>(random() % 4000);
    // Very small values, such as 1e9 * 1e-12 = 0.001, test number formatting at small magnitudes.
    page.removalSeconds = static_cast<double>(random()) * 1e-12;
    // About half the pages have number 0; the rest get 1 to 9.
    page.number = random() % 2 ? 0 : random() % 9 + 1;
    page.erasedPixels = static_cast<std::int64_t>(random()) * 3;
    for (std::uint32_t i = random() % 5; i > 0; --i) page.lines.push_back(RandomLine(random, 0));
    // The count may exceed the stored lines by up to two, so it is written apart from the list.
    page.lineCount = page.lines.size() + random() % 3;
    for (std::uint32_t i = random() % 3; i > 0; --i) {
      PageRow row;
      row.leftX = static_cast<std::int32_t>(random() % 3000);
      row.leftY = static_cast<std::int32_t>(random() % 3000);
      row.rightX = static_cast<std::int32_t>(random() % 3000);
      row.rightY = static_cast<std::int32_t>(random() % 3000);
      row.height = static_cast<std::int32_t>(random() % 200);
      // Subtracting 2^31 centres the value on zero, so angles run from about -2.15 to +2.15 and
      // negative signs are formatted.
      row.angle = (static_cast<double>(random()) - 2147483648.0) * 1e-9;
      row.ticksDown = RandomTicks(random);
      row.ticksUp = RandomTicks(random);
      row.topLine = RandomLine(random, 0);
      row.bottomLine = RandomLine(random, 0);
      for (std::uint32_t c = random() % 4; c > 0; --c) {
        CellInfo cell;
        // Each cell's index equals its position in the row.
        cell.index = static_cast<std::int32_t>(row.cells.size());
        cell.field = static_cast<std::int32_t>(random() % 3);
        for (PagePoint& corner : cell.corners) {
          corner = {static_cast<std::int32_t>(random() % 3000),
                    static_cast<std::int32_t>(random() % 3000)};
        }
        cell.left = static_cast<std::int32_t>(random() % 3000);
        cell.inferred = random() % 2 == 0;
        row.cells.push_back(cell);
      }
      page.rows.push_back(std::move(row));
    }
    file.pages.push_back(std::move(page));
  }
  return file;
}

// The fixed seed makes every round repeatable; the empty report is checked first, with no
// interruption and with one.
TEST(ReportText, SameDocumentAsTheTree) {
  std::mt19937 random(4);
  for (const std::string interruption : {"", "SIGINT"}) {
    EXPECT_EQ(nlohmann::json::parse(ReportText({}, false, interruption)),
              ReportToJson({}, false, interruption));
  }
  for (int round = 0; round < 40; ++round) {
    std::vector<FileRecord> files;
    for (std::uint32_t i = random() % 5; i > 0; --i) {
      files.push_back(RandomRecord(random, static_cast<int>(files.size())));
    }
    // Each random file list is written both without and with its lines.
    for (const bool withLines : {false, true}) {
      const std::string text = ReportText(files, withLines);
      ASSERT_EQ(nlohmann::json::parse(text), ReportToJson(files, withLines)) << "round " << round;
    }
  }
}

// Invalid bytes become U+FFFD (EF BF BD) in input and error, and inputBytes keeps the exact bytes
// of file.input as lowercase hex; a valid UTF-8 output gets no outputBytes.
TEST(ReportText, NamesThatAreNotUtf8KeepTheirBytes) {
  FileRecord file;
  file.input = "in/bad\xffname\xc3.pbm";
  file.output = "out/ok-\xc3\xa9.pbm";
  file.error = "cannot open in/bad\xffname\xc3.pbm";
  file.status = FileStatus::kError;
  const auto report = nlohmann::json::parse(ReportText({file}, false));
  const auto& entry = report["files"][0];
  EXPECT_EQ(entry["input"], "in/bad\xef\xbf\xbdname\xef\xbf\xbd.pbm");
  EXPECT_EQ(entry["inputBytes"], "696e2f626164ff6e616d65c32e70626d");
  EXPECT_EQ(entry["output"], file.output);
  EXPECT_FALSE(entry.contains("outputBytes"));
  EXPECT_EQ(entry["error"], "cannot open in/bad\xef\xbf\xbdname\xef\xbf\xbd.pbm");
  EXPECT_TRUE(IsUtf8(file.output));
  EXPECT_FALSE(IsUtf8(file.input));
}

}  // namespace
}  // namespace ostrel::cli
