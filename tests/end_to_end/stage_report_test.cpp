// SPDX-License-Identifier: Apache-2.0
// The stage report text: what the golden tests write is what they read back,
// a classic report keeps its three sections and an enhanced one adds the
// erased ink, the second lines of a row and its boxes.
#include "end_to_end/stage_report.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel::testing {
namespace {

RemovalReport RowWithDoubleTopLine() {
  RemovalReport report;
  LineInfo top{10, 20, 110, 20, 100, 100, 2, 100, 1, {}};
  LineInfo outer{10, 26, 110, 26, 100, 96, 2, 100, 1, {}};
  LineInfo bottom{10, 60, 110, 60, 100, 100, 2, 100, 1, {}};
  report.lines = {top, outer, bottom};
  BoxRowInfo row;
  row.leftX = 10;
  row.topY = 20;
  row.rightX = 110;
  row.rightY = 60;
  row.height = 40;
  row.topLine = top;
  row.outerTopLine = outer;
  row.bottomLine = bottom;
  row.downTicks = {{10, 11, 40, 2}, {60, 61, 40, 2}, {109, 110, 40, 2}};
  row.cells.resize(2);
  row.cells[1].inferred = true;
  report.rows = {row};
  report.erasedPixels = 1234;
  return report;
}

TEST(StageReport, ReadsBackWhatItWrites) {
  struct Case {
    const char* name;
    StageReport stages;
    std::size_t erasedEntries;
  };
  const RemovalReport report = RowWithDoubleTopLine();
  const Case cases[] = {
      {"classic", MakeStageReport(report), 0},
      {"enhanced", MakeEnhancedStageReport(report), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = StageReportText(c.stages);
    StageReport back;
    ASSERT_TRUE(ParseStageReport(text, back)) << text;
    EXPECT_EQ(back.lines, c.stages.lines);
    EXPECT_EQ(back.rows, c.stages.rows);
    EXPECT_EQ(back.walls, c.stages.walls);
    EXPECT_EQ(back.erased.size(), c.erasedEntries);
    EXPECT_EQ(text.find("erased") != std::string::npos, c.erasedEntries == 1);
  }
}

TEST(StageReport, EnhancedRowsNameTheirSecondLinesBoxesAndErasedInk) {
  const StageReport stages = MakeEnhancedStageReport(RowWithDoubleTopLine());
  ASSERT_EQ(stages.rows.size(), 1u);
  EXPECT_NE(stages.rows[0].find("outer top [10 26 110 26"), std::string::npos) << stages.rows[0];
  EXPECT_EQ(stages.rows[0].find("outer bottom"), std::string::npos) << stages.rows[0];
  EXPECT_NE(stages.rows[0].find("boxes 2 inferred 1"), std::string::npos) << stages.rows[0];
  EXPECT_EQ(stages.walls.size(), 3u);
  EXPECT_EQ(stages.erased, std::vector<std::string>{"pixels 1234"});
  // The classic report of the same run is the one the classic pages carry.
  EXPECT_EQ(MakeStageReport(RowWithDoubleTopLine()).rows[0].find("outer"), std::string::npos);
}

TEST(StageReport, RefusesBrokenText) {
  const char* broken[] = {
      "",
      "lines 1\nrows 0\nwalls 0\n",                     // a line missing
      "lines 0\nwalls 0\nrows 0\n",                     // sections out of order
      "lines 0\nrows 0\nwalls 0\nerased 1\n",           // the erased entry missing
      "lines 0\nrows 0\nwalls 0\nerased 0\nextra 0\n",  // a fifth section
      "  1 2 3 4\nlines 0\nrows 0\nwalls 0\n",          // an entry before any section
  };
  for (const char* text : broken) {
    StageReport stages;
    EXPECT_FALSE(ParseStageReport(text, stages)) << text;
  }
}

}  // namespace
}  // namespace ostrel::testing
