// SPDX-License-Identifier: Apache-2.0
// The enhanced mode's rules, each on a small drawn page: what it fixes, and
// what it must leave alone.
#include <gtest/gtest.h>

#include "support/drawing.h"

namespace ostrel::testing {
namespace {

RemovalOptions Enhanced() {
  RemovalOptions options;
  options.mode = RemovalMode::kEnhanced;
  options.reportEvidenceMaps = false;
  return options;
}

// Every rule off, classic density, run height and fill ratio, and the
// classic least distance between a row's two lines.
RemovalOptions EnhancedWithoutRules() {
  RemovalOptions options = Enhanced();
  EnhancedOptions& e = options.enhanced;
  e.densityThreshold = 8;
  e.maxRunHeight = 15;
  e.rowFillRatio = 0.4;
  e.minPairDistance = 20;
  e.stackedRows = e.sideStep = e.oneRowGap = e.dottedWalls = e.boxShapeGuard = false;
  e.stopAtCrossedLine = e.preferLongPartner = e.strokeWalls = e.missedWalls = false;
  e.brokenWalls = e.stripsKeepStrokes = e.joinSkewedLines = e.doubleLines = false;
  e.eraseWithinRows = e.rowsToLineEnds = e.keepBarsAtWalls = e.wallsToLineEnds = false;
  e.wideBoxRows = false;
  e.keepLetteredBands = e.keepLetterStems = false;
  return options;
}

MonoImage Cleaned(const MonoImage& page, const RemovalOptions& options) {
  const RemovalOutcome outcome = RemoveBoxes(page, options);
  EXPECT_EQ(outcome.status, Status::kOk);
  return outcome.image;
}

bool Ink(const MonoImage& image, std::int32_t x, std::int32_t y) {
  return image.Ink(x, y);
}

// Ink left in the rectangle [x0, x1] x [y0, y1].
std::int64_t InkIn(const MonoImage& image, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                   std::int32_t y1) {
  std::int64_t ink = 0;
  for (std::int32_t y = y0; y <= y1; ++y) {
    for (std::int32_t x = x0; x <= x1; ++x) ink += image.Ink(x, y);
  }
  return ink;
}

// Ruled table: `lines` horizontal rules `rowHeight` apart and vertical rules
// every `cellWidth` pixels through all of them.
MonoImage Table(std::int32_t lines, std::int32_t rowHeight, std::int32_t cellWidth,
                std::int32_t columns) {
  MonoImage page = BlankImage(120 + columns * cellWidth, 80 + lines * rowHeight);
  const std::int32_t x0 = 40;
  const std::int32_t y0 = 40;
  const std::int32_t x1 = x0 + columns * cellWidth + 1;
  const std::int32_t y1 = y0 + (lines - 1) * rowHeight + 1;
  for (std::int32_t i = 0; i < lines; ++i) {
    FillRect(page, x0, y0 + i * rowHeight, x1, y0 + i * rowHeight + 1);
  }
  for (std::int32_t c = 0; c <= columns; ++c) {
    FillRect(page, x0 + c * cellWidth, y0, x0 + c * cellWidth + 1, y1);
  }
  return page;
}

// A page that every rule of the enhanced mode finds something on: a row with
// a double top line, a row of dotted walls, a row whose lines are 18 rows
// apart, beside a plain row, a stroke through a line and a lone rule.
MonoImage PageForEveryRule() {
  MonoImage page = BlankImage(900, 560);
  DrawBoxRow(page, {.x = 40, .y = 40, .boxes = 8, .boxWidth = 44, .boxHeight = 52});
  FillRect(page, 40, 34, 394, 35);  // the double of its top line, 4 white rows above
  DrawBoxRow(page, {.x = 60,
                    .y = 140,
                    .boxes = 12,
                    .boxWidth = 30,
                    .boxHeight = 34,
                    .thickness = 2,
                    .wallWidth = 2});
  FillRect(page, 150, 60, 152, 190);  // a stroke through a line
  // A row of walls made of 1-row dots 3 rows apart.
  FillRect(page, 40, 240, 322, 242);
  FillRect(page, 40, 290, 322, 292);
  for (std::int32_t wall = 0; wall <= 7; ++wall) {
    for (std::int32_t y = 243; y < 290; y += 4) {
      FillRect(page, 40 + 40 * wall, y, 42 + 40 * wall, y);
    }
  }
  DrawBoxRow(page, {.x = 40,
                    .y = 360,
                    .boxes = 12,
                    .boxWidth = 18,
                    .boxHeight = 18,
                    .thickness = 2,
                    .wallWidth = 2});
  FillRect(page, 100, 470, 700, 471);  // a lone rule
  return page;
}

TEST(EnhancedMode, WithEveryRuleOffGivesTheClassicResult) {
  const MonoImage page = PageForEveryRule();
  const RemovalOutcome classic = RemoveBoxes(page, {});
  const RemovalOutcome enhanced = RemoveBoxes(page, EnhancedWithoutRules());
  ASSERT_EQ(classic.status, Status::kOk);
  EXPECT_EQ(enhanced.image, classic.image);
  EXPECT_EQ(enhanced.report.rows, classic.report.rows);
  EXPECT_EQ(classic.report.mode, RemovalMode::kClassic);
  EXPECT_EQ(enhanced.report.mode, RemovalMode::kEnhanced);
  EXPECT_GT(classic.report.erasedPixels, 0);
}

TEST(EnhancedMode, ThePageOfEveryRuleShowsEachOfTheseRulesAtWork) {
  // Each rule, switched on over every rule off (and over the rules it works
  // through), changes the page's result: so the test above really has them
  // all switched off, on a page where it matters.
  struct Case {
    const char* rule;
    void (*before)(EnhancedOptions&);
    void (*switchOn)(EnhancedOptions&);
  };
  const Case cases[] = {
      {"doubleLines", [](EnhancedOptions&) {}, [](EnhancedOptions& e) { e.doubleLines = true; }},
      {"dottedWalls", [](EnhancedOptions& e) { e.oneRowGap = true; },
       [](EnhancedOptions& e) { e.dottedWalls = true; }},
      {"minPairDistance 16", [](EnhancedOptions&) {},
       [](EnhancedOptions& e) { e.minPairDistance = 16; }},
  };
  const MonoImage page = PageForEveryRule();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    RemovalOptions off = EnhancedWithoutRules();
    c.before(off.enhanced);
    RemovalOptions on = off;
    c.switchOn(on.enhanced);
    EXPECT_LT(InkCount(Cleaned(page, on)), InkCount(Cleaned(page, off)));
  }
}

TEST(StripsKeepStrokes, AStrokeCrossingAWallKeepsItsPixelsAndTheWallStillGoes) {
  MonoImage page = BlankImage(400, 160);
  DrawBoxRow(page, {.x = 40, .y = 40, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  FillRect(page, 100, 64, 140, 65);  // a dash from box 2 into box 3, across the wall at 120
  RemovalOptions off = Enhanced();
  off.enhanced.stripsKeepStrokes = false;
  const MonoImage with = Cleaned(page, Enhanced());
  const MonoImage without = Cleaned(page, off);
  EXPECT_TRUE(Ink(with, 121, 64));
  EXPECT_FALSE(Ink(without, 121, 64));
  // Above and below the stroke the wall is gone either way.
  EXPECT_EQ(InkIn(with, 117, 45, 124, 60), 0);
  EXPECT_EQ(InkIn(with, 117, 70, 124, 88), 0);
}

TEST(StripsKeepStrokes, AStrokeLyingOnAWallKeepsItsPixels) {
  MonoImage page = BlankImage(400, 160);
  DrawBoxRow(page, {.x = 40, .y = 40, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  FillRect(page, 118, 74, 123, 77);  // a loop's waist on the wall at 120..122, inside its strip
  const MonoImage with = Cleaned(page, Enhanced());
  EXPECT_EQ(InkIn(with, 118, 74, 123, 77), 6 * 4);
  // Where the wall is alone it goes.
  EXPECT_EQ(InkIn(with, 117, 45, 124, 72), 0);
  EXPECT_EQ(InkIn(with, 117, 79, 124, 88), 0);
}

TEST(BoxShapeGuard, LeavesATableAloneAndStillErasesBoxes) {
  const MonoImage table = Table(4, 40, 150, 5);
  EXPECT_EQ(Cleaned(table, Enhanced()), table);
  RemovalOptions off = Enhanced();
  off.enhanced.boxShapeGuard = false;
  EXPECT_NE(Cleaned(table, off), table);

  MonoImage boxes = BlankImage(400, 160);
  DrawBoxRow(boxes, {.x = 40, .y = 40, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  EXPECT_EQ(InkCount(Cleaned(boxes, Enhanced())), 0);
}

TEST(StopAtCrossedLine, AGridIsNotPairedAcrossItsInnerRules) {
  // Cells 80 wide and 30 high: two rows together look like boxes.
  const MonoImage grid = Table(5, 30, 80, 6);
  EXPECT_EQ(Cleaned(grid, Enhanced()), grid);
  RemovalOptions off = Enhanced();
  off.enhanced.stopAtCrossedLine = false;
  EXPECT_NE(Cleaned(grid, off), grid);
}

TEST(StopAtCrossedLine, AShortLineInsideARowDoesNotEndTheSearch) {
  // A bar 20 rows under the top line, across four walls: to the top line it
  // looks like a row of walls too wide for boxes, but it is no ruling.
  MonoImage page = BlankImage(520, 160);
  DrawBoxRow(page, {.x = 40, .y = 40, .boxes = 10, .boxWidth = 40, .boxHeight = 60});
  FillRect(page, 75, 60, 205, 61);
  const MonoImage cleaned = Cleaned(page, Enhanced());
  EXPECT_EQ(InkIn(cleaned, 0, 38, 519, 44), 0);     // the top line
  EXPECT_EQ(InkIn(cleaned, 0, 98, 519, 104), 0);    // the bottom line
  EXPECT_GT(InkIn(cleaned, 90, 60, 190, 61), 150);  // the bar
}

// `rows` rows of boxes stacked on shared lines, on a page skewed by `slope`
// rows per column: lines 3 rows thick, walls 3 columns wide and square to
// the page.
MonoImage SkewedRows(double slope, std::int32_t rows) {
  MonoImage page = BlankImage(1800, 300);
  constexpr std::int32_t kLeft = 40, kBoxes = 34, kBoxWidth = 50, kBoxHeight = 46;
  const auto rowAt = [&](std::int32_t x) {
    return 100 + static_cast<std::int32_t>(slope * (x - kLeft));
  };
  for (std::int32_t line = 0; line <= rows; ++line) {
    for (std::int32_t x = kLeft; x <= kLeft + kBoxes * kBoxWidth + 2; ++x) {
      FillRect(page, x, rowAt(x) + line * kBoxHeight, x, rowAt(x) + line * kBoxHeight + 2);
    }
  }
  for (std::int32_t i = 0; i <= kBoxes; ++i) {
    const std::int32_t x = kLeft + i * kBoxWidth;
    FillRect(page, x, rowAt(x), x + 2, rowAt(x) + rows * kBoxHeight + 2);
  }
  return page;
}

TEST(JoinSkewedLines, StackedRowsOnASkewedPageAreErasedWhole) {
  const MonoImage page = SkewedRows(0.035, 2);  // 2 degrees
  RemovalOptions off = Enhanced();
  off.enhanced.joinSkewedLines = false;
  const std::int64_t ink = InkCount(page);
  EXPECT_LT(InkCount(Cleaned(page, Enhanced())), ink / 50);
  EXPECT_GT(InkCount(Cleaned(page, off)), ink / 5);
}

TEST(SkewedRows, TheWallsGoFromLineToLineWhicheverWayThePageLeans) {
  for (const double slope : {0.03, -0.03}) {
    SCOPED_TRACE(slope);
    const MonoImage page = SkewedRows(slope, 1);
    EXPECT_LT(InkCount(Cleaned(page, Enhanced())), InkCount(page) / 50);
  }
}

TEST(SmallRows, BoxesUnderTwentyRowsGoAndRulesJoinedByUnevenStemsStay) {
  MonoImage page = BlankImage(500, 200);
  DrawBoxRow(page, {.x = 40,
                    .y = 40,
                    .boxes = 12,
                    .boxWidth = 18,
                    .boxHeight = 18,
                    .thickness = 2,
                    .wallWidth = 2});
  // Two rules 18 rows apart with stems between them at no steady pitch, as
  // a line of printed text between two rules.
  FillRect(page, 40, 120, 440, 121);
  FillRect(page, 40, 138, 440, 139);
  for (const std::int32_t x : {50, 61, 75, 84, 101, 113, 122, 140, 149, 171, 180, 203, 215}) {
    FillRect(page, x, 122, x + 1, 137);
  }
  const MonoImage cleaned = Cleaned(page, Enhanced());
  EXPECT_EQ(InkIn(cleaned, 0, 30, 499, 70), 0);
  EXPECT_EQ(InkIn(cleaned, 0, 110, 499, 150), InkIn(page, 0, 110, 499, 150));
  RemovalOptions classicDistance = Enhanced();
  classicDistance.enhanced.minPairDistance = 20;
  EXPECT_GT(InkIn(Cleaned(page, classicDistance), 0, 30, 499, 70), 0);
}

TEST(StrokeWalls, AStrokeInsideABoxIsNoWall) {
  MonoImage page = BlankImage(400, 160);
  DrawBoxRow(page, {.x = 40, .y = 40, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  FillRect(page, 136, 43, 137, 89);  // a "1" from line to line in the box at 120..160
  RemovalOptions off = Enhanced();
  off.enhanced.strokeWalls = false;
  const MonoImage with = Cleaned(page, Enhanced());
  EXPECT_EQ(InkIn(with, 136, 55, 137, 80), 2 * 26);
  EXPECT_EQ(InkIn(Cleaned(page, off), 136, 55, 137, 80), 0);
  // The real walls on both sides of it still go.
  EXPECT_EQ(InkIn(with, 117, 45, 124, 88), 0);
  EXPECT_EQ(InkIn(with, 157, 45, 164, 88), 0);
}

TEST(MissedWalls, ABrokenWallIsFoundAtItsPlaceAndAStrokeOffPitchIsNot) {
  MonoImage page = BlankImage(400, 160);
  DrawBoxRow(page, {.x = 40, .y = 40, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  FillRect(page, 160, 63, 162, 68, false);  // wall 3 broken over 6 rows: too short both ways
  FillRect(page, 95, 43, 96, 62);           // a stroke hanging from the top line in box 2
  RemovalOptions off = Enhanced();
  off.enhanced.missedWalls = false;
  off.enhanced.brokenWalls = false;  // it would take the two pieces as well
  const MonoImage with = Cleaned(page, Enhanced());
  EXPECT_EQ(InkIn(with, 157, 45, 164, 88), 0);
  EXPECT_GT(InkIn(Cleaned(page, off), 157, 45, 164, 88), 0);
  EXPECT_GT(InkIn(with, 95, 50, 96, 60), 0);
}

TEST(BrokenWalls, WallsBrokenBetweenTheLinesMakeARowAndStrokesAsideDoNot) {
  MonoImage page = BlankImage(400, 160);
  DrawBoxRow(page, {.x = 40, .y = 40, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  // Every wall broken over rows 61 to 70: too long a gap to cross, and each
  // piece (21 and 22 rows) shorter than half the row.
  for (std::int32_t wall = 0; wall <= 6; ++wall) {
    FillRect(page, 40 + 40 * wall, 61, 42 + 40 * wall, 70, false);
  }
  // In box 2, a stroke hanging from the top line and one standing on the
  // bottom line, six columns apart: no wall.
  FillRect(page, 94, 43, 95, 64);
  FillRect(page, 100, 67, 101, 89);
  RemovalOptions off = Enhanced();
  off.enhanced.brokenWalls = false;
  const MonoImage with = Cleaned(page, Enhanced());
  EXPECT_EQ(InkIn(with, 157, 43, 164, 89), 0);  // wall 3, both pieces
  EXPECT_EQ(InkIn(with, 94, 50, 95, 60), 2 * 11);
  EXPECT_EQ(InkIn(with, 100, 72, 101, 84), 2 * 13);
  EXPECT_EQ(InkIn(Cleaned(page, off), 0, 0, 399, 159), InkCount(page));
}

TEST(PreferLongPartner, AStrokeAcrossSomeBoxesDoesNotTakeTheRowFromItsLine) {
  // Handwriting across the last four boxes, 30 rows above the bottom line:
  // the walls cross it as they cross a line.
  MonoImage page = BlankImage(640, 160);
  DrawBoxRow(page, {.x = 40, .y = 40, .boxes = 11, .boxWidth = 48, .boxHeight = 60});
  FillRect(page, 424, 70, 572, 72);
  RemovalOptions off = Enhanced();
  off.enhanced.preferLongPartner = false;
  const std::int64_t stroke = 149 * 3;
  const MonoImage with = Cleaned(page, Enhanced());
  EXPECT_EQ(InkIn(with, 424, 70, 572, 72), stroke);  // the stroke keeps every pixel
  EXPECT_EQ(InkCount(with), stroke);                 // and the frame is gone
  // Paired with the top line as a row of its own, the stroke lost pixels.
  EXPECT_LT(InkIn(Cleaned(page, off), 424, 70, 572, 72), stroke);
}

TEST(StackedRows, TwoRowsSharingALineAreBothErasedAndARuleBelowStays) {
  MonoImage page = BlankImage(400, 260);
  DrawBoxRow(page, {.x = 40, .y = 40, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  DrawBoxRow(page, {.x = 40, .y = 90, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  FillRect(page, 40, 200, 300, 201);  // an underline further down
  RemovalOptions off = Enhanced();
  off.enhanced.stackedRows = false;
  const MonoImage with = Cleaned(page, Enhanced());
  EXPECT_EQ(InkIn(with, 0, 0, 399, 180), 0);
  EXPECT_GT(InkIn(Cleaned(page, off), 0, 100, 399, 180), 0);
  EXPECT_EQ(InkIn(with, 40, 200, 300, 201), 2 * 261);
}

TEST(StackedRows, BothPiecesOfASplitSharedLineTakeTheBottomLine) {
  // Two stacked rows whose upper row's top line lies in two pieces six rows
  // apart: each piece takes its stretch of the shared line, and each stretch
  // of the shared line then takes the bottom line below it.
  MonoImage page = BlankImage(640, 240);
  DrawBoxRow(page, {.x = 40, .y = 100, .boxes = 11, .boxWidth = 48, .boxHeight = 60});
  FillRect(page, 40, 40, 282, 42);
  FillRect(page, 328, 46, 570, 48);
  for (std::int32_t x = 40; x <= 568; x += 48) FillRect(page, x, x < 300 ? 40 : 46, x + 2, 102);
  EXPECT_EQ(InkCount(Cleaned(page, Enhanced())), 0);
}

TEST(RowFill, HalfTheBoxesWrittenDarkStillMakesARowButNearlyAllDoNot) {
  const auto page = [](std::int32_t filledBoxes) {
    MonoImage p = BlankImage(760, 160);
    DrawBoxRow(p, {.x = 40, .y = 40, .boxes = 10, .boxWidth = 60, .boxHeight = 60});
    for (std::int32_t i = 0; i < filledBoxes; ++i) {
      FillRect(p, 40 + 60 * i + 10, 53, 40 + 60 * i + 52, 91);  // dark writing, clear of the frame
    }
    return p;
  };
  const MonoImage six = page(6);
  RemovalOptions classicRatio = Enhanced();
  classicRatio.enhanced.rowFillRatio = 0.4;
  EXPECT_EQ(Cleaned(six, classicRatio), six);  // dropped as filled
  const MonoImage kept = Cleaned(six, Enhanced());
  EXPECT_EQ(InkIn(kept, 0, 38, 759, 44), 0);        // the top line is gone
  EXPECT_EQ(InkIn(kept, 50, 53, 92, 91), 43 * 39);  // the writing stays

  const MonoImage nine = page(9);
  EXPECT_EQ(Cleaned(nine, Enhanced()), nine);
}

TEST(DoubleLines, TheSecondLineOfADoubleFrameGoesAndALongRuleNearbyStays) {
  MonoImage page = BlankImage(460, 200);
  DrawBoxRow(page, {.x = 40, .y = 60, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  FillRect(page, 40, 54, 282, 55);    // 4 white rows above the top line
  FillRect(page, 40, 117, 282, 118);  // 4 white rows below the bottom line
  RemovalOptions off = Enhanced();
  off.enhanced.doubleLines = false;
  EXPECT_EQ(InkCount(Cleaned(page, Enhanced())), 0);
  EXPECT_GT(InkIn(Cleaned(page, off), 40, 54, 282, 55), 400);

  MonoImage rule = BlankImage(1200, 200);
  DrawBoxRow(rule, {.x = 40, .y = 60, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  FillRect(rule, 20, 52, 1180, 53);  // a page-wide rule just above the row
  EXPECT_EQ(InkIn(Cleaned(rule, Enhanced()), 300, 52, 1180, 53), 2 * 881);
}

// A row of boxes whose walls are dots of `dot` rows with `gap` white rows
// between, `firstGap` white rows under the top line.
MonoImage DottedWalls(std::int32_t cellWidth, std::int32_t boxes, std::int32_t dot,
                      std::int32_t gap, std::int32_t firstGap) {
  MonoImage page = BlankImage(80 + boxes * cellWidth, 160);
  FillRect(page, 40, 40, 40 + boxes * cellWidth + 2, 42);
  FillRect(page, 40, 90, 40 + boxes * cellWidth + 2, 92);
  for (std::int32_t i = 0; i <= boxes; ++i) {
    for (std::int32_t y = 43 + firstGap; y < 90; y += dot + gap) {
      FillRect(page, 40 + i * cellWidth, y, 42 + i * cellWidth, std::min(y + dot - 1, 89));
    }
  }
  return page;
}

TEST(DottedWalls, AreFoundAndErasedButADottedTableStays) {
  for (std::int32_t dot = 1; dot <= 3; ++dot) {
    for (std::int32_t gap = 2; gap <= 4; ++gap) {
      for (const std::int32_t firstGap : {0, gap}) {
        SCOPED_TRACE(::testing::Message()
                     << "dots " << dot << ", gaps " << gap << ", first gap " << firstGap);
        const MonoImage boxes = DottedWalls(40, 6, dot, gap, firstGap);
        EXPECT_EQ(InkCount(Cleaned(boxes, Enhanced())), 0);
        EXPECT_GT(InkIn(Cleaned(boxes, {}), 40, 43, 42, 89), 0);  // classic leaves them
        const MonoImage table = DottedWalls(160, 5, dot, gap, firstGap);
        EXPECT_EQ(Cleaned(table, Enhanced()), table);
      }
    }
  }
}

TEST(DottedWalls, AStrokeUnderADotIsNoDottedWall) {
  // Under each top line a speck, a gap, then a long stroke: no row of
  // dotted walls, and the strokes keep their pixels.
  MonoImage page = BlankImage(400, 160);
  DrawBoxRow(page, {.x = 40, .y = 40, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  for (std::int32_t x : {60, 100, 140}) {
    FillRect(page, x, 44, x + 1, 44);
    FillRect(page, x, 47, x + 1, 80);
  }
  RemovalOptions off = Enhanced();
  off.enhanced.dottedWalls = false;
  EXPECT_EQ(Cleaned(page, Enhanced()), Cleaned(page, off));
  EXPECT_EQ(InkIn(Cleaned(page, Enhanced()), 60, 50, 61, 78), 2 * 29);
}

TEST(Density, DashedLinesAreFoundAndADashedRuleAloneStays) {
  MonoImage page = BlankImage(400, 200);
  DrawBoxRow(page, {.x = 40, .y = 40, .boxes = 6, .boxWidth = 40, .boxHeight = 50});
  for (std::int32_t x = 40; x < 283; x += 12) {
    FillRect(page, x + 8, 40, x + 11, 42, false);  // dashes of 8, gaps of 4
    FillRect(page, x + 8, 90, x + 11, 92, false);
  }
  FillRect(page, 40, 150, 360, 151);
  for (std::int32_t x = 40; x < 360; x += 12) FillRect(page, x + 8, 150, x + 11, 151, false);
  RemovalOptions full = Enhanced();
  full.enhanced.densityThreshold = 8;
  const MonoImage dense = Cleaned(page, Enhanced());
  EXPECT_EQ(InkIn(dense, 0, 0, 399, 120), 0);
  EXPECT_GT(InkIn(Cleaned(page, full), 0, 0, 399, 120), 0);
  EXPECT_EQ(InkIn(dense, 0, 140, 399, 160), InkIn(page, 0, 140, 399, 160));
}

}  // namespace
}  // namespace ostrel::testing
