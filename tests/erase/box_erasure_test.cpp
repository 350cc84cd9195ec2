// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "erase/erase.h"
#include "erase/erase_fixture.h"
#include "support/drawing.h"

namespace ostrel::engine {
namespace {

using testing::SameImage;
using testing::TracedLine;

// Three boxes 40 pixels wide and 50 rows tall with lines of thickness 3 at
// rows 40 to 42 and 90 to 92 from x = 40 to 162: full bytes 5 to 19.
constexpr testing::BoxRowSpec kRowSpec{40, 40, 3, 40, 50, 3, 3};

struct DrawnRow {
  LineSegment top = TracedLine(5, 19, 39, 3);
  LineSegment bottom = TracedLine(5, 19, 89, 3);
  BoxRow row;

  DrawnRow() {
    row.topLine = &top;
    row.bottomLine = &bottom;
    row.height = 92 - 39;
    row.downTicks = {{40, 42, 0, 3}, {80, 82, 0, 3}, {120, 122, 0, 3}, {160, 162, 0, 3}};
  }
};

MonoImage RunErasure(const MonoImage& image, BoxRow* rows, std::uint8_t selection = 31) {
  EngineState state;
  state.params.eraseSelection = selection;
  state.boxRowList = rows;
  BitPlane work = testing::ToPlane(image);
  testing::DeriveEvidenceMaps(state, work);
  EraseBoxRows(testing::ErasureOf(state), work, state.boxRowList);
  state.boxRowList = nullptr;  // the rows belong to the test
  return testing::FromPlane(work);
}

TEST(EraseBoxRows, EmptyListLeavesTheImage) {
  MonoImage image = testing::BlankImage(240, 140);
  testing::DrawBoxRow(image, kRowSpec);
  EXPECT_TRUE(SameImage(RunErasure(image, nullptr), image));
}

TEST(EraseBoxRows, RowGoesAndACrossingStrokeStays) {
  MonoImage image = testing::BlankImage(240, 140);
  testing::DrawBoxRow(image, kRowSpec);
  MonoImage expected = testing::BlankImage(240, 140);
  for (MonoImage* picture : {&image, &expected}) {
    testing::FillRect(*picture, 60, 30, 61, 100);    // crosses both lines
    testing::FillRect(*picture, 10, 120, 230, 122);  // a rule below the row
  }
  DrawnRow drawn;
  const MonoImage result = RunErasure(image, &drawn.row);
  EXPECT_TRUE(SameImage(result, expected)) << testing::Ascii(result, 30, 30, 170, 100);
}

// A line of an unselected kind stays; the walls go all the same.
TEST(EraseBoxRows, UnselectedLineStaysButTheWallsGo) {
  MonoImage image = testing::BlankImage(240, 140);
  testing::DrawBoxRow(image, kRowSpec);
  MonoImage expected = testing::BlankImage(240, 140);
  testing::FillRect(expected, 40, 40, 162, 42);  // the top line ...
  for (std::int32_t wall = 40; wall <= 160; wall += 40) {
    testing::FillRect(expected, wall - 3, 34, wall + 4, 101, false);  // ... less the strips
  }
  DrawnRow drawn;
  drawn.top.kind = kBrokenLine;
  EXPECT_TRUE(SameImage(RunErasure(image, &drawn.row, 31 & ~kBrokenLine), expected));
}

// Rows are erased in list order against the same maps; a second row sees
// what the first left. A row without a bottom line still has its walls cleared.
TEST(EraseBoxRows, VisitsEveryRowOfTheList) {
  MonoImage image = testing::BlankImage(240, 260);
  testing::DrawBoxRow(image, kRowSpec);
  testing::BoxRowSpec lower = kRowSpec;
  lower.y = 160;
  testing::DrawBoxRow(image, lower);

  DrawnRow first;
  DrawnRow second;
  second.top = TracedLine(5, 19, 159, 3);
  second.bottom = TracedLine(5, 19, 209, 3);
  first.row.next = &second.row;
  EXPECT_TRUE(SameImage(RunErasure(image, &first.row), testing::BlankImage(240, 260)));

  first.row.next = nullptr;
  first.row.bottomLine = nullptr;
  MonoImage expected = testing::BlankImage(240, 260);
  testing::FillRect(expected, 40, 90, 162, 92);
  for (std::int32_t wall = 40; wall <= 160; wall += 40) {
    testing::FillRect(expected, wall - 3, 34, wall + 4, 101, false);
  }
  testing::DrawBoxRow(expected, lower);
  EXPECT_TRUE(SameImage(RunErasure(image, &first.row), expected));
}

}  // namespace
}  // namespace ostrel::engine
