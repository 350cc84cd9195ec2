// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "erase/erase.h"
#include "erase/erase_fixture.h"
#include "support/drawing.h"

namespace ostrel::engine {
namespace {

using testing::DeriveEvidenceMaps;
using testing::FillBytes;
using testing::SameImage;
using testing::TracedLine;

constexpr std::int32_t kWidth = 64;  // stride 8: byte columns 0 to 7
constexpr std::int32_t kHeight = 40;

// Erases `line` from `image` against maps derived from the image itself.
MonoImage EraseOne(const MonoImage& image, const LineSegment& line,
                   std::uint8_t selection = kDefaultEngineParams.eraseSelection) {
  EngineState state;
  state.params.eraseSelection = selection;
  BitPlane work = testing::ToPlane(image);
  DeriveEvidenceMaps(state, work);
  EraseLine(testing::ErasureOf(state), work, &line);
  return testing::FromPlane(work);
}

// A vertical stroke of the given bit pattern in byte column c, rows r0 to r1.
void DrawStroke(MonoImage& image, std::int32_t c, std::int32_t r0, std::int32_t r1,
                std::uint8_t bits) {
  for (std::int32_t r = r0; r <= r1; ++r) image.bits[r * image.stride + c] |= bits;
}

// The worked example: a line of thickness 3 in rows 11 to 13 of byte columns
// 2 to 6 with a stroke through byte 4 from row 0 to row 30.
struct StrokeCase {
  const char* name;
  std::uint8_t stroke;
  bool survives;  // false: the stroke is cut from row 10 to row 14
};

class StrokeThroughLine : public ::testing::TestWithParam<StrokeCase> {};

TEST_P(StrokeThroughLine, KeepsOnlyWhatTheRulesKeep) {
  const StrokeCase& param = GetParam();
  MonoImage image = testing::BlankImage(kWidth, kHeight);
  FillBytes(image, 2, 11, 6, 13);
  DrawStroke(image, 4, 0, 30, param.stroke);

  MonoImage expected = testing::BlankImage(kWidth, kHeight);
  DrawStroke(expected, 4, 0, 30, param.stroke);
  if (!param.survives) FillBytes(expected, 4, 10, 4, 14, 0x00);

  const MonoImage result = EraseOne(image, TracedLine(2, 6, 10, 3));
  EXPECT_TRUE(SameImage(result, expected)) << testing::Ascii(result, 16, 6, 47, 18);
}

INSTANTIATE_TEST_SUITE_P(Strokes, StrokeThroughLine,
                         ::testing::Values(StrokeCase{"TwoPixelsWide", 0x0C, true},
                                           StrokeCase{"OnePixelWide", 0x08, false},
                                           StrokeCase{"TwoPixelsAcrossTheByteBoundary", 0x01,
                                                      false},
                                           StrokeCase{"ThreePixelsWide", 0x1C, true}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Ink right above the line that has no diagonal support from the row above
// it is thinned away and so does not protect the line under it.
TEST(EraseLineKeepingStrokes, InkAboveWithoutSupportFromTheRowAboveItIsThinned) {
  MonoImage image = testing::BlankImage(kWidth, kHeight);
  FillBytes(image, 2, 11, 6, 13);
  DrawStroke(image, 4, 0, 9, 0x40);
  DrawStroke(image, 4, 10, 10, 0x0C);  // two pixels wide, but not under row 9's ink

  MonoImage expected = testing::BlankImage(kWidth, kHeight);
  DrawStroke(expected, 4, 0, 9, 0x40);
  const MonoImage result = EraseOne(image, TracedLine(2, 6, 10, 3));
  EXPECT_TRUE(SameImage(result, expected)) << testing::Ascii(result, 16, 6, 47, 18);
}

// Thickness 3: a run of 6 rows is still the line, a run of 7 is a crossing.
TEST(EraseLineKeepingStrokes, ColumnIsLeftAloneFromFourRowsBeyondTheThickness) {
  for (const std::int32_t runRows : {3, 6, 7, 9}) {
    MonoImage image = testing::BlankImage(kWidth, kHeight);
    FillBytes(image, 2, 11, 6, 13);
    FillBytes(image, 4, 11, 4, 10 + runRows);

    MonoImage expected = testing::BlankImage(kWidth, kHeight);
    if (runRows >= 7) FillBytes(expected, 4, 11, 4, 10 + runRows);
    EXPECT_TRUE(SameImage(EraseOne(image, TracedLine(2, 6, 10, 3)), expected))
        << runRows << " rows";
  }
}

// Near the top the row above is not thinned and no stroke below is trimmed:
// a one-pixel stroke is then kept.
TEST(EraseLineKeepingStrokes, LineWithinTwoRowsOfTheTopIsNotThinned) {
  for (const std::int32_t topRow : {2, 3}) {
    MonoImage image = testing::BlankImage(kWidth, kHeight);
    FillBytes(image, 2, topRow + 1, 6, topRow + 3);
    DrawStroke(image, 3, 0, 20, 0x10);

    MonoImage expected = testing::BlankImage(kWidth, kHeight);
    DrawStroke(expected, 3, 0, 20, 0x10);
    if (topRow > 2) FillBytes(expected, 3, topRow, 3, topRow + 4, 0x00);
    const MonoImage result = EraseOne(image, TracedLine(2, 6, topRow, 3));
    EXPECT_TRUE(SameImage(result, expected)) << "top transition at row " << topRow << "\n"
                                             << testing::Ascii(result, 16, 0, 55, 10);
  }
}

// A line with partial bytes at its ends and a loose row below it goes
// entirely; bytes outside the columns c0 - 1 to cEnd are not touched.
TEST(EraseLineKeepingStrokes, CleanLineVanishesWithItsEndsAndTheRowBelow) {
  MonoImage image = testing::BlankImage(kWidth, kHeight);
  testing::FillRect(image, 13, 11, 50, 13);  // full bytes 2 to 5
  testing::FillRect(image, 20, 14, 40, 14);  // ragged underside
  MonoImage expected = testing::BlankImage(kWidth, kHeight);
  for (MonoImage* picture : {&image, &expected}) {
    FillBytes(*picture, 0, 5, 0, 20);  // outside, left: column 0
    FillBytes(*picture, 7, 5, 7, 20);  // outside, right
  }
  EXPECT_TRUE(SameImage(EraseOne(image, TracedLine(2, 5, 10, 3)), expected));
}

// The last map column is the row's last byte: nothing of the next row is read
// as a neighbour or changed (byte 0 of each row holds a pattern that a wrapped
// access would pick up).
TEST(EraseLineKeepingStrokes, LineEndingAtTheLastByteOfTheRowStaysInItsRow) {
  MonoImage image = testing::BlankImage(kWidth, kHeight);
  MonoImage expected = testing::BlankImage(kWidth, kHeight);
  for (MonoImage* picture : {&image, &expected}) {
    for (std::int32_t r = 0; r < kHeight; ++r) {
      picture->bits[r * picture->stride] = r % 4 == 0 ? 0x00 : 0xFF;
    }
    DrawStroke(*picture, 7, 0, 30, 0x01);
  }
  FillBytes(image, 2, 11, 7, 13);
  FillBytes(expected, 7, 10, 7, 14, 0x00);

  const LineSegment line = TracedLine(2, 7, 10, 3);
  ASSERT_EQ(line.rightX / 8, image.stride);
  const MonoImage result = EraseOne(image, line);
  EXPECT_TRUE(SameImage(result, expected)) << testing::Ascii(result, 0, 6, 63, 18);
}

// The walk follows the top edge one row per column, up or down, and keeps
// its row over a gap until the edge shows again within one row.
struct WalkCase {
  const char* name;
  std::int32_t lastColumn;
  std::int32_t leftY;
  std::int32_t (*topRowOf)(std::int32_t column);  // -1: no line in the column
};

class EdgeFollowing : public ::testing::TestWithParam<WalkCase> {};

TEST_P(EdgeFollowing, ErasesTheWholeLine) {
  const WalkCase& param = GetParam();
  MonoImage image = testing::BlankImage(kWidth * 2, kHeight);
  for (std::int32_t c = 2; c <= param.lastColumn; ++c) {
    const std::int32_t top = param.topRowOf(c);
    if (top >= 0) FillBytes(image, c, top, c, top + 2);
  }
  const MonoImage result = EraseOne(image, TracedLine(2, param.lastColumn, param.leftY, 3));
  EXPECT_TRUE(SameImage(result, testing::BlankImage(kWidth * 2, kHeight)))
      << testing::Ascii(result, 0, 0, 127, kHeight - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, EdgeFollowing,
    ::testing::Values(WalkCase{"DriftingDown", 12, 10, [](std::int32_t c) { return 9 + c; }},
                      WalkCase{"DriftingUp", 12, 25, [](std::int32_t c) { return 28 - c; }},
                      WalkCase{"GapThenOneRowLower", 10, 10,
                               [](std::int32_t c) { return c < 6    ? 11
                                                           : c == 6 ? -1
                                                                    : 12; }}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// When the top edge continues both one row up and one row down, the walk
// takes the row above.
TEST(EraseLineKeepingStrokes, EdgeFollowingPrefersTheRowAbove) {
  MonoImage image = testing::BlankImage(kWidth, kHeight);
  FillBytes(image, 2, 11, 2, 13);  // the line's first column
  FillBytes(image, 3, 10, 3, 10);  // an edge one row up ...
  FillBytes(image, 3, 12, 3, 14);  // ... and one row down
  FillBytes(image, 4, 11, 6, 13);

  const MonoImage result = EraseOne(image, TracedLine(2, 6, 10, 3));
  for (std::int32_t r = 0; r < kHeight; ++r) {
    const std::uint8_t expected = (r >= 12 && r <= 14) ? 0xFF : 0x00;
    EXPECT_EQ(result.bits[r * result.stride + 3], expected) << "row " << r;
  }
}

// A column without any transition below the walk row is left as it is.
TEST(EraseLineKeepingStrokes, ColumnWithoutTransitionBelowIsLeftUnchanged) {
  MonoImage image = testing::BlankImage(kWidth, kHeight);
  FillBytes(image, 2, 11, 3, 13);
  FillBytes(image, 4, 11, 4, 13, 0x7F);  // too little ink for the maps
  FillBytes(image, 5, 11, 6, 13);
  MonoImage expected = testing::BlankImage(kWidth, kHeight);
  FillBytes(expected, 4, 11, 4, 13, 0x7F);
  EXPECT_TRUE(SameImage(EraseOne(image, TracedLine(2, 6, 10, 3)), expected));
}

TEST(EraseLineKeepingStrokes, NothingChangesWithoutAStartTransitionOrColumns) {
  MonoImage image = testing::BlankImage(kWidth, kHeight);
  FillBytes(image, 2, 11, 6, 13);
  LineSegment noColumns = TracedLine(2, 6, 10, 3);
  noColumns.rightX = 8 * 2 + 7;  // rightX / 8 == c0
  for (const LineSegment& line : {TracedLine(2, 6, 9, 3), TracedLine(2, 6, 11, 3), noColumns}) {
    EXPECT_TRUE(SameImage(EraseOne(image, line), image)) << line.leftY << " " << line.rightX;
  }
}

TEST(EraseLineKeepingStrokes, MissingLineGivesTwo) {
  EngineState state;
  BitPlane work = testing::ToPlane(testing::BlankImage(kWidth, kHeight));
  EXPECT_EQ(EraseLineKeepingStrokes(testing::MapsOf(state), work, nullptr), kWalkWithoutLine);
  EXPECT_EQ(EraseLine(testing::ErasureOf(state), work, nullptr), kEraseNoLine);
}

// Selection: the line's own kind against the flags; a group member by member.
struct SelectionCase {
  const char* name;
  std::int32_t kind;
  std::uint8_t selection;
  bool grouped;
  int result;
};

class EraseSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(EraseSelection, ErasesOnlySelectedKinds) {
  const SelectionCase& param = GetParam();
  // Three pieces of one line; a group holds only the outer two, so the
  // middle one stays when the group is erased.
  MonoImage image = testing::BlankImage(kWidth * 2, kHeight);
  FillBytes(image, 2, 11, 5, 13);
  FillBytes(image, 7, 11, 10, 13);
  FillBytes(image, 12, 11, 15, 13);
  MonoImage erased = testing::BlankImage(kWidth * 2, kHeight);
  FillBytes(erased, 7, 11, 10, 13);

  LineSegment first = TracedLine(2, 5, 10, 3);
  LineSegment second = TracedLine(12, 15, 10, 3);
  LineSegment group = TracedLine(2, 15, 10, 3, kLineGroup);
  LineSegment* line = &group;
  if (param.grouped) {
    first.kind = second.kind = param.kind == kLineGroup ? kSolidLine : param.kind;
    group.kind = param.kind;
    group.members = &first;
    first.next = &second;
  } else {
    group = TracedLine(2, 15, 10, 3, param.kind);  // one line over the whole stretch
    erased = testing::BlankImage(kWidth * 2, kHeight);
  }

  EngineState state;
  state.params.eraseSelection = param.selection;
  BitPlane work = testing::ToPlane(image);
  DeriveEvidenceMaps(state, work);
  EXPECT_EQ(EraseLine(testing::ErasureOf(state), work, line), param.result);
  EXPECT_TRUE(SameImage(testing::FromPlane(work), param.result == 0 ? erased : image));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EraseSelection,
    ::testing::Values(SelectionCase{"SolidByDefault", kSolidLine, 31, false, 0},
                      SelectionCase{"BrokenByDefault", kBrokenLine, 31, false, 0},
                      SelectionCase{"ShortPieceByDefault", kShortPiece, 31, false, 0},
                      SelectionCase{"SolidNotSelected", kSolidLine, 31 & ~1, false, -1},
                      SelectionCase{"BrokenNotSelected", kBrokenLine, 31 & ~2, false, -1},
                      SelectionCase{"GroupMemberByMember", kLineGroup, 31, true, 0},
                      SelectionCase{"GroupKeptWholeWithoutItsBit", kLineGroup, 31 & ~16, true, -1},
                      SelectionCase{"GroupErasedWhateverItsMembers", kLineGroup, 16, true, 0}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace ostrel::engine
