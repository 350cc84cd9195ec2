// The report written straight as text against the document tree it stands
// for: the same bytes for records of every shape.
#include "report_text.h"

#include <random>

#include "gtest/gtest.h"

namespace ostrel::cli {
namespace {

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

std::vector<TickRunInfo> RandomTicks(std::mt19937& random) {
  std::vector<TickRunInfo> ticks(random() % 4);
  for (TickRunInfo& t : ticks) {
    t = {static_cast<std::int32_t>(random() % 3000), static_cast<std::int32_t>(random() % 3000),
         static_cast<std::int32_t>(random() % 50), static_cast<std::int32_t>(random() % 9)};
  }
  return ticks;
}

FileRecord RandomRecord(std::mt19937& random, int index) {
  FileRecord file;
  file.input = "in/form \"" + std::to_string(index) + "\" \xc3\xa9.tif";
  if (random() % 3 == 0) {
    file.error = "page 2: cannot\treduce";
  } else if (random() % 2) {
    file.output = "out/" + std::to_string(index) + ".tif";
  }
  file.seconds = std::ldexp(static_cast<double>(random()), -static_cast<int>(random() % 60));
  for (std::uint32_t p = random() % 3; p > 0; --p) {
    PageRecord page;
    page.width = 2480;
    page.height = static_cast<std::int32_t>(random() % 4000);
    page.removalSeconds = static_cast<double>(random()) * 1e-12;
    page.report.erasedPixels = static_cast<std::int64_t>(random()) * 3;
    for (std::uint32_t i = random() % 5; i > 0; --i) {
      page.report.lines.push_back(RandomLine(random, 0));
    }
    for (std::uint32_t i = random() % 3; i > 0; --i) {
      BoxRowInfo row;
      row.leftX = static_cast<std::int32_t>(random() % 3000);
      row.topY = static_cast<std::int32_t>(random() % 3000);
      row.rightX = static_cast<std::int32_t>(random() % 3000);
      row.rightY = static_cast<std::int32_t>(random() % 3000);
      row.height = static_cast<std::int32_t>(random() % 200);
      row.angle = (static_cast<double>(random()) - 2147483648.0) * 1e-9;
      row.upTicks = RandomTicks(random);
      row.downTicks = RandomTicks(random);
      row.topLine = RandomLine(random, 0);
      row.bottomLine = RandomLine(random, 0);
      page.report.rows.push_back(std::move(row));
    }
    file.pages.push_back(std::move(page));
  }
  return file;
}

TEST(ReportText, SameBytesAsTheDocumentTree) {
  std::mt19937 random(4);
  EXPECT_EQ(ReportText({}), ReportToJson({}).dump(2));
  for (int round = 0; round < 40; ++round) {
    std::vector<FileRecord> files;
    for (std::uint32_t i = random() % 5; i > 0; --i) {
      files.push_back(RandomRecord(random, static_cast<int>(files.size())));
    }
    const std::string expected = ReportToJson(files).dump(2);
    ASSERT_EQ(ReportText(files), expected) << "round " << round;
    // Entries written ahead, their pages dropped, stand for the records.
    for (FileRecord& file : files) {
      if (random() % 2) {
        file.entryText = FileEntryText(file);
        file.pages.clear();
      }
    }
    ASSERT_EQ(ReportText(files), expected) << "round " << round;
  }
}

}  // namespace
}  // namespace ostrel::cli
